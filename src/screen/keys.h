// Key bytes as the menus read them, the way a PC keyboard gives them: a key
// with a character as its byte, a key without one as a lead byte and then its
// scan code. Every backend turns what it reads into these bytes.
#pragma once

#include <cstdint>

namespace vsw {

// Key bytes the navigators name.
inline constexpr uint8_t KEY_BACKSPACE = 8;
inline constexpr uint8_t KEY_ENTER = 13;
inline constexpr uint8_t KEY_ESCAPE = 27;
inline constexpr uint8_t KEY_TILDE = 126;
// A character of the user's that code page 437 cannot show.
inline constexpr uint8_t UNKNOWN_CHARACTER = 0xFE;

// Scan codes: the byte after the lead byte of a key without a character.
inline constexpr uint8_t SCAN_CTRL_2 = 3;  // what a terminal's NUL (Ctrl+Space) stands for
inline constexpr uint8_t SCAN_SHIFT_TAB = 15;
inline constexpr uint8_t SCAN_F1 = 59;  // F1 to F10 are 59 to 68
inline constexpr uint8_t SCAN_F10 = 68;
inline constexpr uint8_t SCAN_HOME = 71;
inline constexpr uint8_t SCAN_UP = 72;
inline constexpr uint8_t SCAN_PAGE_UP = 73;
inline constexpr uint8_t SCAN_LEFT = 75;
inline constexpr uint8_t SCAN_KEYPAD_5 = 76;
inline constexpr uint8_t SCAN_RIGHT = 77;
inline constexpr uint8_t SCAN_END = 79;
inline constexpr uint8_t SCAN_DOWN = 80;
inline constexpr uint8_t SCAN_PAGE_DOWN = 81;
inline constexpr uint8_t SCAN_INSERT = 82;
inline constexpr uint8_t SCAN_DELETE = 83;
inline constexpr uint8_t SCAN_F11 = 133;
inline constexpr uint8_t SCAN_F12 = 134;
// A complete escape sequence of a key the decoder does not know: no
// navigator acts on it, and read as a plain byte it is ignored too.
inline constexpr uint8_t SCAN_UNKNOWN = 255;

// F1 asks for help on the highlighted item.
inline constexpr uint8_t SCAN_HELP = SCAN_F1;
// F2: the box that lists every setting.
inline constexpr uint8_t SCAN_SETTINGS = SCAN_F1 + 1;

constexpr bool is_control_byte(uint8_t byte) { return byte < 32 || byte == 127; }

}  // namespace vsw

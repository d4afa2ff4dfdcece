/*
 * Checks key, mouse and input mode translation with records written by hand, so no console is
 * opened or read. Keys and mouse each have a table whose rows a loop passes to key_bytes() or
 * mouse_event(). Neither function keeps state between calls, so a mouse row does not build on the
 * one above it, and rows can be added or moved freely. The modes are compared as whole masks: a
 * bit too many fails just as a missing one does.
 */
#include "terminal/windows/console_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "screen/keys.h"

namespace vsw::windows {
namespace {

// The braces make a string of two characters, NUL and the scan code. Parentheses would pick the
// count-and-character constructor and give zero copies, an empty string.
std::string ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Each event as the console reports it, and the bytes the POSIX backend
// gives for the same key on a terminal.
TEST(ConsoleKeys, GiveTheBytesOfTheTerminalBackend) {
  struct Case {
    const char* what;
    KeyEvent event;
    // A std::string, since the expected bytes of an extended key start with NUL, where a C string
    // would end. Empty means the event gives no key.
    std::string bytes;
  };
  // A hex escape takes in all hex digits after it: "\x1bx" is Escape then x, but an Alt+a row
  // written "\x1ba" would not be, and needs the literal split. The two surrogate rows together
  // show that a pair comes out as a single 0xFE: nothing for the first half, the substitute for
  // the second.
  const Case cases[] = {
      {"Up", {true, VK_UP, 0, ENHANCED_KEY}, ext(SCAN_UP)},
      {"Down", {true, VK_DOWN, 0, 0}, ext(SCAN_DOWN)},
      {"Left", {true, VK_LEFT, 0, 0}, ext(SCAN_LEFT)},
      {"Right", {true, VK_RIGHT, 0, 0}, ext(SCAN_RIGHT)},
      {"Home", {true, VK_HOME, 0, 0}, ext(SCAN_HOME)},
      {"End", {true, VK_END, 0, 0}, ext(SCAN_END)},
      {"Page Up", {true, VK_PRIOR, 0, 0}, ext(SCAN_PAGE_UP)},
      {"Page Down", {true, VK_NEXT, 0, 0}, ext(SCAN_PAGE_DOWN)},
      {"Insert", {true, VK_INSERT, 0, 0}, ext(SCAN_INSERT)},
      {"Delete", {true, VK_DELETE, 0, 0}, ext(SCAN_DELETE)},
      {"keypad 5 without Num Lock", {true, VK_CLEAR, 0, 0}, ext(SCAN_KEYPAD_5)},
      {"F1", {true, VK_F1, 0, 0}, ext(SCAN_F1)},
      {"F10", {true, VK_F10, 0, 0}, ext(SCAN_F10)},
      // The hardware scan codes of F11 and F12 are 87 and 88, not the keyboard protocol's.
      {"F11", {true, VK_F11, 0, 0}, ext(SCAN_F11)},
      {"F12", {true, VK_F12, 0, 0}, ext(SCAN_F12)},
      {"Shift+Tab", {true, VK_TAB, u'\t', SHIFT_PRESSED}, ext(SCAN_SHIFT_TAB)},
      {"Tab", {true, VK_TAB, u'\t', 0}, "\t"},
      {"Enter", {true, VK_RETURN, u'\r', 0}, "\r"},
      {"keypad Enter", {true, VK_RETURN, u'\r', ENHANCED_KEY}, "\r"},
      {"Backspace", {true, VK_BACK, u'\b', 0}, "\b"},
      // wine gives Escape no character.
      {"Escape", {true, VK_ESCAPE, 0, 0}, "\x1b"},
      {"Escape with its character", {true, VK_ESCAPE, u'\x1b', 0}, "\x1b"},
      {"a letter", {true, 'A', u'a', 0}, "a"},
      {"a tilde", {true, VK_OEM_3, u'~', SHIFT_PRESSED}, "~"},
      {"Ctrl+C", {true, 'C', u'\x03', LEFT_CTRL_PRESSED}, "\x03"},
      {"Ctrl+Z", {true, 'Z', u'\x1a', RIGHT_CTRL_PRESSED}, "\x1a"},
      {"Ctrl+\\", {true, VK_OEM_5, u'\x1c', LEFT_CTRL_PRESSED}, "\x1c"},
      {"Ctrl+2", {true, '2', 0, LEFT_CTRL_PRESSED}, ext(SCAN_CTRL_2)},
      {"a code page 437 letter", {true, 'E', u'\u00e9', 0}, "\x82"},
      {"a line-drawing character", {true, 0, u'\u2550', 0}, "\xcd"},
      {"a character code page 437 lacks", {true, 'E', u'\u20ac', 0}, std::string(1, '\xfe')},
      {"the first half of a surrogate pair", {true, 0, u'\xd83d', 0}, ""},
      {"the second half", {true, 0, u'\xde00', 0}, std::string(1, '\xfe')},
      {"Alt and keypad digits, on Alt's release", {false, VK_MENU, u'\u00e4', 0}, "\x84"},
      // Escape then the key, as a terminal sends Alt+x; AltGr (right Alt with Ctrl) types alone.
      {"Alt+x", {true, 'X', u'x', LEFT_ALT_PRESSED}, "\x1bx"},
      {"right Alt+x", {true, 'X', u'x', RIGHT_ALT_PRESSED}, "\x1bx"},
      {"Alt+e acute", {true, 'E', u'\u00e9', LEFT_ALT_PRESSED}, "\x1b\x82"},
      {"AltGr+q, an at sign", {true, 'Q', u'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED}, "@"},
      {"Alt alone", {true, VK_MENU, 0, LEFT_ALT_PRESSED}, ""},
      {"Alt+Up", {true, VK_UP, 0, LEFT_ALT_PRESSED}, ext(SCAN_UP)},
      {"Shift alone", {true, VK_SHIFT, 0, SHIFT_PRESSED}, ""},
      {"Ctrl alone", {true, VK_CONTROL, 0, LEFT_CTRL_PRESSED}, ""},
      {"a key let go", {false, 'A', u'a', 0}, ""},
      {"an arrow let go", {false, VK_UP, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(key_bytes(c.event), c.bytes);
  }
}

// Mouse events as the console sends them, in order, each with the buttons
// held at the event before: the report the shared click handling reads.
TEST(ConsoleMouse, GivesTheTerminalsReports) {
  using B = MouseEvent::Button;
  struct Case {
    const char* what;
    MouseRecord record;
    uint32_t held_before;
    std::optional<MouseEvent> event;  // column and row 1-based
  };
  // The wheel and move rows expect pressed to be true because mouse_event() leaves that field at
  // its default for them; just a button's press or release sets it.
  auto report = [](B button, bool pressed, int column, int row, bool motion = false) {
    MouseEvent e;
    e.button = button;
    e.pressed = pressed;
    e.motion = motion;
    e.column = column;
    e.row = row;
    return std::optional<MouseEvent>(e);
  };
  const uint32_t left = FROM_LEFT_1ST_BUTTON_PRESSED;
  const uint32_t right = RIGHTMOST_BUTTON_PRESSED;
  const uint32_t wheel_away = 120u << 16;
  // The turn is a signed 16-bit number in the high word: -120 is 0xFF88 there, so the record holds
  // 0xFF880000, which mouse_event() reads back as -120. It is widened to 32 unsigned bits before
  // the shift, which would otherwise be done in a signed int.
  const uint32_t wheel_back = static_cast<uint32_t>(static_cast<uint16_t>(-120)) << 16;
  // With left held and right pressed, buttons 3 against 1 before differ in bit 2, so right is
  // reported and left passed over. The sideways row reuses the wheel_away value, but its flag
  // alone decides the button.
  const Case cases[] = {
      {"left pressed", {9, 4, left, 0}, 0, report(B::left, true, 10, 5)},
      {"left let go", {9, 4, 0, 0}, left, report(B::left, false, 10, 5)},
      {"a double click's second press", {9, 4, left, DOUBLE_CLICK}, 0, report(B::left, true, 10, 5)},
      {"right pressed, left held", {0, 0, left | right, 0}, left, report(B::right, true, 1, 1)},
      {"right let go", {79, 24, 0, 0}, right, report(B::right, false, 80, 25)},
      {"the wheel away from the user", {3, 3, wheel_away, MOUSE_WHEELED}, 0, report(B::wheel_up, true, 4, 4)},
      {"the wheel towards the user", {3, 3, wheel_back, MOUSE_WHEELED}, 0, report(B::wheel_down, true, 4, 4)},
      {"the wheel sideways", {3, 3, wheel_away, MOUSE_HWHEELED}, 0, report(B::other, true, 4, 4)},
      {"a move with left held", {5, 6, left, MOUSE_MOVED}, left, report(B::none, true, 6, 7, true)},
      {"a fourth button", {1, 1, FROM_LEFT_3RD_BUTTON_PRESSED, 0}, 0, report(B::other, true, 2, 2)},
      {"nothing changed", {1, 1, left, 0}, left, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compares the optionals themselves, so an expected std::nullopt fails if any report comes
    // back.
    EXPECT_EQ(mouse_event(c.record, c.held_before), c.event);
  }
}

// The program's modes from the user's, and the user's as they are set again.
TEST(ConsoleModes, TakeTheMouseOnlyWhenAskedAndGiveQuickEditBack) {
  // Virtual terminal input is among the user's modes because the program has to drop it: with it
  // on, the console would send arrows and function keys as escape sequences, not as the
  // virtual-key codes key_bytes() looks up.
  const uint32_t user = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_INSERT_MODE |
                        ENABLE_QUICK_EDIT_MODE | ENABLE_VIRTUAL_TERMINAL_INPUT;
  EXPECT_EQ(program_input_mode(user, true),
            uint32_t{ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS | ENABLE_INSERT_MODE});
  EXPECT_EQ(program_input_mode(user, false), uint32_t{ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS |
                                                      ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE});
  // Insert mode and QuickEdit are carried over, not switched on: a user who had neither gets
  // neither.
  EXPECT_EQ(program_input_mode(ENABLE_PROCESSED_INPUT, false),
            uint32_t{ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS});
  // Without the flag, SetConsoleMode would leave QuickEdit as the program set it: off.
  EXPECT_EQ(found_input_mode_again(user), user | ENABLE_EXTENDED_FLAGS);
}

}  // namespace
}  // namespace vsw::windows

// The Windows console's key events as the menus' key bytes, the same bytes
// the POSIX backend decodes from a terminal: a character as its code page 437
// byte, a key without a character as 0 followed by its PC scan code. Keys are
// told by virtual-key code: the hardware scan code of a key (F11, F12) is not
// always the PC keyboard's, and wine sends Escape with no character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "terminal/mouse_event.h"

namespace vsw::windows {

// What one KEY_EVENT_RECORD says, without the Windows headers.
struct KeyEvent {
  bool down = true;
  uint16_t virtual_key = 0;
  char16_t character = 0;     // UTF-16 code unit, 0 for none
  uint32_t control_keys = 0;  // dwControlKeyState
};

// The key bytes of one event, empty for an event that is no key (a release,
// a modifier on its own, the first half of a surrogate pair). A character
// typed with Alt is Escape then the character, as a terminal sends it.
std::string key_bytes(const KeyEvent& event);

// What one MOUSE_EVENT_RECORD says.
struct MouseRecord {
  int x = 0;  // the buffer's cell, 0-based
  int y = 0;
  uint32_t buttons = 0;  // dwButtonState
  uint32_t flags = 0;    // dwEventFlags
};

// The report of one mouse event in the terminal's terms, for the click
// handling both backends share; `held_before` is the button state of the
// event before it, since the console says which buttons are down, not
// which one changed.
std::optional<MouseEvent> mouse_event(const MouseRecord& record, uint32_t held_before);

// The input modes: the ones found with window input on, line input, echo and
// Ctrl+C processing off; with the mouse read, mouse input on and QuickEdit
// off, which would take the clicks for selecting text. Without it the
// console keeps the mouse as the user had it.
uint32_t program_input_mode(uint32_t found, bool mouse);
// The modes found, as SetConsoleMode takes them back: QuickEdit and insert
// mode are set only along with ENABLE_EXTENDED_FLAGS, which GetConsoleMode
// need not report.
uint32_t found_input_mode_again(uint32_t found);

}  // namespace vsw::windows

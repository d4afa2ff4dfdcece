// The Windows console's key events as the menus' key bytes, the same bytes
// the POSIX backend decodes from a terminal: a character as its code page 437
// byte, a key without a character as 0 followed by its PC scan code. Keys are
// told by virtual-key code: the hardware scan code of a key (F11, F12) is not
// always the PC keyboard's, and wine sends Escape with no character.
#pragma once

#include <cstdint>
#include <string>

namespace vsw::windows {

// What one KEY_EVENT_RECORD says, without the Windows headers.
struct KeyEvent {
  bool down = true;
  uint16_t virtual_key = 0;
  char16_t character = 0;     // UTF-16 code unit, 0 for none
  uint32_t control_keys = 0;  // dwControlKeyState
};

// The key bytes of one event, empty for an event that is no key (a release,
// a modifier on its own, the first half of a surrogate pair).
std::string key_bytes(const KeyEvent& event);

}  // namespace vsw::windows

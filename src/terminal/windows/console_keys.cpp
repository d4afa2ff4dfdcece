#include "terminal/windows/console_keys.h"

#include <windows.h>

#include "screen/cp437.h"
#include "screen/keys.h"

namespace vsw::windows {
namespace {

struct ExtendedKey {
  WORD virtual_key;
  uint8_t scan;
};

constexpr ExtendedKey EXTENDED[] = {
    {VK_UP, SCAN_UP},         {VK_DOWN, SCAN_DOWN},     {VK_LEFT, SCAN_LEFT},      {VK_RIGHT, SCAN_RIGHT},
    {VK_HOME, SCAN_HOME},     {VK_END, SCAN_END},       {VK_PRIOR, SCAN_PAGE_UP},  {VK_NEXT, SCAN_PAGE_DOWN},
    {VK_INSERT, SCAN_INSERT}, {VK_DELETE, SCAN_DELETE}, {VK_CLEAR, SCAN_KEYPAD_5}, {VK_F11, SCAN_F11},
    {VK_F12, SCAN_F12},
};

std::string extended(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

std::string byte(uint8_t b) { return std::string(1, static_cast<char>(b)); }

// A character beyond ASCII as code page 437 shows it.
std::string character(char16_t ch) {
  if (ch >= 0xD800 && ch <= 0xDBFF) return {};  // the rest of it comes next
  if (ch >= 0xDC00 && ch <= 0xDFFF) return byte(UNKNOWN_CHARACTER);
  const uint8_t b = unicode_to_cp437(ch);
  return byte(b != 0 ? b : UNKNOWN_CHARACTER);
}

}  // namespace

std::string key_bytes(const KeyEvent& event) {
  const WORD vk = event.virtual_key;
  // Alt and keypad digits give their character when Alt is let go.
  if (!event.down) {
    if (vk == VK_MENU && event.character != 0)
      return event.character < 0x80 ? byte(static_cast<uint8_t>(event.character))
                                    : character(event.character);
    return {};
  }
  for (const ExtendedKey& key : EXTENDED)
    if (key.virtual_key == vk) return extended(key.scan);
  if (vk >= VK_F1 && vk <= VK_F10) return extended(static_cast<uint8_t>(SCAN_F1 + (vk - VK_F1)));
  switch (vk) {
    case VK_RETURN:
      return byte(KEY_ENTER);
    case VK_BACK:
      return byte(KEY_BACKSPACE);
    case VK_ESCAPE:
      return byte(KEY_ESCAPE);
    case VK_TAB:
      return (event.control_keys & SHIFT_PRESSED) != 0 ? extended(SCAN_SHIFT_TAB) : byte('\t');
    default:
      break;
  }
  const char16_t ch = event.character;
  // Alt with a character is Escape first, as a terminal sends it. Right Alt
  // with Ctrl is AltGr, which types the character alone.
  const bool ctrl = (event.control_keys & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  const bool alt = (event.control_keys & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  if (alt && !ctrl && ch != 0)
    return byte(KEY_ESCAPE) + (ch < 0x80 ? byte(static_cast<uint8_t>(ch)) : character(ch));
  if (ch == 0) {
    // Ctrl+2 and Ctrl+Space: a terminal's NUL.
    if (ctrl && (vk == '2' || vk == VK_SPACE)) return extended(SCAN_CTRL_2);
    return {};  // Shift, Ctrl, Alt and the like on their own
  }
  // Control characters too: Ctrl+C, Ctrl+Z and Ctrl+\ are keys like any other.
  if (ch < 0x80) return byte(static_cast<uint8_t>(ch));
  return character(ch);
}

std::optional<MouseEvent> mouse_event(const MouseRecord& record, uint32_t held_before) {
  MouseEvent event;
  event.column = record.x + 1;
  event.row = record.y + 1;
  if ((record.flags & MOUSE_WHEELED) != 0) {
    // The high word is the wheel's turn, away from the user above zero.
    const auto turn = static_cast<int16_t>(record.buttons >> 16);
    if (turn == 0) return std::nullopt;
    event.button = turn > 0 ? MouseEvent::Button::wheel_up : MouseEvent::Button::wheel_down;
    return event;
  }
  if ((record.flags & MOUSE_HWHEELED) != 0) {
    event.button = MouseEvent::Button::other;
    return event;
  }
  if ((record.flags & MOUSE_MOVED) != 0) {
    event.motion = true;
    event.button = MouseEvent::Button::none;
    return event;
  }
  // A press or a release (a double click's second press among them): the
  // button whose state changed.
  struct ButtonBit {
    uint32_t bit;
    MouseEvent::Button button;
  };
  constexpr ButtonBit BUTTONS[] = {{FROM_LEFT_1ST_BUTTON_PRESSED, MouseEvent::Button::left},
                                   {RIGHTMOST_BUTTON_PRESSED, MouseEvent::Button::right},
                                   {FROM_LEFT_2ND_BUTTON_PRESSED, MouseEvent::Button::middle}};
  const uint32_t changed = (record.buttons ^ held_before) & 0xFFFF;
  for (const ButtonBit& b : BUTTONS) {
    // A double click reports the press again, the button held all along.
    const bool again = (record.flags & DOUBLE_CLICK) != 0 && (record.buttons & b.bit) != 0;
    if ((changed & b.bit) == 0 && !again) continue;
    event.button = b.button;
    event.pressed = (record.buttons & b.bit) != 0;
    return event;
  }
  if (changed == 0) return std::nullopt;
  event.button = MouseEvent::Button::other;
  event.pressed = (record.buttons & changed) != 0;
  return event;
}

uint32_t program_input_mode(uint32_t found, bool mouse) {
  const uint32_t raw = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | (found & ENABLE_INSERT_MODE);
  return mouse ? raw | ENABLE_MOUSE_INPUT : raw | (found & ENABLE_QUICK_EDIT_MODE);
}

uint32_t found_input_mode_again(uint32_t found) { return found | ENABLE_EXTENDED_FLAGS; }

}  // namespace vsw::windows

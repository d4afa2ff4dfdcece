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
  if (ch == 0) {
    // Ctrl+2 and Ctrl+Space: a terminal's NUL.
    const bool ctrl = (event.control_keys & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    if (ctrl && (vk == '2' || vk == VK_SPACE)) return extended(SCAN_CTRL_2);
    return {};  // Shift, Ctrl, Alt and the like on their own
  }
  // Control characters too: Ctrl+C, Ctrl+Z and Ctrl+\ are keys like any other.
  if (ch < 0x80) return byte(static_cast<uint8_t>(ch));
  return character(ch);
}

}  // namespace vsw::windows

#include "terminal/windows/console_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "screen/keys.h"

namespace vsw::windows {
namespace {

std::string ext(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Each event as the console reports it, and the bytes the POSIX backend
// gives for the same key on a terminal.
TEST(ConsoleKeys, GiveTheBytesOfTheTerminalBackend) {
  struct Case {
    const char* what;
    KeyEvent event;
    std::string bytes;
  };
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

}  // namespace
}  // namespace vsw::windows

// The vocabulary and the comparison on a real terminal: a key typed through
// the harness's emulator, and what its screen shows. Header-only, for the
// targets that link the pty harness (end-to-end tests, benchmarks).
#pragma once

#include <string>

#include "harness/pty_terminal.h"
#include "testkit/compare.h"
#include "testkit/keys.h"

namespace vsw::testkit {

// Types `key` as the terminal sends it in the program's current modes;
// returns the bytes sent. A byte key goes as that raw byte.
inline std::string press(pty::PtyTerminal& term, const Key& key) {
  switch (key.kind) {
    case Key::Kind::up:
      return term.press(VTERM_KEY_UP);
    case Key::Kind::down:
      return term.press(VTERM_KEY_DOWN);
    case Key::Kind::left:
      return term.press(VTERM_KEY_LEFT);
    case Key::Kind::right:
      return term.press(VTERM_KEY_RIGHT);
    case Key::Kind::enter:
      return term.press(VTERM_KEY_ENTER);
    case Key::Kind::escape:
      return term.press(VTERM_KEY_ESCAPE);
    case Key::Kind::backspace:
      return term.press(VTERM_KEY_BACKSPACE);
    case Key::Kind::tab:
      return term.press(VTERM_KEY_TAB);
    case Key::Kind::character:
      return term.type(key.ch, key.ctrl ? VTERM_MOD_CTRL : VTERM_MOD_NONE);
    case Key::Kind::byte: {
      std::string raw(1, static_cast<char>(key.ch));
      term.send_bytes(raw);
      return raw;
    }
  }
  return {};
}

// What the terminal's screen shows, cell by cell.
inline ScreenView view_of(const pty::PtyTerminal& term) {
  return [&term](int column, int row) {
    const pty::ScreenCell cell = term.cell(column, row);
    return SeenCell{cell.ch, cell.fg, cell.bg};
  };
}

}  // namespace vsw::testkit

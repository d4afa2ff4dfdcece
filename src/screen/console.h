// The console: an in-memory 80x25 text screen of code page 437 bytes and PC
// attribute bytes, with a current window, a current attribute and one cursor.
// Everything the utility draws lands here; a presenter (the terminal backend,
// the picture tool, a test) reads the cells. Nothing here knows a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>

#include "screen/cell_look.h"
#include "screen/geometry.h"
#include "screen/keys.h"

namespace vsw {

// PC text colours, by number.
inline constexpr uint8_t BLACK = 0;
inline constexpr uint8_t BLUE = 1;
inline constexpr uint8_t RED = 4;
inline constexpr uint8_t LIGHT_GREY = 7;
inline constexpr uint8_t WHITE = 15;

enum CursorShape : uint8_t { CURSOR_HIDDEN = 0, CURSOR_NORMAL = 2 };

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Whether two cells look the same on a screen: a blank's foreground never shows.
constexpr bool looks_alike(const Cell& a, const Cell& b) {
  if (a.ch != b.ch || (a.attr & 0xF0) != (b.attr & 0xF0)) return false;
  return shows_blank(a.ch) || (a.attr & 0x0F) == (b.attr & 0x0F);
}

// Per row, a number that changes whenever a cell of the row is written: a
// presenter that kept the numbers of its last frame need not look again at
// rows whose number is the same.
using RowVersions = std::array<uint32_t, SCREEN_ROWS>;

// Thrown by a key source when no key can ever come again (end of input, the
// terminal hung up). The main routine answers it with its shutdown path.
struct InputClosed {};

class Console;

// A press of the mouse's left button, or one step of its wheel, over a
// screen cell. Other buttons, releases and bare moves never get this far.
struct Click {
  enum class Button : uint8_t { left, wheel_up, wheel_down };
  Button button = Button::left;
  int column = 0;  // 1-based screen cells
  int row = 0;
  friend bool operator==(const Click&, const Click&) = default;
};

// What the user did next: a key byte, as next_key gives it, or a click.
using InputEvent = std::variant<uint8_t, Click>;

// Where key bytes come from. A terminal presents the console before it waits.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key byte; a source with a mouse drops the clicks it meets here,
  // since whoever waits for a key has no use for them.
  virtual uint8_t next_key(const Console& screen) = 0;
  // The next key byte or click, in the order they came. Only sources with a
  // mouse need this; the others give their key bytes.
  virtual InputEvent next_event(const Console& screen) { return next_key(screen); }
};

// One argument of write_formatted: a text for "%s" or a character for "%c".
struct FormatArg {
  FormatArg(const char* s) : text(s) {}  // NOLINT(google-explicit-constructor)
  FormatArg(int c) : ch(c) {}            // NOLINT(google-explicit-constructor)
  const char* text = nullptr;
  int ch = 0;
};

class Console {
 public:
  explicit Console(KeySource& keys);

  void set_window(int16_t left, int16_t top, int16_t right, int16_t bottom);
  void set_window(const Window& w) { set_window(w.left, w.top, w.right, w.bottom); }
  void clear_window();
  void set_foreground(uint8_t colour);
  void set_background(uint8_t colour);
  void move_cursor(int16_t column, int16_t row);
  void write_formatted(const char* format, std::initializer_list<FormatArg> args = {});
  template <typename... Args>
  void write_formatted(const char* format, Args... args) {
    write_formatted(format, {FormatArg(args)...});
  }
  uint8_t read_key();  // drops a click that was put back
  // Waits for one whole key and drops it: an extended key is its lead byte 0
  // and its scan code. For the boxes that any key closes.
  void skip_key();
  InputEvent read_event();
  // The next read_event gives `click` again: a navigator that steps back for
  // a click on a menu beneath leaves the click to that menu's navigator.
  void put_back(const Click& click) { put_back_ = click; }
  void set_cursor_shape(CursorShape shape) { cursor_shape_ = shape; }
  // The item a screen reader should follow starts at the cursor: the
  // highlighted label, a dialog's text.
  void focus_here() {
    focus_col_ = cursor_col_;
    focus_row_ = cursor_row_;
  }

  // What presenters and tests read.
  const Cell& cell(int column, int row) const;  // 1-based screen position
  const std::array<Cell, SCREEN_COLUMNS * SCREEN_ROWS>& cells() const { return cells_; }
  const RowVersions& row_versions() const { return row_versions_; }
  Window window() const { return window_; }
  uint8_t attribute() const { return attr_; }
  int cursor_column() const { return cursor_col_; }  // screen column, 1-based
  int cursor_row() const { return cursor_row_; }
  CursorShape cursor_shape() const { return cursor_shape_; }
  int focus_column() const { return focus_col_; }  // screen column, 1-based; 0 before any focus
  int focus_row() const { return focus_row_; }
  unsigned bells() const { return bells_; }
  // The screen as 25 lines of UTF-8 text, code page 437 glyphs translated.
  std::string to_text() const;

  // Everything drawing changes and a later write starts from: the cells, the
  // window, the attribute and the cursor. A box drawn over the screen for a
  // while puts the screen back with it, cell for cell.
  struct Snapshot {
    std::array<Cell, SCREEN_COLUMNS * SCREEN_ROWS> cells;
    Window window;
    uint8_t attr;
    int cursor_col, cursor_row;
    CursorShape cursor_shape;
    int focus_col, focus_row;
  };
  Snapshot snapshot() const;
  void restore(const Snapshot& saved);

 private:
  void put_byte(uint8_t byte);    // the one write path: controls, wrap, scroll
  Cell& at(int column, int row);  // for writing: marks the row

  KeySource& keys_;
  std::array<Cell, SCREEN_COLUMNS * SCREEN_ROWS> cells_{};
  RowVersions row_versions_{};
  uint32_t writes_ = 0;
  Window window_ = WHOLE_SCREEN;
  uint8_t attr_ = 0x07;
  int cursor_col_ = 1;
  int cursor_row_ = 1;
  CursorShape cursor_shape_ = CURSOR_NORMAL;
  int focus_col_ = 0;
  int focus_row_ = 0;
  unsigned bells_ = 0;
  std::optional<Click> put_back_;
};

}  // namespace vsw

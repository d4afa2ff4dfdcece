/*
 * Keeps a text screen in memory: cells, a window, a cursor and a current attribute. Output passes
 * through put_byte, which moves the cursor inside the window and stores cells through at; that
 * stamps the row from a running counter, so a presenter can tell which rows were written. Columns
 * and rows count from 1, and the cursor is held in screen coordinates, not window ones. Input
 * comes from the KeySource, after any click that was put back.
 */
#include "screen/console.h"

#include "screen/cp437.h"

namespace vsw {

Console::Console(KeySource& keys) : keys_(keys) {}

// Each call marks the row as written, even if the cell keeps its value; use cell() for reading.
// The position is not checked here, so callers stay within the window, which set_window accepts
// only inside the screen.
Cell& Console::at(int column, int row) {
  row_versions_[static_cast<size_t>(row - 1)] = ++writes_;
  return cells_[static_cast<size_t>((row - 1) * SCREEN_COLUMNS + (column - 1))];
}

const Cell& Console::cell(int column, int row) const {
  return cells_[static_cast<size_t>((row - 1) * SCREEN_COLUMNS + (column - 1))];
}

void Console::set_window(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  if (left < 1 || left > right || right > SCREEN_COLUMNS) return;
  if (top < 1 || top > bottom || bottom > SCREEN_ROWS) return;
  window_ = {left, top, right, bottom};
  cursor_col_ = left;
  cursor_row_ = top;
}

void Console::clear_window() {
  for (int row = window_.top; row <= window_.bottom; ++row)
    for (int col = window_.left; col <= window_.right; ++col) at(col, row) = {' ', attr_};
  cursor_col_ = window_.left;
  cursor_row_ = window_.top;
}

void Console::set_foreground(uint8_t colour) {
  // Bits 4 to 6, the background, stay; the rest comes from `colour`. With attr_ 0x17, colour 14
  // gives 0x1E, and set_background(4) then gives 0x4E.
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | (colour & 0x8F));
}

void Console::set_background(uint8_t colour) {
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
}

// Takes a position relative to the window: with the left edge at 10, column 3 is screen column 12.
// One outside the window leaves the cursor where it was.
void Console::move_cursor(int16_t column, int16_t row) {
  const int width = window_.right - window_.left + 1;
  const int height = window_.bottom - window_.top + 1;
  if (column < 1 || column > width || row < 1 || row > height) return;
  cursor_col_ = window_.left + column - 1;
  cursor_row_ = window_.top + row - 1;
}

void Console::write_formatted(const char* format, std::initializer_list<FormatArg> args) {
  auto next = args.begin();
  for (const char* p = format; *p != '\0'; ++p) {
    // Only %s and %c are directives; any other '%' is written as it stands. Looking at p[1] is
    // within bounds, as p[0] is not the terminator.
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'c')) {
      const bool text = p[1] == 's';
      ++p;
      if (next == args.end()) continue;  // a directive without argument writes nothing
      const FormatArg& arg = *next++;
      if (!text) {
        put_byte(static_cast<uint8_t>(arg.ch));
      } else if (arg.text != nullptr) {
        for (const char* t = arg.text; *t != '\0'; ++t) put_byte(static_cast<uint8_t>(*t));
      }
      continue;
    }
    put_byte(static_cast<uint8_t>(*p));
  }
}

void Console::put_byte(uint8_t byte) {
  switch (byte) {
    case 7:
      ++bells_;
      return;
    case 8:
      if (cursor_col_ > window_.left) --cursor_col_;
      return;
    case 13:
      cursor_col_ = window_.left;
      return;
    case 10:
      break;  // the row advance below, without writing
    default:
      at(cursor_col_, cursor_row_) = {byte, attr_};
      // The wrap comes right after the last column is written, so filling the window's bottom
      // right cell scrolls at once.
      if (++cursor_col_ <= window_.right) return;
      cursor_col_ = window_.left;
      break;
  }
  if (++cursor_row_ <= window_.bottom) return;
  cursor_row_ = window_.bottom;
  // Rows move up from the top down, so each is copied before it is overwritten. The cursor stays
  // on the bottom row, which is blanked in the current attribute.
  for (int row = window_.top; row < window_.bottom; ++row)
    for (int col = window_.left; col <= window_.right; ++col) at(col, row) = cell(col, row + 1);
  for (int col = window_.left; col <= window_.right; ++col) at(col, window_.bottom) = {' ', attr_};
}

uint8_t Console::read_key() {
  // A click put back earlier is dropped, since this call returns only keys.
  put_back_.reset();
  return keys_.next_key(*this);
}

void Console::skip_key() {
  // A first byte of 0 announces a second one, which must go too or the next read would take it for
  // a key.
  if (read_key() == 0) read_key();
}

InputEvent Console::read_event() {
  if (put_back_) {
    const Click click = *put_back_;
    put_back_.reset();
    return click;
  }
  return keys_.next_event(*this);
}

// The row versions, the bell count and a click put back are left out, so restore does not rewind
// them.
Console::Snapshot Console::snapshot() const {
  return {.cells = cells_,
          .window = window_,
          .attr = attr_,
          .cursor_col = cursor_col_,
          .cursor_row = cursor_row_,
          .cursor_shape = cursor_shape_,
          .focus_col = focus_col_,
          .focus_row = focus_row_};
}

void Console::restore(const Snapshot& saved) {
  cells_ = saved.cells;
  // Every row may differ from what a presenter showed last.
  for (uint32_t& version : row_versions_) version = ++writes_;
  window_ = saved.window;
  attr_ = saved.attr;
  cursor_col_ = saved.cursor_col;
  cursor_row_ = saved.cursor_row;
  cursor_shape_ = saved.cursor_shape;
  focus_col_ = saved.focus_col;
  focus_row_ = saved.focus_row;
}

std::string Console::to_text() const {
  std::string out;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    for (int col = 1; col <= SCREEN_COLUMNS; ++col) append_utf8(out, cp437_to_unicode(cell(col, row).ch));
    out += '\n';
  }
  return out;
}

}  // namespace vsw

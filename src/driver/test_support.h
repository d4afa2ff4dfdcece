// Helpers for unit tests that run the whole utility on the in-memory
// console: the shared test kit (keys, the model, folders) and the checks
// that speak GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "menus/menus.h"
#include "testkit/compare.h"
#include "testkit/keys.h"
#include "testkit/model.h"
#include "testkit/temp_dir.h"

namespace vsw::testkit {

// Fails at the first cell where `got` does not look like `want`, showing
// both screens; `skip` is a cell allowed to differ.
inline void expect_screens_alike(const Console& got, const Console& want, const std::string& what,
                                 std::optional<CellAt> skip = {}) {
  const std::optional<CellAt> unlike = first_unlike(got, want, skip);
  ASSERT_FALSE(unlike.has_value()) << what << ": cell " << unlike->column << "," << unlike->row << "\n got:\n"
                                   << got.to_text() << "want:\n"
                                   << want.to_text();
}

// The screen's text from column `col` of `row`, `len` cells.
inline std::string text_at(const Console& con, int col, int row, int len) {
  std::string s;
  for (int c = col; c < col + len; ++c) s += static_cast<char>(con.cell(c, row).ch);
  return s;
}

// Whether the screen shows `text` on some row.
inline bool shows(const Console& con, const std::string& text) {
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    if (text_at(con, 1, row, SCREEN_COLUMNS).find(text) != std::string::npos) return true;
  return false;
}

// Exactly the same: every cell's byte and attribute, the window, the
// attribute the next write uses and the cursor.
inline void expect_same_console(const Console& got, const Console& want, const std::string& what) {
  expect_screens_alike(got, want, what);
  EXPECT_TRUE(got.cells() == want.cells()) << what;
  EXPECT_EQ(got.window(), want.window()) << what;
  EXPECT_EQ(got.attribute(), want.attribute()) << what;
  EXPECT_EQ(got.cursor_column(), want.cursor_column()) << what;
  EXPECT_EQ(got.cursor_row(), want.cursor_row()) << what;
  EXPECT_EQ(got.cursor_shape(), want.cursor_shape()) << what;
}

// A box that `opener` shows over the screen `to` leads to: each of `closers`
// takes it away without a trace and is itself dropped, so that the navigator
// goes on where it was (Down moves the highlight as without the box).
inline void expect_each_key_closes_the_box(const Keys& to, const Keys& opener, std::span<const Keys> closers,
                                           const std::string& where) {
  const Model before(to);
  const Model moved(to + DOWN);
  for (const Keys& closer : closers) {
    const std::string what = where + ", closed by " + names(closer);
    SCOPED_TRACE(what);
    const Model after(to + opener + closer);
    ASSERT_FALSE(after.ended);
    expect_same_console(after.con, before.con, what);
    const Model then(to + opener + closer + DOWN);
    expect_same_console(then.con, moved.con, what + ", then Down");
    EXPECT_EQ(then.record, moved.record);
  }
}

// How many Downs move a menu's highlight from `from_row` to `to_row`: items
// stand on every other row.
inline int steps(int from_row, int to_row) { return (to_row - from_row) / 2; }

// What a user does with keyboard and mouse, in order: typed(DOWN) + click_on(...).
inline Input operator+(Input a, const Input& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Input typed(const Keys& keys) {
  Input in;
  for (const uint8_t b : console_bytes(keys)) in.emplace_back(b);
  return in;
}
inline Input clicked(int column, int row, Click::Button button = Click::Button::left) {
  return {Click{.button = button, .column = column, .row = row}};
}
// A left click on an item's label, `offset` cells into it.
inline Input click_on(const Menu& menu, int16_t row, int offset = 0) {
  const LabelCell at = label_cell(menu, row);
  return clicked(at.column + offset, at.row);
}
inline Input wheel(Click::Button direction, int times = 1) {
  Input in;
  for (int i = 0; i < times; ++i) in = in + clicked(40, 12, direction);
  return in;
}

// Fails unless the two runs ended alike, with the same record, the same
// hand-offs and the same screen.
inline void expect_runs_alike(const Model& got, const Model& want, const std::string& what) {
  EXPECT_EQ(got.ended, want.ended) << what;
  EXPECT_EQ(got.status, want.status) << what;
  EXPECT_EQ(got.record, want.record) << what;
  EXPECT_EQ(got.shell.commands, want.shell.commands) << what;
  expect_screens_alike(got.con, want.con, what);
}

}  // namespace vsw::testkit

// Helpers for unit tests that run the whole utility on the in-memory
// console: the shared test kit (keys, the model, folders) and the checks
// that speak GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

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

// The keys that reach a setting's value menu from a fresh main menu highlight on COMMAND.
inline int steps(int from_row, int to_row) { return (to_row - from_row) / 2; }

}  // namespace vsw::testkit

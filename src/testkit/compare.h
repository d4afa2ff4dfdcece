// Screens compared cell by cell as a user sees them: the in-memory console
// against another console or against what a terminal shows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screen/console.h"

namespace vsw::testkit {

// A rectangle of screen cells, 1-based and inclusive.
struct Area {
  int left = 1, top = 1, right = SCREEN_COLUMNS, bottom = SCREEN_ROWS;
  bool whole_screen() const {
    return left == 1 && top == 1 && right == SCREEN_COLUMNS && bottom == SCREEN_ROWS;
  }
};
inline constexpr Area EVERY_CELL{};

// How a cell shows: its glyph as Unicode and its PC colour numbers.
struct SeenCell {
  char32_t ch = U' ';
  int fg = 7;
  int bg = 0;
};
SeenCell seen_at(const Console& con, int column, int row);
// "'A' fg 15 bg 1"
std::string describe(const SeenCell& look);

// What some screen shows at (column, row).
using ScreenView = std::function<SeenCell(int column, int row)>;

// Every cell of `area` whose glyph or visible colours differ from the
// console's, described; a blank shows no foreground, so only its background
// counts.
std::vector<std::string> differences(const ScreenView& shown, const Console& want, Area area = EVERY_CELL);
// Whether `shown` shows the console's `area`, stopping at the first difference.
bool shows(const ScreenView& shown, const Console& want, Area area = EVERY_CELL);

// The first cell where two consoles do not look alike (same glyph, and the
// same colours where they show), or nothing.
struct CellAt {
  int column, row;
};
std::optional<CellAt> first_unlike(const Console& got, const Console& want, std::optional<CellAt> skip = {});

}  // namespace vsw::testkit

/*
 * Compares a screen as seen with the cells a console model holds, either cell by cell with a
 * description of each mismatch or as a plain yes or no. Model cells first become Unicode
 * characters and separate colours, so both sides are in the same form; first_unlike instead
 * compares two models directly.
 */
#include "testkit/compare.h"

#include "screen/cp437.h"

namespace vsw::testkit {
namespace {

// A wanted space matches whatever its foreground, since a blank shows only its background.
bool alike(const SeenCell& shown, const SeenCell& want) {
  return shown.ch == want.ch && (shown.fg == want.fg || want.ch == U' ') && shown.bg == want.bg;
}

}  // namespace

SeenCell seen_at(const Console& con, int column, int row) {
  const Cell& cell = con.cell(column, row);
  // Bit 7 of the attribute is dropped: 0x9F gives foreground 15 and background 1, not 9.
  return {cp437_to_unicode(cell.ch), cell.attr & 0x0F, (cell.attr >> 4) & 0x07};
}

std::string describe(const SeenCell& look) {
  std::string out = "'";
  append_utf8(out, look.ch);
  return out + "' fg " + std::to_string(look.fg) + " bg " + std::to_string(look.bg);
}

// Both edges of the area are included; an area with right below left yields an empty list.
std::vector<std::string> differences(const ScreenView& shown, const Console& want, Area area) {
  std::vector<std::string> out;
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column) {
      const SeenCell expected = seen_at(want, column, row);
      const SeenCell got = shown(column, row);
      if (alike(got, expected)) continue;
      out.push_back("column " + std::to_string(column) + ", row " + std::to_string(row) + ": shows " +
                    describe(got) + ", the console has " + describe(expected));
    }
  }
  return out;
}

// True exactly when differences() would be empty, but stops at the first mismatch.
bool shows(const ScreenView& shown, const Console& want, Area area) {
  for (int row = area.top; row <= area.bottom; ++row)
    for (int column = area.left; column <= area.right; ++column)
      if (!alike(shown(column, row), seen_at(want, column, row))) return false;
  return true;
}

std::optional<CellAt> first_unlike(const Console& got, const Console& want, std::optional<CellAt> skip) {
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      // Columns and rows count from 1 here, so skip must too.
      if (skip && skip->column == column && skip->row == row) continue;
      if (!looks_alike(got.cell(column, row), want.cell(column, row))) return CellAt{column, row};
    }
  return std::nullopt;
}

}  // namespace vsw::testkit

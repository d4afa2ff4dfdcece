#include "present/layout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "testkit/scripted_keys.h"

namespace vsw {
namespace {

TEST(Layout, PlacesTheScreenInWindowsOfEverySize) {
  struct Case {
    int rows, columns;
    bool too_small;
    Place origin;
    int shown_rows;
  };
  const Case cases[] = {
      {25, 80, false, {0, 0}, 25},    // the screen's own size
      {24, 80, false, {0, 0}, 24},    // the legend row left out
      {23, 80, false, {0, 0}, 23},    // and the frame's bottom edge
      {22, 80, true, {0, 0}, 25},     // a row short of the least
      {25, 79, true, {0, 0}, 25},     // a column short
      {30, 100, false, {2, 10}, 25},  // centred, the odd row and column below and right
      {26, 81, false, {0, 0}, 25},   {24, 120, false, {0, 20}, 24},  // short and wide: centred across only
  };
  for (const Case& c : cases) {
    const Layout layout = layout_of(c.rows, c.columns);
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    EXPECT_EQ(layout.too_small, c.too_small);
    if (c.too_small) continue;
    EXPECT_EQ(layout.origin, c.origin);
    EXPECT_EQ(layout.shown_rows, c.shown_rows);
  }
}

TEST(TooSmallNotice, NamesBothSizesAndTheWayOutInLinesThatFitTheWindow) {
  for (const auto& [rows, columns] : {std::pair{20, 60}, {10, 24}, {3, 12}, {1, 200}}) {
    const Layout layout = layout_of(rows, columns);
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    std::string text;
    for (const NoticeLine& line : too_small_notice(layout)) {
      EXPECT_LE(line.place.column + static_cast<int>(line.text.size()), columns - 1) << line.text;
      EXPECT_LT(line.place.row, rows);
      // Centred: the blanks either side differ by one at most.
      const int right = columns - line.place.column - static_cast<int>(line.text.size());
      EXPECT_LE(std::abs(right - line.place.column), 1) << line.text;
      text += (text.empty() ? "" : " ") + line.text;
    }
    if (rows < 10) continue;  // the lines past the window's last row are left out
    EXPECT_EQ(text, "Enlarge the window to 80x23 (now " + std::to_string(columns) + "x" +
                        std::to_string(rows) + "). Esc quits.");
  }
}

TEST(CursorPlan, StandsOnTheFocusWhileHiddenAndOnlyInTheWindow) {
  ScriptedKeys keys;
  Console model(keys);
  model.move_cursor(12, 6);
  model.focus_here();
  model.move_cursor(40, 25);
  model.set_cursor_shape(CURSOR_HIDDEN);
  const CursorPlan focus = cursor_plan(model, true, layout_of(25, 80));
  EXPECT_EQ(focus.place, (Place{5, 11}));
  EXPECT_FALSE(focus.visible);
  // A terminal that shows no highlight shows the cursor there instead.
  EXPECT_TRUE(cursor_plan(model, false, layout_of(25, 80)).visible);
  // A shown cursor on a row the window leaves out is not placed.
  model.set_cursor_shape(CURSOR_NORMAL);
  EXPECT_EQ(cursor_plan(model, true, layout_of(25, 80)).place, (Place{24, 39}));
  EXPECT_EQ(cursor_plan(model, true, layout_of(24, 80)).place, std::nullopt);
}

// The capabilities are made up: the rule is what a terminal of each kind needs.
TEST(ShortWindow, LeavesTheBottomRightCellAloneWhereWritingItWouldScroll) {
  struct Case {
    int shown_rows;
    bool auto_margins, wrap_deferred;
    int first_unwritten;
  };
  const Case cases[] = {
      {25, true, false, 25 * 80},      // a full window: the encoder guards its own corner
      {24, false, false, 24 * 80},     // no auto margins: the last column never wraps
      {24, true, true, 24 * 80},       // xterm's deferred wrap
      {24, true, false, 24 * 80 - 1},  // ansi, cons25, sun: the 24th row's last cell scrolls
      {23, true, false, 23 * 80 - 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(first_unwritten_cell(c.shown_rows, c.auto_margins, c.wrap_deferred), c.first_unwritten)
        << c.shown_rows << " rows, am " << c.auto_margins << ", xenl " << c.wrap_deferred;
}

}  // namespace
}  // namespace vsw

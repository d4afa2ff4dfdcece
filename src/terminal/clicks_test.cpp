/*
 * Runs click_of() over a table of reports, each with the origin of the screen in its window and
 * the click expected, or nullopt where the report must be dropped.
 */
#include "terminal/clicks.h"

#include <gtest/gtest.h>

#include <optional>

namespace vsw {
namespace {

// A plain press unless told otherwise; a drag sets both `pressed` and `motion`, so it is the
// motion alone that drops it.
MouseEvent report(MouseEvent::Button button, int column, int row, bool pressed = true, bool motion = false) {
  MouseEvent e;
  e.button = button;
  e.column = column;
  e.row = row;
  e.pressed = pressed;
  e.motion = motion;
  return e;
}

// The one place that says what a report means, for the terminal's reports
// and the Windows console's mouse events alike.
TEST(ClickOf, TakesLeftPressesOnTheScreenAndWheelStepsAnywhere) {
  using B = MouseEvent::Button;
  using C = Click::Button;
  struct Case {
    const char* what;
    MouseEvent event;
    // With an origin of 3 rows and 5 columns, a press at column 15, row 8 is the click at column
    // 10, row 5; one at column 5 becomes column 0, just off the screen.
    int origin_rows;
    int origin_columns;
    std::optional<Click> click;
  };
  const Case cases[] = {
      {"a left press", report(B::left, 10, 5), 0, 0, Click{C::left, 10, 5}},
      {"the last cell", report(B::left, 80, 25), 0, 0, Click{C::left, 80, 25}},
      {"in a larger window, shifted to the screen", report(B::left, 15, 8), 3, 5, Click{C::left, 10, 5}},
      {"left of a centred screen", report(B::left, 5, 8), 3, 5, std::nullopt},
      {"below the screen", report(B::left, 10, 26), 0, 0, std::nullopt},
      {"a release", report(B::left, 10, 5, false), 0, 0, std::nullopt},
      {"a drag", report(B::left, 10, 5, true, true), 0, 0, std::nullopt},
      {"the right button", report(B::right, 10, 5), 0, 0, std::nullopt},
      {"the middle button", report(B::middle, 10, 5), 0, 0, std::nullopt},
      {"a sideways wheel step", report(B::other, 10, 5), 0, 0, std::nullopt},
      {"no column known", report(B::left, 0, 5), 0, 0, std::nullopt},
      {"the wheel up", report(B::wheel_up, 40, 12), 0, 0, Click{C::wheel_up, 40, 12}},
      {"the wheel down outside the screen, kept to its edge", report(B::wheel_down, 100, 30), 0, 0,
       Click{C::wheel_down, 80, 25}},
  };
  for (const Case& c : cases) {
    // Names the row in a failure's message, since the loop goes on after a failed EXPECT_EQ.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(click_of(c.event, c.origin_rows, c.origin_columns), c.click);
  }
}

}  // namespace
}  // namespace vsw

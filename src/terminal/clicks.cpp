/*
 * Turns a mouse report into a menu click: a report that is no press at a known cell is dropped
 * first, then the position is counted from the screen's corner, and the button decides whether it
 * must lie on the screen.
 */
#include "terminal/clicks.h"

#include <algorithm>

namespace vsw {

std::optional<Click> click_of(const MouseEvent& event, int origin_rows, int origin_columns) {
  if (!event.pressed || event.motion || event.column <= 0 || event.row <= 0) return std::nullopt;
  Click click{.column = event.column - origin_columns, .row = event.row - origin_rows};
  const bool on_screen =
      click.column >= 1 && click.column <= SCREEN_COLUMNS && click.row >= 1 && click.row <= SCREEN_ROWS;
  switch (event.button) {
    case MouseEvent::Button::left:
      if (!on_screen) return std::nullopt;
      click.button = Click::Button::left;
      break;
    case MouseEvent::Button::wheel_up:
      click.button = Click::Button::wheel_up;
      break;
    case MouseEvent::Button::wheel_down:
      click.button = Click::Button::wheel_down;
      break;
    default:
      return std::nullopt;
  }
  // This moves wheel steps alone, as a left press off the screen has already returned: column 100
  // of 80 becomes 80.
  click.column = std::clamp(click.column, 1, int{SCREEN_COLUMNS});
  click.row = std::clamp(click.row, 1, int{SCREEN_ROWS});
  return click;
}

}  // namespace vsw

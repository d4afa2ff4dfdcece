// Where the 80x25 screen stands in a window of any size, the notice for a
// window too small for the menus, and where the cursor goes: the rules of
// presenting, the same on every system. Pure: each backend reports its
// window's size and draws what these say.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "screen/console.h"

namespace vsw {

// A cell of the window or of the screen, 0-based.
struct Place {
  int row = 0;
  int column = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

// The least window the menus work in: two rows short, the legend row and
// the frame's bottom edge are left out (a tmux pane in a 24-row terminal).
inline constexpr int LEAST_COLUMNS = SCREEN_COLUMNS;
inline constexpr int LEAST_ROWS = SCREEN_ROWS - 2;

// How the screen sits in a window.
struct Layout {
  int rows = 0;  // the window's size
  int columns = 0;
  bool too_small = false;        // the notice instead of the screen
  Place origin;                  // the window's cell where the screen's top-left stands
  int shown_rows = SCREEN_ROWS;  // the screen's rows the window shows: its last ones are left out
};

// A larger window shows the screen in its middle; a shorter one, down to
// LEAST_ROWS, shows its top rows.
Layout layout_of(int rows, int columns);

// A line of the too-small notice, where it starts in the window.
struct NoticeLine {
  Place place;
  std::string text;
};

// The notice that names the least size and the window's own, with Escape's
// way out, in lines that fit the window, centred. No line takes the last
// column: on the last row a glyph there could scroll the window.
std::vector<NoticeLine> too_small_notice(const Layout& layout);

// Where the cursor stands, on the screen, and whether it is shown. With the
// cursor hidden it still stands on the focus (the highlighted label), for a
// screen reader to follow; a terminal that shows no highlight shows it
// there. Left out where that place is not in the window.
struct CursorPlan {
  std::optional<Place> place;
  bool visible = false;
};
CursorPlan cursor_plan(const Console& model, bool shows_highlight, const Layout& layout);

// The short window's rule: the index of the screen's first cell that is
// never written, as if shown. The rows past the window are left out, and,
// on a terminal whose last column wraps at once (auto margins without the
// deferred wrap: ansi, cons25, sun), the cell before them too, since
// writing the window's bottom-right cell would scroll it.
int first_unwritten_cell(int shown_rows, bool auto_margins, bool wrap_deferred);

}  // namespace vsw

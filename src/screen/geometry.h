// The screen's size and a window on it: all that the menu tables and the
// programs that only read them need of the screen.
#pragma once

#include <cstdint>

namespace vsw {

inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int SCREEN_ROWS = 25;

struct Window {
  int16_t left, top, right, bottom;  // 1-based screen cells, inclusive
  friend bool operator==(const Window&, const Window&) = default;
};
inline constexpr Window WHOLE_SCREEN = {1, 1, SCREEN_COLUMNS, SCREEN_ROWS};

// Every menu box: 16 columns by 19 rows from screen row 4, its left edge at
// `column`, and its shadow one column left and one row lower.
inline constexpr int MENU_BOX_TOP = 4;
inline constexpr int MENU_BOX_WIDTH = 16;
inline constexpr int MENU_BOX_HEIGHT = 19;
constexpr Window menu_box(int column) {
  return {static_cast<int16_t>(column), MENU_BOX_TOP, static_cast<int16_t>(column + MENU_BOX_WIDTH - 1),
          MENU_BOX_TOP + MENU_BOX_HEIGHT - 1};
}
constexpr Window menu_shadow(int column) {
  const Window box = menu_box(column);
  return {static_cast<int16_t>(box.left - 1), static_cast<int16_t>(box.top + 1),
          static_cast<int16_t>(box.right - 1), static_cast<int16_t>(box.bottom + 1)};
}

}  // namespace vsw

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
inline constexpr int16_t MENU_BOX_TOP = 4;
constexpr Window menu_box(int16_t column) {
  return {column, MENU_BOX_TOP, static_cast<int16_t>(column + 15), static_cast<int16_t>(MENU_BOX_TOP + 18)};
}
constexpr Window menu_shadow(int16_t column) {
  return {static_cast<int16_t>(column - 1), MENU_BOX_TOP + 1, static_cast<int16_t>(column + 14),
          static_cast<int16_t>(MENU_BOX_TOP + 19)};
}

}  // namespace vsw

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

// A box's shadow: one column left of it and one row lower.
constexpr Window shadow_of(const Window& box) {
  return {static_cast<int16_t>(box.left - 1), static_cast<int16_t>(box.top + 1),
          static_cast<int16_t>(box.right - 1), static_cast<int16_t>(box.bottom + 1)};
}

// Every menu box: 16 columns by 19 rows from screen row 4, its left edge at
// `column`, and its shadow.
inline constexpr int MENU_BOX_TOP = 4;
inline constexpr int MENU_BOX_WIDTH = 16;
inline constexpr int MENU_BOX_HEIGHT = 19;
constexpr Window menu_box(int column) {
  return {static_cast<int16_t>(column), MENU_BOX_TOP, static_cast<int16_t>(column + MENU_BOX_WIDTH - 1),
          MENU_BOX_TOP + MENU_BOX_HEIGHT - 1};
}
constexpr Window menu_shadow(int column) { return shadow_of(menu_box(column)); }

// The dialog box of the help texts, SAVE and EXIT: 58 columns by 19 rows
// from column 19, row 4, and its shadow.
inline constexpr Window DIALOG_BOX = {19, 4, 76, 22};
inline constexpr Window DIALOG_SHADOW = shadow_of(DIALOG_BOX);

}  // namespace vsw

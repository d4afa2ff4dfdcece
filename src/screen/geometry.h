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

}  // namespace vsw

// Facts about how a console cell shows that every presenter shares: which
// bytes show as a blank, and how PC colour numbers map to ANSI ones.
#pragma once

#include <cstdint>

namespace vsw {

// Bytes whose glyph has no ink: a space, NUL and 255. Their foreground never shows.
constexpr bool shows_blank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

// PC colour numbers (blue 1, red 4) have blue and red, and so cyan and
// yellow, the other way round from ANSI's (red 1, blue 4); the bright bit
// (8) stays. The swap is its own inverse.
constexpr int swap_red_blue(int colour) {
  return (colour & 8) | (colour & 2) | (colour & 1) << 2 | (colour & 4) >> 2;
}
constexpr int ansi_of_pc(int colour) { return swap_red_blue(colour); }
constexpr int pc_of_ansi(int colour) { return swap_red_blue(colour); }

static_assert(ansi_of_pc(1) == 4 && ansi_of_pc(4) == 1 && ansi_of_pc(14) == 11 && pc_of_ansi(9) == 12);

}  // namespace vsw

// Boxes, frames and item painters, built from the console operations alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/console.h"

namespace vsw {

// Code page 437 single-line box glyphs and the title underline.
inline constexpr uint8_t GLYPH_TOP_LEFT = 218;
inline constexpr uint8_t GLYPH_TOP_RIGHT = 191;
inline constexpr uint8_t GLYPH_BOTTOM_LEFT = 192;
inline constexpr uint8_t GLYPH_BOTTOM_RIGHT = 217;
inline constexpr uint8_t GLYPH_HORIZONTAL = 196;
inline constexpr uint8_t GLYPH_VERTICAL = 179;
inline constexpr uint8_t GLYPH_DOUBLE_HORIZONTAL = 205;

// The frame around the current window, in the current attribute.
void draw_screen_frame(Console& con);
// The light grey menu_box(column) with its black menu_shadow(column); leaves
// the box as window and white on light grey as attribute.
void draw_menu_box(Console& con, int16_t column);
// The dialogs' 58x19 box over screen columns 19 to 76, rows 4 to 22, which
// the help box, the exit dialog and SAVE's failure share.
void draw_dialog_box(Console& con);
// The dialogs' texts start in this column of the box and take at most this
// many characters, leaving a blank column before the right border (57).
inline constexpr int16_t DIALOG_TEXT_COLUMN = 4;
inline constexpr size_t DIALOG_TEXT_WIDTH = 52;
// A label in white on black, or in black on light grey, at a window position.
void paint_highlight(Console& con, int16_t column, int16_t row, const char* label);
void paint_normal(Console& con, int16_t column, int16_t row, const char* label);

}  // namespace vsw

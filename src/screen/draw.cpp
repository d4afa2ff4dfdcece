/*
 * Draws boxes, the screen frame and labels by setting a window and colours, moving the cursor and
 * writing. A box is made by clearing its shadow and then its own area, which stays the current
 * window, so the border positions that follow count from the box's corner. Window, attribute and
 * cursor are left as the last step set them, and labels painted later rely on that window. The
 * screen frame sets no window and needs the whole screen as the current one.
 */
#include "screen/draw.h"

namespace vsw {
namespace {

// Every glyph is placed by a cursor move and a write of that glyph alone.
void put_glyph(Console& con, int column, int row, uint8_t glyph) {
  // The glyph is itself the format text. That works because the border glyphs passed here are
  // neither '%' nor control bytes.
  const char text[2] = {static_cast<char>(glyph), '\0'};
  con.move_cursor(static_cast<int16_t>(column), static_cast<int16_t>(row));
  con.write_formatted(text);
}

// The left edge is in column 2, and callers pass the last column but one as `right`. This leaves a
// margin on both sides and keeps the bottom right corner out of the window's last cell, where a
// write would scroll.
void corners(Console& con, int right, int bottom) {
  put_glyph(con, 2, 1, GLYPH_TOP_LEFT);
  put_glyph(con, right, 1, GLYPH_TOP_RIGHT);
  put_glyph(con, 2, bottom, GLYPH_BOTTOM_LEFT);
  put_glyph(con, right, bottom, GLYPH_BOTTOM_RIGHT);
}

void verticals(Console& con, int right, int bottom) {
  // Stops short of the first and last rows, which hold the corners.
  for (int row = 2; row < bottom; ++row) {
    put_glyph(con, 2, row, GLYPH_VERTICAL);
    put_glyph(con, right, row, GLYPH_VERTICAL);
  }
}

// The shadow goes first because the two areas overlap: the box then covers all of it but a strip
// on the left and a row below.
void shadow_and_box(Console& con, Window shadow, Window box) {
  con.set_window(shadow.left, shadow.top, shadow.right, shadow.bottom);
  con.set_background(BLACK);
  con.clear_window();
  con.set_window(box.left, box.top, box.right, box.bottom);
  con.set_background(LIGHT_GREY);
  con.clear_window();
  con.set_foreground(WHITE);
}

void paint_label(Console& con, int16_t column, int16_t row, const char* label, uint8_t fg, uint8_t bg,
                 bool focus) {
  con.set_background(bg);
  con.set_foreground(fg);
  con.move_cursor(column, row);
  // Must come before the write, which moves the cursor past the label.
  if (focus) con.focus_here();  // a screen reader follows the highlight
  // Passed as an argument, so a '%' in the label is written as it stands.
  con.write_formatted("%s", label);
}

}  // namespace

void draw_screen_frame(Console& con) {
  corners(con, 79, 25);
  for (int col = 3; col <= 78; ++col) {
    put_glyph(con, col, 1, GLYPH_HORIZONTAL);
    put_glyph(con, col, 25, GLYPH_HORIZONTAL);
  }
  verticals(con, 79, 25);
}

void draw_menu_box(Console& con, int16_t column) {
  shadow_and_box(con, menu_shadow(column), menu_box(column));
  corners(con, 15, 19);
  // The odd rows 1 to 19 get lines, which leaves the nine even rows 2 to 18 for labels.
  for (int row = 1; row <= 19; row += 2)
    for (int col = 3; col <= 14; ++col) put_glyph(con, col, row, GLYPH_HORIZONTAL);
  verticals(con, 15, 19);
}

void draw_dialog_box(Console& con) {
  shadow_and_box(con, DIALOG_SHADOW, DIALOG_BOX);
  corners(con, 57, 19);
  for (int col = 3; col <= 56; ++col) {
    put_glyph(con, col, 1, GLYPH_HORIZONTAL);
    put_glyph(con, col, 19, GLYPH_HORIZONTAL);
  }
  verticals(con, 57, 19);
}

void paint_highlight(Console& con, int16_t column, int16_t row, const char* label) {
  paint_label(con, column, row, label, WHITE, BLACK, true);
}

void paint_normal(Console& con, int16_t column, int16_t row, const char* label) {
  paint_label(con, column, row, label, BLACK, LIGHT_GREY, false);
}

}  // namespace vsw

/*
 * Draws each shape on a blue screen and checks single cells around its edges. With that ground a
 * black cell is shadow, a light grey one is box and a blue one was left alone. The helpers take
 * screen coordinates, while the drawing code counts from the box's window, so a box at column 5,
 * row 4 has its border column 2 at screen column 6.
 */
#include "screen/draw.h"

#include <gtest/gtest.h>

#include "testkit/scripted_keys.h"

namespace vsw {
namespace {

class DrawTest : public ::testing::Test {
 protected:
  // `con` is already constructed when this body runs, although it is declared further down.
  DrawTest() {
    con.set_background(BLUE);
    con.clear_window();
  }
  uint8_t ch(int c, int r) const { return con.cell(c, r).ch; }
  // The whole upper half of the attribute, so a set blink bit would show up as a wrong colour.
  int bg(int c, int r) const { return con.cell(c, r).attr >> 4; }
  int fg(int c, int r) const { return con.cell(c, r).attr & 0x0F; }
  ScriptedKeys keys;
  Console con{keys};
};

TEST_F(DrawTest, MenuBoxGeometry) {
  // The box covers columns 5 to 20 and rows 4 to 22, its shadow columns 4 to 19 and rows 5 to 23.
  // What remains visible of the shadow is column 4 and row 23.
  draw_menu_box(con, 5);
  EXPECT_EQ(con.window(), (Window{5, 4, 20, 22}));
  EXPECT_EQ(con.attribute(), 0x7F);
  EXPECT_EQ(ch(6, 4), GLYPH_TOP_LEFT);
  EXPECT_EQ(ch(19, 4), GLYPH_TOP_RIGHT);
  EXPECT_EQ(ch(6, 22), GLYPH_BOTTOM_LEFT);
  EXPECT_EQ(ch(19, 22), GLYPH_BOTTOM_RIGHT);
  for (int r = 4; r <= 22; ++r) {
    EXPECT_EQ(bg(5, r), LIGHT_GREY);
    EXPECT_EQ(bg(20, r), LIGHT_GREY);
    EXPECT_EQ(bg(21, r), BLUE);
    EXPECT_EQ(bg(4, r), r >= 5 ? BLACK : BLUE) << r;  // the shadow's left strip
    if (r >= 5 && r <= 21) {
      EXPECT_EQ(ch(6, r), GLYPH_VERTICAL);
      EXPECT_EQ(ch(19, r), GLYPH_VERTICAL);
    }
  }
  for (int c = 3; c <= 22; ++c) EXPECT_EQ(bg(c, 23), c >= 4 && c <= 19 ? BLACK : BLUE) << c;
  // Separators on the odd rows, with no tee joining them to the edges.
  for (int r = 6; r <= 20; r += 2) {
    // Even screen rows are the box's odd rows: screen row 6 is box row 3.
    for (int c = 7; c <= 18; ++c) EXPECT_EQ(ch(c, r), GLYPH_HORIZONTAL);
    EXPECT_EQ(ch(6, r), GLYPH_VERTICAL);
    EXPECT_EQ(fg(7, r), WHITE);
  }
  // The cells between separators stay blank for the labels.
  EXPECT_EQ(ch(7, 5), ' ');
  EXPECT_EQ(ch(5, 5), ' ');
  // The box must still be the current window, so 1,1 is its own corner and not the screen's.
  con.move_cursor(1, 1);
  EXPECT_EQ(con.cursor_column(), 5);
  EXPECT_EQ(con.cursor_row(), 4);
}

TEST_F(DrawTest, ABoxCoversTheRightEdgeOfTheOneBefore) {
  draw_menu_box(con, 5);
  // This box starts at column 19, and its shadow at 18, row 5. Both lie over the first box, which
  // reaches to column 20.
  draw_menu_box(con, 19);
  for (int r = 5; r <= 22; ++r) EXPECT_EQ(bg(18, r), BLACK) << r;
  EXPECT_EQ(bg(18, 4), LIGHT_GREY);  // the old box's top row keeps its cell
  EXPECT_EQ(ch(19, 4), ' ');         // its corner is gone under the new margin
  EXPECT_EQ(ch(20, 4), GLYPH_TOP_LEFT);
}

TEST_F(DrawTest, DialogBoxGeometry) {
  draw_dialog_box(con);
  EXPECT_EQ(con.window(), (Window{19, 4, 76, 22}));
  EXPECT_EQ(con.attribute(), 0x7F);
  EXPECT_EQ(ch(20, 4), GLYPH_TOP_LEFT);
  EXPECT_EQ(ch(75, 4), GLYPH_TOP_RIGHT);
  EXPECT_EQ(ch(20, 22), GLYPH_BOTTOM_LEFT);
  EXPECT_EQ(ch(75, 22), GLYPH_BOTTOM_RIGHT);
  for (int c = 21; c <= 74; ++c) EXPECT_EQ(ch(c, 22), GLYPH_HORIZONTAL);
  // Box position 3,3, where a menu box would have its first separator.
  EXPECT_EQ(ch(21, 6), ' ');  // no separators inside
  for (int r = 5; r <= 23; ++r) EXPECT_EQ(bg(18, r), BLACK);
  for (int c = 18; c <= 75; ++c) EXPECT_EQ(bg(c, 23), BLACK);
  // The shadow ends one column before the box's right edge, 76.
  EXPECT_EQ(bg(76, 23), BLUE);
}

TEST_F(DrawTest, ScreenFrameLeavesTheOuterColumnsAndDoesNotScroll) {
  con.set_foreground(WHITE);
  con.move_cursor(1, 1);
  // A marker in the first cell: a scroll during the frame would carry it off the screen.
  con.write_formatted("A");
  con.move_cursor(80, 25);
  // The frame sets no window of its own, so the whole screen has to be current.
  con.set_window(1, 1, 80, 25);
  draw_screen_frame(con);
  EXPECT_EQ(ch(1, 1), 'A');
  EXPECT_EQ(ch(2, 1), GLYPH_TOP_LEFT);
  EXPECT_EQ(ch(79, 1), GLYPH_TOP_RIGHT);
  EXPECT_EQ(ch(2, 25), GLYPH_BOTTOM_LEFT);
  EXPECT_EQ(ch(79, 25), GLYPH_BOTTOM_RIGHT);
  for (int r = 2; r <= 24; ++r) {
    EXPECT_EQ(ch(2, r), GLYPH_VERTICAL);
    EXPECT_EQ(ch(79, r), GLYPH_VERTICAL);
    EXPECT_EQ(ch(1, r), ' ');
    EXPECT_EQ(ch(80, r), ' ');
  }
  // The frame takes the attribute it finds, here white on blue.
  EXPECT_EQ(fg(40, 25), WHITE);
  EXPECT_EQ(bg(40, 25), BLUE);
}

TEST_F(DrawTest, HighlightThenNormalRestoresTheCell) {
  draw_menu_box(con, 5);
  // The box leaves white as the foreground. The label must start out black on light grey, as
  // `paint_normal` writes it, or the comparison below would fail.
  con.set_foreground(BLACK);
  con.move_cursor(3, 4);
  con.write_formatted("%s", "COMMAND     ");
  // A copy of the whole screen, so the comparison also catches a stray write outside the label.
  const auto before = con.cells();
  paint_highlight(con, 3, 4, "COMMAND     ");
  // Box position 3,4 is screen 7,7, and the twelve characters, trailing blanks included, reach to
  // column 18.
  EXPECT_EQ(con.cell(7, 7).attr, 0x0F);
  EXPECT_EQ(con.cell(18, 7).attr, 0x0F);
  EXPECT_EQ(con.attribute(), 0x0F);
  EXPECT_EQ(con.cursor_column(), 19);
  paint_normal(con, 3, 4, "COMMAND     ");
  EXPECT_EQ(con.attribute(), 0x70);
  EXPECT_EQ(con.cells(), before);
  EXPECT_EQ(con.window(), (Window{5, 4, 20, 22}));
}

}  // namespace
}  // namespace vsw

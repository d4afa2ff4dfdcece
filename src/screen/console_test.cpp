/*
 * Drives the console through its public calls and reads back what they left: cells, cursor,
 * attribute, bell count and row versions. Moves and writes are given in the current window's
 * coordinates, while the cells, the cursor and `row_text` are read in screen coordinates, so most
 * expected numbers are the window's origin plus the move, less one. Each test gets its own
 * console, and several build on the cursor position that the write before left behind, so their
 * statements can't be reordered. The last test looks at the key source instead and takes its bytes
 * through the console.
 */
#include "screen/console.h"

#include <gtest/gtest.h>

#include "screen/cp437.h"
#include "testkit/scripted_keys.h"

namespace vsw {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // Declared before `con`, which keeps a reference to it: members are constructed in this order
  // and destroyed in the reverse.
  ScriptedKeys keys;
  Console con{keys};
  // Collects `len` character bytes from one screen row without wrapping, so `col + len - 1` must
  // stay within the row.
  std::string row_text(int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c) s += static_cast<char>(con.cell(c, row).ch);
    return s;
  }
};

TEST_F(ConsoleTest, WindowsOutsideTheScreenOrInsideOutAreIgnored) {
  struct Case {
    Window w;
    bool accepted;
  };
  // The refused windows leave the screen on one side or are inside out, such as left 30 with right
  // 20. A window of a single cell, 80,25 to 80,25, is still a window.
  const Case cases[] = {
      {{1, 1, 80, 25}, true}, {{1, 1, 81, 25}, false},  {{0, 1, 80, 25}, false}, {{30, 4, 20, 22}, false},
      {{5, 4, 20, 3}, false}, {{80, 25, 80, 25}, true}, {{1, 1, 80, 26}, false}, {{19, 4, 34, 22}, true},
  };
  for (const Case& c : cases) {
    // Each case starts from a known window with the cursor away from its home: 3,2 in a window at
    // 10,10 is screen 12,11. A refused window must leave both as they are.
    con.set_window(10, 10, 20, 12);
    con.move_cursor(3, 2);
    con.set_window(c.w.left, c.w.top, c.w.right, c.w.bottom);
    if (c.accepted) {
      EXPECT_EQ(con.window(), c.w);
      // Accepting a window also homes the cursor to its top left cell.
      EXPECT_EQ(con.cursor_column(), c.w.left);
      EXPECT_EQ(con.cursor_row(), c.w.top);
    } else {
      EXPECT_EQ(con.window(), (Window{10, 10, 20, 12})) << c.w.left << "," << c.w.top;
      EXPECT_EQ(con.cursor_column(), 12);
      EXPECT_EQ(con.cursor_row(), 11);
    }
  }
}

TEST_F(ConsoleTest, ClearFillsTheWindowOnlyAndHomesTheCursor) {
  con.set_background(BLUE);
  con.clear_window();
  con.set_window(5, 4, 20, 22);
  con.set_background(LIGHT_GREY);
  // Takes the cursor off the window's first cell, so that the checks below see the clear bring it
  // back.
  con.move_cursor(4, 4);
  con.clear_window();
  EXPECT_EQ(con.cursor_column(), 5);
  EXPECT_EQ(con.cursor_row(), 4);
  EXPECT_EQ(con.cell(5, 4).attr >> 4, LIGHT_GREY);
  EXPECT_EQ(con.cell(20, 22).attr >> 4, LIGHT_GREY);
  // The neighbours just left of, right of and below the window keep the blue of the first clear.
  EXPECT_EQ(con.cell(4, 4).attr >> 4, BLUE);
  EXPECT_EQ(con.cell(21, 22).attr >> 4, BLUE);
  EXPECT_EQ(con.cell(5, 23).attr >> 4, BLUE);
}

TEST_F(ConsoleTest, ColourBits) {
  con.set_background(9);  // loses its bit 3: blue
  EXPECT_EQ(con.attribute() >> 4, BLUE);
  con.set_background(LIGHT_GREY);
  con.set_foreground(WHITE);
  EXPECT_EQ(con.attribute(), 0x7F);
  con.set_foreground(BLACK);
  EXPECT_EQ(con.attribute(), 0x70);
  // 0x84 is the blink bit 0x80 with colour 4; over the light grey background 0x70 that makes 0xF4.
  // The background call below replaces bits 4 to 6 only, which leaves 0x84.
  con.set_foreground(0x84);  // the blink bit comes with the foreground
  EXPECT_EQ(con.attribute(), 0xF4);
  con.set_background(0);  // and stays with a new background
  EXPECT_EQ(con.attribute(), 0x84);
}

TEST_F(ConsoleTest, CursorMovesOutsideTheWindowAreIgnored) {
  con.set_window(19, 4, 34, 22);  // 16 columns
  // The one valid move: column 19 + 5 - 1 = 23, row 4 + 2 - 1 = 5. Each move after it breaks a
  // single bound, the last one because the window has 19 rows.
  con.move_cursor(5, 2);
  con.move_cursor(17, 2);
  con.move_cursor(0, 2);
  con.move_cursor(3, 0);
  con.move_cursor(3, 20);
  EXPECT_EQ(con.cursor_column(), 23);
  EXPECT_EQ(con.cursor_row(), 5);
  con.write_formatted("%s", "AB");
  EXPECT_EQ(row_text(5, 23, 2), "AB");
}

TEST_F(ConsoleTest, FormatsWriteTextsCharactersAndLiterals) {
  // 24, 25 and 27 lie below 32 but are arrow glyphs to the console, so they take a cell like a
  // letter.
  con.write_formatted("  %c %c", 24, 25);
  con.write_formatted("%s", " :Move");
  con.write_formatted("%c", 27);
  con.write_formatted("x%%y");  // only %s and %c are directives
  con.write_formatted("%s");    // a directive without its argument writes nothing
  EXPECT_EQ(row_text(1, 1, 16), "  \x18 \x19 :Move\x1Bx%%y");
  EXPECT_EQ(con.cursor_column(), 17);
}

TEST_F(ConsoleTest, ControlBytesMoveTheCursorAndWriteNothing) {
  con.set_window(11, 5, 30, 10);
  con.move_cursor(5, 2);
  // A goes to column 15 and B to 16; the backspace returns to 16, where C replaces B.
  con.write_formatted("AB\bC");  // backspace: one column left
  EXPECT_EQ(row_text(6, 15, 2), "AC");
  con.write_formatted("\rD");  // carriage return: to the window's left column
  EXPECT_EQ(con.cell(11, 6).ch, 'D');
  con.write_formatted("\nE");  // line feed: one row down, same column
  EXPECT_EQ(con.cell(12, 7).ch, 'E');
  // The cursor stands in column 13 after the E. The return takes it to 11, and neither backspace
  // may leave the window.
  con.write_formatted("\r\b\b");  // backspace stops at the left column
  EXPECT_EQ(con.cursor_column(), 11);
  const unsigned bells = con.bells();
  con.write_formatted("\a");
  EXPECT_EQ(con.bells(), bells + 1);
  EXPECT_EQ(con.cursor_column(), 11);
  EXPECT_EQ(con.cell(11, 7).ch, ' ');
}

TEST_F(ConsoleTest, EveryOtherByteIsAGlyph) {
  std::string all;
  // Byte 0 would end the C string, and 7, 8, 10 and 13 are the controls. The other 251 bytes fill
  // three rows and 11 cells of the fourth.
  for (int b = 1; b < 256; ++b)
    if (b != 7 && b != 8 && b != 10 && b != 13) all += static_cast<char>(b);
  con.write_formatted("%s", all.c_str());
  int col = 1, row = 1;
  // Read as unsigned, since a plain char may be negative from 128 up and would then not equal the
  // cell's byte.
  for (unsigned char b : all) {
    EXPECT_EQ(con.cell(col, row).ch, b);
    if (++col > 80) col = 1, ++row;
  }
  EXPECT_EQ(cp437_to_unicode(24), U'↑');
  EXPECT_EQ(cp437_to_unicode(25), U'↓');
  EXPECT_EQ(cp437_to_unicode(27), U'←');
  EXPECT_EQ(cp437_to_unicode(26), U'→');
  EXPECT_EQ(cp437_to_unicode(218), U'┌');
  EXPECT_EQ(cp437_to_unicode(205), U'═');
}

TEST_F(ConsoleTest, WritesWrapInsideTheWindow) {
  con.set_window(19, 4, 34, 22);
  con.move_cursor(3, 4);
  // Twelve characters from screen column 21 end in 32, short of the right edge 34, so nothing
  // wraps yet.
  con.write_formatted("%s", "123456789012");
  EXPECT_EQ(con.cursor_column(), 19 + 14);
  EXPECT_EQ(con.cursor_row(), 7);
  con.move_cursor(3, 6);
  // Columns 21 to 34 hold 14 characters; the fifteenth goes to the window's left column, one row
  // down.
  con.write_formatted("%s", "123456789012345");
  EXPECT_EQ(con.cell(34, 9).ch, '4');
  EXPECT_EQ(con.cell(19, 10).ch, '5');
  EXPECT_EQ(con.cell(35, 9).ch, ' ');
}

TEST_F(ConsoleTest, AByteInTheBottomRightCellScrollsTheWindowAtOnce) {
  con.set_window(1, 1, 80, 25);
  con.move_cursor(1, 1);
  con.write_formatted("top");
  con.move_cursor(1, 25);
  con.write_formatted("bottom");
  con.move_cursor(80, 25);
  // The scroll comes with this byte and not with the next one: X and "bottom" move up to row 24,
  // "top" is lost, and the cursor waits at the start of an empty row 25.
  con.write_formatted("X");
  EXPECT_EQ(row_text(24, 1, 6), "bottom");
  EXPECT_EQ(con.cell(80, 24).ch, 'X');
  EXPECT_EQ(row_text(1, 1, 3), "   ");
  EXPECT_EQ(con.cursor_row(), 25);
  EXPECT_EQ(con.cursor_column(), 1);
  // The frame's corner in column 79 of the last row moves the cursor only.
  con.move_cursor(79, 25);
  con.write_formatted("Y");
  EXPECT_EQ(con.cell(79, 25).ch, 'Y');
  EXPECT_EQ(con.cell(80, 24).ch, 'X');
}

TEST_F(ConsoleTest, ScrollingStaysInsideASmallWindow) {
  con.set_window(10, 10, 12, 11);
  // The window is 3 by 2. The f fills its last cell and scrolls "abc" out, so "def" stands in the
  // upper row when g is written.
  con.write_formatted("abcdefg");
  EXPECT_EQ(row_text(10, 10, 3), "def");
  EXPECT_EQ(row_text(11, 10, 3), "g  ");
  EXPECT_EQ(con.cell(9, 10).ch, ' ');
  EXPECT_EQ(con.cell(13, 11).ch, ' ');
}

// A presenter skips rows whose version stands, so every way of writing a
// cell must change its row's version, and only the rows written.
TEST_F(ConsoleTest, WritesChangeTheVersionsOfTheRowsTheyTouchOnly) {
  struct Case {
    const char* what;
    void (*write)(Console&);
    int first_row;  // 1-based, inclusive
    int last_row;
  };
  // The window set below is 5 columns wide, so seven letters reach a second row. A line feed on
  // its last row scrolls and so rewrites all four rows. The range 0 to -1 holds no row.
  const Case cases[] = {
      {"text", [](Console& c) { c.write_formatted("AB"); }, 3, 3},
      {"text that wraps", [](Console& c) { c.write_formatted("ABCDEFG"); }, 3, 4},
      {"a clear", [](Console& c) { c.clear_window(); }, 3, 6},
      {"a scroll", [](Console& c) { c.move_cursor(1, 4), c.write_formatted("\n"); }, 3, 6},
      {"controls only", [](Console& c) { c.write_formatted("\r\b\a"); }, 0, -1},
  };
  for (const Case& c : cases) {
    // Also homes the cursor, so every case starts in row 3 wherever the last one ended.
    con.set_window(10, 3, 14, 6);
    // A copy; a reference would follow the console's own numbers and never differ.
    const RowVersions before = con.row_versions();
    c.write(con);
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
      const bool touched = row >= c.first_row && row <= c.last_row;
      const auto r = static_cast<size_t>(row - 1);
      EXPECT_EQ(con.row_versions()[r] != before[r], touched) << c.what << ", row " << row;
    }
  }
}

TEST(ScriptedKeysTest, DeliversBytesThenEndsTheScript) {
  // An extended key is two bytes, the lead byte 0 and the scan code, and `read_key` hands them out
  // one call at a time.
  ScriptedKeys keys{0, SCAN_UP};
  Console con(keys);
  EXPECT_EQ(con.read_key(), 0);
  EXPECT_EQ(con.read_key(), SCAN_UP);
  EXPECT_THROW(con.read_key(), ScriptEnded);
  // The list is already empty, so the flag alone decides which exception the next read throws.
  keys.close_at_end(true);
  EXPECT_THROW(con.read_key(), InputClosed);
}

}  // namespace
}  // namespace vsw

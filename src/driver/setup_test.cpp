/*
 * Runs the whole set-up utility on an in-memory console with scripted keys, and checks what the
 * user would see and what the run leaves behind. Most tests build a Model from a key sequence,
 * then read the cells, window, cursor and settings record from it. Its ended flag tells a run that
 * still waits for keys from one that took a way out. Two tests go lower: one calls the menu
 * painter and navigator directly, the other calls run_setup with its own keys, console and shell.
 */
#include "driver/setup.h"

#include <gtest/gtest.h>

#include "driver/test_support.h"
#include "menus/menus.h"
#include "screen/draw.h"

namespace vsw {
namespace {

using namespace vsw::testkit;

// An attribute byte holds the background in its high four bits and the foreground in its low four:
// 0x17 gives background 1 and foreground 7.
uint8_t bg(const Console& con, int c, int r) { return static_cast<uint8_t>(con.cell(c, r).attr >> 4); }
uint8_t fg(const Console& con, int c, int r) { return con.cell(c, r).attr & 0x0F; }

TEST(StartUp, DrawsTheScreenFrameTitleLegendAndMainMenu) {
  InTempDir dir;
  Model s(Keys{});
  const Console& con = s.con;
  ASSERT_FALSE(s.ended);
  EXPECT_EQ(con.cursor_shape(), CURSOR_HIDDEN);
  EXPECT_EQ(s.record, DEFAULT_SETTINGS);

  // Blue screen, white single-line frame in columns 2 and 79.
  EXPECT_EQ(con.cell(2, 1).ch, GLYPH_TOP_LEFT);
  EXPECT_EQ(con.cell(79, 25).ch, GLYPH_BOTTOM_RIGHT);
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(con.cell(1, r).attr, 0x17);  // blue, nothing written
    EXPECT_EQ(con.cell(80, r).ch, ' ');
    EXPECT_EQ(con.cell(2, r).attr, 0x1F);
  }
  // The 53 characters fill columns 10 to 62, so the checks below probe both ends and the blank
  // just before them.
  EXPECT_EQ(text_at(con, 10, 2, 53), "Orvane RT42-600/650 Multi-Font VSW Set-Up Utility 1.3");
  EXPECT_EQ(con.cell(10, 2).attr, 0x1F);
  EXPECT_EQ(con.cell(62, 2).attr, 0x1F);
  EXPECT_EQ(con.cell(9, 2).ch, ' ');

  // The key legend: 70 cells on light grey, arrows red, texts black.
  EXPECT_EQ(text_at(con, 6, 24, 70),
            "  \x18 \x19 :Move Cursor/Select Settings   \x1B :Previous Menu   \x1A :Next Menu  ");
  for (int c = 6; c <= 75; ++c) EXPECT_EQ(bg(con, c, 24), LIGHT_GREY) << c;
  // The legend starts in column 6, so the arrows at text indexes 2, 4, 37 and 56 land in these
  // columns.
  for (int c : {8, 10, 43, 62}) EXPECT_EQ(fg(con, c, 24), RED) << c;
  EXPECT_EQ(fg(con, 12, 24), BLACK);
  EXPECT_EQ(bg(con, 5, 24), BLUE);
  EXPECT_EQ(bg(con, 76, 24), BLUE);

  // The main menu, COMMAND highlighted, the rest black on light grey.
  EXPECT_EQ(text_at(con, 7, 5, 12), "MAIN MENU   ");
  EXPECT_EQ(fg(con, 7, 5), RED);
  EXPECT_EQ(text_at(con, 7, 6, 12), std::string(12, '\xCD'));
  EXPECT_EQ(fg(con, 7, 6), WHITE);
  const char* labels[] = {"COMMAND     ", "FONT        ", "CHARACTER   ", "PRINT       ",
                          "PAPER       ", "FORM        ", "SAVE        ", "EXIT        "};
  // Item row 4 + 2 * i appears on screen row 7 + 2 * i, because row 1 of the box is screen row 4.
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(text_at(con, 7, 7 + 2 * i, 12), labels[i]);
    EXPECT_EQ(con.cell(7, 7 + 2 * i).attr, i == 0 ? 0x0F : 0x70) << labels[i];
  }
  EXPECT_EQ(bg(con, 4, 5), BLACK);  // shadow
  EXPECT_EQ(bg(con, 21, 5), BLUE);
}

// Where the main menu highlight stands after some keys, with the program still running.
int main_highlight(const Console& con) {
  // Stays 0 when no row is highlighted, which matches no expected row either.
  int found = 0;
  for (int row = 4; row <= 18; row += 2)
    if (con.cell(7, row + 3).attr == 0x0F) {
      if (found != 0) return -1;  // two highlights
      found = row;
    }
  return found;
}

TEST(MainMenu, Keys) {
  struct Case {
    const char* what;
    Keys keys;
    int highlighted;
  };
  // Control bytes such as 0, Tab and Delete make the next byte a scan code: P (80) is Down and H
  // (72) is Up. After 0xE0, 80 is just a printable key and moves nothing.
  const Case cases[] = {
      {"Down", DOWN, 6},
      {"Down on EXIT wraps to COMMAND", DOWN * 8, 4},
      {"Up on COMMAND wraps to EXIT", UP, 18},
      {"Up twice", UP * 2, 16},
      {"Left, Escape, Backspace", LEFT + ESCAPE + bytes("\b"), 4},
      {"printable keys and tilde", bytes("~aZ 9"), 4},
      {"bytes 128 to 255", bytes({128, 200, 255, 0xE0, 80}), 4},
      {"Tab then P moves down", bytes("\tP"), 6},
      {"Ctrl+A then H moves up", bytes("\x01H"), 18},
      {"Ctrl+C then P is a scan code too", bytes({3, 'P'}), 6},
      {"Tab then X is swallowed", bytes("\tXP"), 4},
      {"an unknown scan code", bytes({0, 59, 0, 133}), 4},
      {"Delete leads a key", bytes({127, 'P'}), 6},
  };
  for (const Case& c : cases) {
    InTempDir dir;
    Model s(c.keys);
    ASSERT_FALSE(s.ended) << c.what;
    EXPECT_EQ(main_highlight(s.con), c.highlighted) << c.what;
    // Every label stays on its own row.
    EXPECT_EQ(text_at(s.con, 7, 7, 12), "COMMAND     ") << c.what;
    EXPECT_EQ(text_at(s.con, 7, 21, 12), "EXIT        ") << c.what;
  }
}

TEST(MainMenu, RightAndEnterChooseAlike) {
  for (const Keys& choose : {Keys(ENTER), Keys(RIGHT), bytes("\tM")}) {
    InTempDir dir;
    // Four Downs lead from row 4 to row 12, which is screen row 15.
    Model s(DOWN * 4 + choose);  // PAPER
    EXPECT_EQ(text_at(s.con, 21, 5, 5), "PAPER");
    EXPECT_EQ(s.con.cell(7, 15).attr, 0x0F);  // the chosen item stays highlighted
    EXPECT_EQ(s.con.window(), (Window{19, 4, 34, 22}));
  }
}

TEST(MainMenu, DrawAndRunByName) {
  // Up from row 4 wraps to row 18, and Enter returns that row code as the result.
  ScriptedKeys keys{0, SCAN_UP, KEY_ENTER};
  Console con(keys);
  paint_menu(con, MAIN_MENU);
  EXPECT_EQ(con.window(), (Window{5, 4, 20, 22}));
  EXPECT_EQ(con.attribute(), 0x70);
  EXPECT_EQ(run_menu(con, MAIN_MENU, 4).result, 18);
}

TEST(Shutdown, LeavesABlackScreenAndTheNormalCursor) {
  InTempDir dir;
  // Up wraps to EXIT, the first Enter chooses it and the second confirms.
  Model s(UP + ENTER + ENTER);  // EXIT, confirmed
  ASSERT_TRUE(s.ended);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.con.cursor_shape(), CURSOR_NORMAL);
  EXPECT_EQ(s.con.window(), (Window{1, 1, 80, 25}));
  for (const Cell& c : s.con.cells()) ASSERT_EQ(c, (Cell{' ', 0x0F}));
  EXPECT_TRUE(s.shell.commands.empty());
}

TEST(Shutdown, EndOfInputTakesTheSamePath) {
  InTempDir dir;
  ScriptedKeys keys{0, SCAN_DOWN};
  // Makes running out of keys an end of input, so run_setup returns although EXIT was not chosen.
  keys.close_at_end(true);
  Console con(keys);
  RecordingShell shell;
  SettingsRecord record{};
  EXPECT_EQ(run_setup(con, shell, record), 0);
  for (const Cell& c : con.cells()) ASSERT_EQ(c, (Cell{' ', 0x0F}));
  EXPECT_EQ(con.cursor_shape(), CURSOR_NORMAL);
}

TEST(StartUp, EveryRunStartsFromTheDefaults) {
  InTempDir dir;
  {
    // Enter opens COMMAND, Right opens EMULATION, Down moves to IBM and Left takes it, which
    // stores IBM's row code.
    Model s(ENTER + RIGHT + DOWN + LEFT);  // EMULATION: IBM
    EXPECT_EQ(s.record[emulation], 4);
  }
  Model s(Keys{});
  EXPECT_EQ(s.record, DEFAULT_SETTINGS);
}

}  // namespace
}  // namespace vsw

#include "menus/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/draw.h"
#include "testkit/keys.h"
#include "testkit/scripted_keys.h"

namespace vsw {
namespace {

using namespace vsw::testkit;

std::vector<const Menu*> all_menus() { return {std::begin(MENUS), std::end(MENUS)}; }

struct Screen {
  ScriptedKeys keys;
  Console con{keys};
  Screen() {
    con.set_background(BLUE);
    con.clear_window();
  }
  std::string text(int col, int row, int len) const {
    std::string s;
    for (int c = col; c < col + len; ++c) s += static_cast<char>(con.cell(c, row).ch);
    return s;
  }
  uint8_t attr(int col, int row) const { return con.cell(col, row).attr; }
  // Every cell of a label has the same attribute.
  bool label_in(int col, int row, uint8_t attribute) const {
    for (int c = col; c < col + 12; ++c)
      if (con.cell(c, row).attr != attribute) return false;
    return true;
  }
};

// A row's label as painted, padded to 12 cells, and as texts name it,
// without the padding; a row the menu lacks has neither.
TEST(Catalogue, ARowsLabelPaddedAndTrimmed) {
  EXPECT_STREQ(label_of(MARGIN_MENU, 12), "6/6\"        ");
  EXPECT_STREQ(label_of(PAGE_LENGTH_PAGE1_MENU, 6), "A4 SIZE     ");
  EXPECT_STREQ(label_of(PAGE_LENGTH_PAGE1_MENU, 14), "8.5\"        ");
  EXPECT_EQ(label_of(FONT_PAGE3_MENU, 16), nullptr);
  EXPECT_EQ(trimmed_label(PAGE_LENGTH_PAGE1_MENU, 6), "A4 SIZE");
  EXPECT_EQ(trimmed_label(MAIN_MENU, SAVE_ROW), "SAVE");
  EXPECT_EQ(trimmed_label(FONT_PAGE3_MENU, 16), "");
  EXPECT_EQ(trimmed("  A B  "), "  A B");
  EXPECT_EQ(trimmed("            "), "");
}

TEST(Painters, DrawEveryMenuAtItsPlaceWithTheLabelsOfItsTable) {
  for (const Menu* menu : all_menus()) {
    SCOPED_TRACE(menu->name);
    Screen s;
    paint_menu(s.con, *menu);
    const int x = menu->column;
    EXPECT_EQ(s.con.window(), (Window{static_cast<int16_t>(x), 4, static_cast<int16_t>(x + 15), 22}));
    EXPECT_EQ(s.con.attribute(), 0x70);
    EXPECT_EQ(s.con.cell(x + 1, 4).ch, GLYPH_TOP_LEFT);
    EXPECT_EQ(s.con.cell(x + 14, 22).ch, GLYPH_BOTTOM_RIGHT);
    for (int row = 2; row <= 18; row += 2) {
      const char* label = label_of(*menu, row);
      const bool title_row = menu->title != nullptr && row == 2;
      if (title_row) {
        const std::string title = std::string(menu->title) + std::string(12 - strlen(menu->title), ' ');
        EXPECT_EQ(s.text(x + 2, 5, 12), title);
        for (size_t i = 0; i < strlen(menu->title); ++i)
          EXPECT_EQ(s.attr(x + 2 + static_cast<int>(i), 5), 0x74);
        EXPECT_EQ(s.text(x + 2, 6, 12), std::string(12, '\xCD'));
        EXPECT_TRUE(s.label_in(x + 2, 6, 0x7F));
      } else if (label != nullptr) {
        EXPECT_EQ(s.text(x + 2, row + 3, 12), label);
        EXPECT_TRUE(s.label_in(x + 2, row + 3, 0x70)) << "row " << row;
      } else {
        EXPECT_EQ(s.text(x + 2, row + 3, 12), std::string(12, ' ')) << "row " << row;
      }
    }
  }
}

// Moves through a menu both ways from its first row: one lap down, one lap up.
TEST(Navigators, HighlightWrapsAtBothEnds) {
  for (const Menu* menu : all_menus()) {
    SCOPED_TRACE(menu->name);
    const int n = static_cast<int>(menu->items.size());
    const int16_t first = menu->items.front().row;
    const int16_t last = menu->items.back().row;
    Screen s;
    paint_menu(s.con, *menu);
    const int x = menu->column;
    // Down to the last item, Down once more wraps to the first, Up wraps to the last.
    for (int i = 0; i < n - 1; ++i) add(s.keys, DOWN);
    add(s.keys, DOWN);
    add(s.keys, UP);
    EXPECT_THROW(run_menu(s.con, *menu, first), ScriptEnded);
    EXPECT_TRUE(s.label_in(x + 2, last + 3, 0x0F));
    for (const MenuItem& i : menu->items) {
      EXPECT_EQ(s.text(x + 2, i.row + 3, 12), i.label);
      if (i.row != last) {
        EXPECT_TRUE(s.label_in(x + 2, i.row + 3, 0x70)) << i.row;
      }
    }
    // And from the last row Down lands on the first.
    Screen t;
    paint_menu(t.con, *menu);
    add(t.keys, DOWN);
    EXPECT_THROW(run_menu(t.con, *menu, last), ScriptEnded);
    EXPECT_TRUE(t.label_in(x + 2, first + 3, 0x0F));
    EXPECT_TRUE(t.label_in(x + 2, last + 3, 0x70));
  }
}

MenuAnswer run_with(const Menu& menu, int16_t start, std::initializer_list<uint8_t> script, Screen& s) {
  paint_menu(s.con, menu);
  s.keys.add(script);
  return run_menu(s.con, menu, start);
}

TEST(Navigators, ChoosingAndLeavingByKind) {
  struct Case {
    const Menu* menu;
    int16_t start;
    std::initializer_list<uint8_t> keys;
    int16_t result;
  };
  const Case cases[] = {
      {&MAIN_MENU, 4, {KEY_ENTER}, 4},
      {&MAIN_MENU, 18, {0, SCAN_RIGHT}, 18},
      // F1 (0, 59) shows help, which takes the next key; the menu goes on as before.
      {&MAIN_MENU, 4, {0, SCAN_LEFT, KEY_ESCAPE, KEY_BACKSPACE, '~', 200, 0, 59, 'x', 0, 60, KEY_ENTER}, 4},
      {&MAIN_MENU, 4, {9, 'P', 9, 'M'}, 6},  // Tab takes the next byte as a scan code
      {&PAPER_MENU, 18, {KEY_ENTER}, 18},
      {&PAPER_MENU, 18, {0, SCAN_RIGHT}, 18},
      {&COMMAND_MENU, 10, {KEY_ENTER}, 10},
      {&COMMAND_MENU, 4, {'~', KEY_ESCAPE, 1, 'X', 0, SCAN_LEFT}, PREVIOUS_MENU},
      {&FONT_MENU, 4, {0, SCAN_UP, KEY_ENTER}, 6},
      {&ASF_MODE_MENU, 4, {'~'}, 4},
      {&LINE_SPACING_MENU,
       10,
       {KEY_ENTER, 0, SCAN_RIGHT, KEY_ESCAPE, KEY_BACKSPACE, 'a', 0, SCAN_LEFT},
       PREVIOUS_MENU},
      {&CODE_PAGE_MENU, 2, {9, '~', 0, SCAN_UP, '~'}, 14},  // Tab then "~" is a scan code, not an ending
      {&FONT_PAGE1_MENU, 18, {KEY_ENTER}, MORE_ROW},
      {&FONT_PAGE1_MENU, 18, {0, SCAN_RIGHT}, MORE_ROW},
      {&INTL_SET_PAGE2_MENU, 18, {'~'}, MORE_ROW},
      {&FONT_PAGE1_MENU, 2, {KEY_ENTER, 0, SCAN_RIGHT, '~'}, 2},
      {&FONT_PAGE3_MENU, 14, {KEY_ENTER, 0, SCAN_RIGHT, 0, SCAN_DOWN, '~'}, 2},
      {&PAGE_LENGTH_PAGE2_MENU, 16, {0, SCAN_DOWN, '~'}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.menu->name) + " from " + std::to_string(c.start));
    Screen s;
    EXPECT_EQ(run_with(*c.menu, c.start, c.keys, s).result, c.result);
    EXPECT_EQ(s.keys.remaining(), 0U);
  }
}

// Every control byte but Enter, Backspace and Escape is the lead byte of an
// extended key, as 0 is: the byte after it is a scan code ("P" is Down's).
// Any other byte is ignored, and so is the "P" after it.
TEST(Navigators, AControlByteLeadsAScanCode) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    SCOPED_TRACE(b);
    Screen s;
    const MenuAnswer answer = run_with(MAIN_MENU, COMMAND_ROW, {byte, 'P', KEY_ENTER}, s);
    if (byte == KEY_ENTER) {
      EXPECT_EQ(answer.result, COMMAND_ROW);
      continue;
    }
    const bool leads = b < 32 || b == 127;
    const bool own_key = byte == KEY_BACKSPACE || byte == KEY_ESCAPE;
    EXPECT_EQ(answer.result, leads && !own_key ? FONT_ROW : COMMAND_ROW);
    EXPECT_EQ(s.keys.remaining(), 0U);
  }
}

TEST(Navigators, LeftInAValueMenuCommitsTheHighlightedRow) {
  Screen s;
  paint_menu(s.con, PAPER_MENU);
  // The second Down wraps to "1 LPI".
  ASSERT_EQ(run_with(LINE_SPACING_MENU, 10, {0, SCAN_DOWN, 0, SCAN_DOWN, 0, SCAN_LEFT}, s),
            (MenuAnswer{.result = PREVIOUS_MENU, .value = 2}));
  // The value box and its shadow are gone and PAPER is whole again, nothing highlighted.
  Screen expected;
  paint_menu(expected.con, PAPER_MENU);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      ASSERT_TRUE(looks_alike(s.con.cell(c, r), expected.con.cell(c, r))) << c << "," << r;
  EXPECT_EQ(s.con.window(), (Window{19, 4, 34, 22}));

  // "~" takes no value.
  Screen t;
  EXPECT_EQ(run_with(MARGIN_MENU, 2, {0, SCAN_UP, '~'}, t), (MenuAnswer{.result = 12}));
  // Tab leads Left as 0 does.
  Screen u;
  EXPECT_EQ(run_with(PRINT_PITCH_MENU, 14, {9, 'K'}, u), (MenuAnswer{.result = PREVIOUS_MENU, .value = 14}));
}

TEST(Navigators, TheOffOnMenuLeavesTheScreenToItsCaller) {
  Screen s;
  paint_menu(s.con, FORM_MENU);
  paint_menu(s.con, OFF_ON_MENU);
  add(s.keys, DOWN);
  EXPECT_THROW(run_menu(s.con, OFF_ON_MENU, 2), ScriptEnded);
  const auto before = s.con.cells();
  add(s.keys, LEFT);
  EXPECT_EQ(run_menu(s.con, OFF_ON_MENU, 4), (MenuAnswer{.result = PREVIOUS_MENU, .value = 4}));
  EXPECT_EQ(s.con.cells(), before);
  EXPECT_EQ(s.con.window(), (Window{33, 4, 48, 22}));
}

TEST(Navigators, LaterPagesEraseTheirAreaAndRepaintThePageBefore) {
  Screen s;
  paint_menu(s.con, FONT_MENU);
  paint_menu(s.con, FONT_PAGE1_MENU);
  paint_menu(s.con, FONT_PAGE2_MENU);
  paint_menu(s.con, FONT_PAGE3_MENU);
  EXPECT_EQ(run_with(FONT_PAGE3_MENU, 6, {0, SCAN_LEFT}, s),
            (MenuAnswer{.result = PREVIOUS_MENU, .value = 6}));
  EXPECT_EQ(s.con.window(), (Window{47, 4, 62, 22}));
  EXPECT_EQ(s.con.cell(62, 23).attr >> 4, BLACK);  // a cell of page 3's shadow that nobody repaints
  for (int c = 63; c <= 76; ++c)
    for (int r = 4; r <= 23; ++r) ASSERT_EQ(s.con.cell(c, r).attr >> 4, BLUE) << c << "," << r;
  EXPECT_EQ(s.text(49, 21, 12), "MORE        ");
  EXPECT_EQ(s.attr(49, 21), 0x70);
}

TEST(Navigators, CategoryLeftClearsToColumn45AndRepaintsTheMainMenu) {
  Screen s;
  paint_menu(s.con, MAIN_MENU);
  paint_menu(s.con, PRINT_MENU);
  paint_menu(s.con, PRINT_PITCH_MENU);  // something as far right as column 48
  add(s.keys, LEFT);
  EXPECT_EQ(run_menu(s.con, PRINT_MENU, 4), (MenuAnswer{.result = PREVIOUS_MENU}));
  Screen expected;
  paint_menu(expected.con, MAIN_MENU);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 45; ++c)
      ASSERT_TRUE(looks_alike(s.con.cell(c, r), expected.con.cell(c, r))) << c << "," << r;
  EXPECT_EQ(s.con.cell(48, 5).attr >> 4, LIGHT_GREY);  // beyond the cleared area
}

// What a click hits is worked out from label_cell: it must name the cells
// the painter wrote each label to.
TEST(Clicks, LabelCellIsWhereThePainterPutsTheLabel) {
  for (const Menu* menu : all_menus()) {
    SCOPED_TRACE(menu->name);
    Screen s;
    paint_menu(s.con, *menu);
    for (const MenuItem& i : menu->items) {
      const LabelCell at = label_cell(*menu, i.row);
      EXPECT_EQ(s.text(at.column, at.row, LABEL_WIDTH), i.label);
    }
  }
}

// A click on a menu beneath steps back once and hands the click on; the menu
// in use takes its highlighted value as Left would.
TEST(Clicks, OnAMenuBeneathStepBackAndLeaveTheClick) {
  const OpenMenu main{.menu = &MAIN_MENU};
  const OpenMenu command{.menu = &COMMAND_MENU, .beneath = &main};
  const LabelCell ram_usage = label_cell(COMMAND_MENU, 6);
  const LabelCell save = label_cell(MAIN_MENU, SAVE_ROW);
  for (const LabelCell at : {ram_usage, save}) {
    SCOPED_TRACE(at.column);
    Screen s;
    paint_menu(s.con, MAIN_MENU);
    paint_menu(s.con, COMMAND_MENU);
    paint_menu(s.con, EMULATION_MENU);
    const Click click{.column = at.column, .row = at.row};
    s.con.put_back(click);
    EXPECT_EQ(run_menu(s.con, EMULATION_MENU, 4, &command),
              (MenuAnswer{.result = PREVIOUS_MENU, .value = 4}));
    EXPECT_EQ(s.attr(label_cell(EMULATION_MENU, 4).column, label_cell(EMULATION_MENU, 4).row) >> 4, BLUE);
    EXPECT_EQ(std::get<Click>(s.con.read_event()), click);
  }
}

}  // namespace
}  // namespace vsw

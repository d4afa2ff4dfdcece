// F1 on every kind of menu item: the box it shows, and that the next key
// takes it away without a trace and is itself dropped.
#include "driver/setting_help.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/test_support.h"
#include "menus/help.h"
#include "menus/menus.h"
#include "screen/draw.h"

namespace vsw {
namespace {

using namespace vsw::testkit;

// F1 as the console delivers it.
const Keys F1 = bytes({0, SCAN_HELP});

struct HelpCase {
  const char* where;
  Keys to;            // from the start to the highlighted item
  const char* title;  // the item's label, unpadded
  const char* says;   // a line the box must show
};

// clang-format off
const HelpCase HELP_CASES[] = {
    {"main menu, a category", {}, "COMMAND", "Settings for how the printer takes commands from"},
    {"main menu, SAVE", DOWN * 6, "SAVE", "Writes the 27 settings, held in 32 bytes, to"},
    {"main menu, EXIT", UP, "EXIT", "Leaves the set-up utility."},
    {"category, a plain setting", ENTER + DOWN * 4, "AUTO ON-LINE", "Default: YES"},
    {"category, a shared OFF/ON setting", DOWN * 4 + ENTER + DOWN, "PAPER-OUT", "Default: ON"},
    {"category, a paged setting", DOWN + ENTER + DOWN, "LQ/SLQ FONT", "Default: TMS-ROMN"},
    {"category, a paged setting off its first row", DOWN * 5 + ENTER + DOWN * 4, "PAGE LENGTH",
     "Default: 11\""},
    {"value menu", ENTER + RIGHT + DOWN, "IBM", "The printer follows the IBM command set."},
    {"value menu, MORE", DOWN + ENTER + DOWN + RIGHT + UP, "MORE", "Opens the next page of fonts."},
    {"second page", DOWN * 2 + ENTER + DOWN * 3 + RIGHT + UP + RIGHT + DOWN, "NORWAY",
     "The Norwegian character set."},
    {"third page, at the right edge", DOWN + ENTER + DOWN + RIGHT + UP + RIGHT + UP + RIGHT, "OPTIMO",
     "The OPTIMO font."},
};
// clang-format on

TEST(Help, F1ShowsTheItemsLabelAndTextInADialogBox) {
  InTempDir dir;
  for (const HelpCase& c : HELP_CASES) {
    SCOPED_TRACE(c.where);
    Model shown(c.to + F1);
    ASSERT_FALSE(shown.ended);
    const Console& con = shown.con;
    // The dialog box over columns 19 to 76, its title on the box's second row.
    EXPECT_EQ(con.cell(20, 4).ch, 218);
    EXPECT_EQ(con.cell(75, 22).ch, 217);
    EXPECT_EQ(text_at(con, 19, 5, 58).find(c.title), (58 - std::string(c.title).size()) / 2) << con.to_text();
    EXPECT_TRUE(shows(con, c.says)) << con.to_text();
    EXPECT_TRUE(shows(con, "Press any key to return.")) << con.to_text();
    // The legend on row 24 stays.
    EXPECT_TRUE(shows(con, ":Previous Menu")) << con.to_text();
    EXPECT_EQ(shown.record, DEFAULT_SETTINGS);
  }
}

TEST(Help, AnyKeyClosesTheBoxLeavingTheScreenAsItWasAndIsDropped) {
  InTempDir dir;
  // Extended keys whose scan code a navigator would take as a lead byte in turn.
  const Keys shift_tab = bytes({0, SCAN_SHIFT_TAB});
  const Keys ctrl_2 = bytes({0, SCAN_CTRL_2});
  const Keys closers[] = {character('x'), DOWN, ENTER, LEFT, ESCAPE, F1, shift_tab, ctrl_2};
  for (const HelpCase& c : HELP_CASES) expect_each_key_closes_the_box(c.to, F1, closers, c.where);
}

TEST(Help, TheBoxPutsBackAWindowAndAttributeLeftByALeftCommit) {
  InTempDir dir;
  // After a commit the category navigator resumes in the category box with
  // the colours the value menu left; F1 must not change what the next paint uses.
  const Keys to = ENTER + RIGHT + DOWN + LEFT;
  const Model before(to + DOWN + RIGHT);
  const Model after(to + F1 + character('q') + DOWN + RIGHT);
  expect_same_console(after.con, before.con, "F1 between a commit and the next setting");
}

TEST(Help, EveryTextFitsTheBoxWhole) {
  // A text longer than the box has room for would lose its end, the default
  // above all.
  for (const Menu* menu : MENUS)
    for (const MenuItem& i : menu->items) {
      const std::string text = setting_help(*menu, i.row);
      size_t lines = 0;
      size_t start = 0;
      for (;;) {
        const size_t end = text.find('\n', start);
        lines += wrap_text(std::string_view(text).substr(start, end - start), DIALOG_TEXT_WIDTH, 100).size();
        if (end == std::string::npos) break;
        lines += 1;  // the blank line between paragraphs
        start = end + 1;
      }
      EXPECT_LE(lines, HELP_TEXT_LINES) << menu->name << " row " << i.row;
      EXPECT_FALSE(std::string(i.help).empty()) << menu->name << " row " << i.row;
    }
}

TEST(Help, EveryCategoryRowTellsItsDefault) {
  // A sample across the kinds: shared menus, defaults off the first row, paged chains.
  struct Default {
    const Menu* category;
    int16_t row;
    const char* words;
  };
  const Default defaults[] = {
      {&COMMAND_MENU, 4, "STD/EPSON"}, {&COMMAND_MENU, 10, "OFF"},  {&PAPER_MENU, 18, "6 LPI"},
      {&FORM_MENU, 8, "ON"},           {&FORM_MENU, 12, "11\""},    {&CHARACTER_MENU, 10, "U.S.A."},
      {&PAPER_MENU, 14, "1/6\""},      {&FONT_MENU, 6, "TMS-ROMN"},
  };
  for (const Default& d : defaults)
    EXPECT_EQ(setting_help(*d.category, d.row), item_help(*d.category, d.row) + "\nDefault: " + d.words);
  // Every row of every category has a default to tell.
  for (const Category& c : CATEGORIES)
    for (const MenuItem& i : c.menu->items) {
      const Setting* s = setting_at(*c.menu, i.row);
      ASSERT_NE(s, nullptr) << c.menu->name << " row " << i.row;
      EXPECT_FALSE(default_label(*s).empty()) << c.menu->name << " row " << i.row;
    }
}

TEST(Help, APagedValueOnALaterPageIsNamedFromThatPage) {
  // A record whose first page holds MORE: the value stands on a later page.
  SettingsRecord record = DEFAULT_SETTINGS;
  record[font_page1] = MORE_ROW;
  record[font_page2] = MORE_ROW;
  record[font_page3] = 8;
  EXPECT_EQ(default_label(SETTINGS[font_page1], record), "SLQ TMS-ROMN");
  record[intl_set_page1] = MORE_ROW;
  record[intl_set_page2] = 16;
  EXPECT_EQ(default_label(SETTINGS[intl_set_page1], record), "LEGAL");
  // A chain of two pages.
  record[page_length_page1] = MORE_ROW;
  record[page_length_page2] = 6;
  EXPECT_EQ(default_label(SETTINGS[page_length_page1], record), "5.5\"");
}

}  // namespace
}  // namespace vsw

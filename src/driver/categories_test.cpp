#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "driver/main_loop.h"
#include "driver/test_support.h"
#include "menus/menus.h"
#include "record/settings_table.h"

namespace vsw {
namespace {

using namespace vsw::testkit;

int main_row_of(const Menu* category) {
  for (const Category& c : CATEGORIES)
    if (c.menu == category) return c.main_row;
  return 0;
}

// From the start-up highlight on COMMAND into the setting's (first) value menu.
Keys open_setting(Field byte) {
  const Setting& s = SETTINGS[byte];
  return DOWN * steps(4, main_row_of(s.category)) + ENTER + DOWN * steps(4, s.row) + RIGHT;
}

// From a category menu back to the main menu, then SAVE.
Keys save_from_main(Field byte) { return DOWN * steps(main_row_of(SETTINGS[byte].category), 16) + ENTER; }

struct Edit {
  Field byte;
  Keys moves;  // inside the value menu, before Left commits
  uint8_t expected;
};

const Edit SINGLE_PAGE_EDITS[] = {
    {emulation, DOWN, 4},
    {ram_usage, DOWN * 2, 6},
    {graphic_dir, DOWN, 4},
    {quiet_mode, DOWN, 4},
    {auto_online, DOWN, 2},
    {zero_style, DOWN, 4},
    {std_table, DOWN, 4},
    {ibm_table, UP, 4},
    {code_page, DOWN * 5, 12},
    {print_quality, DOWN * 2, 6},
    {print_pitch, UP, 14},
    {italics_mode, DOWN, 4},
    {multi_part, DOWN, 4},
    {paper_out, DOWN, 2},
    {asf_mode, DOWN * 2, 6},
    {top_margin_cut, DOWN, 4},
    {top_margin_asf, DOWN * 2, 6},
    {top_margin_trc, DOWN * 3, 8},
    {bottom_margin, UP * 2, 10},
    {line_spacing, DOWN, 12},
    {tear_off, UP, 4},
    {auto_lf, DOWN, 4},
    {auto_cr, DOWN * 3, 2},
    {skip_perf, DOWN, 4},
};

TEST(CategoryLoops, EverySinglePageSettingEditsItsOwnByte) {
  InTempDir dir;
  for (const Edit& e : SINGLE_PAGE_EDITS) {
    SCOPED_TRACE(SETTINGS[e.byte].name);
    Model s(open_setting(e.byte) + e.moves + LEFT + LEFT + save_from_main(e.byte));
    ASSERT_FALSE(s.ended);
    SettingsRecord want = DEFAULT_SETTINGS;
    want[e.byte] = e.expected;
    EXPECT_EQ(s.record, want);
    ASSERT_EQ(s.shell.files.size(), 1U);
    EXPECT_EQ(s.shell.files[0], std::string(want.bytes.begin(), want.bytes.end()));
    EXPECT_EQ(s.shell.commands[0], "WRTSET.EXE");
  }
}

TEST(CategoryLoops, AllEditsInOneRunAreHandedOverTogether) {
  InTempDir dir;
  Keys script;
  SettingsRecord want = DEFAULT_SETTINGS;
  for (const Edit& e : SINGLE_PAGE_EDITS) {
    // Each edit starts from the main menu with COMMAND highlighted again.
    const int row = main_row_of(SETTINGS[e.byte].category);
    script = script + open_setting(e.byte) + e.moves + LEFT + LEFT + UP * steps(4, row);
    want[e.byte] = e.expected;
  }
  Model s(script + DOWN * 6 + ENTER);
  EXPECT_EQ(s.record, want);
  ASSERT_EQ(s.shell.files.size(), 1U);
  EXPECT_EQ(s.shell.files[0], std::string(want.bytes.begin(), want.bytes.end()));
}

TEST(CategoryLoops, SharedMenusOpenOnTheirOwnBytesValue) {
  InTempDir dir;
  // TOP MGN. TRC set to 4/6; then TOP MGN. ASF still opens on 1/6, TRC again on 4/6.
  Model s(open_setting(top_margin_trc) + DOWN * 3 + LEFT + UP + RIGHT);
  EXPECT_EQ(s.con.cell(35, 5).attr, 0x0F);  // row 2, "1/6"
  Model t(open_setting(top_margin_trc) + DOWN * 3 + LEFT + RIGHT);
  EXPECT_EQ(t.con.cell(35, 11).attr, 0x0F);  // row 8, "4/6"
  EXPECT_EQ(t.con.cell(35, 5).attr, 0x70);
  // The OFF/ON menu opens on PAPER-OUT's ON and on MULTI-PART's OFF.
  Model u(open_setting(paper_out));
  EXPECT_EQ(u.con.cell(35, 7).attr, 0x0F);
  Model v(open_setting(multi_part));
  EXPECT_EQ(v.con.cell(35, 5).attr, 0x0F);
}

TEST(CategoryLoops, EnteringACategoryStartsOnItsFirstSetting) {
  InTempDir dir;
  // Edit LINE SPACING (row 18), leave PAPER, enter it again.
  Model s(open_setting(line_spacing) + LEFT + LEFT + ENTER);
  EXPECT_EQ(s.con.cell(21, 7).attr, 0x0F);
  EXPECT_EQ(s.con.cell(21, 21).attr, 0x70);
  EXPECT_EQ(s.record[line_spacing], 10);
}

// After Left from any value menu the category menu is whole again with the
// setting highlighted: exactly the screen before the value menu opened.
TEST(CategoryLoops, LeftFromAValueMenuLeavesTheCategoryMenuWhole) {
  InTempDir dir;
  for (const Setting& setting : SETTINGS) {
    if (setting.kind == SettingKind::page && setting.menu != chain_of(setting).front().menu) continue;
    SCOPED_TRACE(setting.name);
    const Keys to_row = DOWN * steps(4, main_row_of(setting.category)) + ENTER + DOWN * steps(4, setting.row);
    Model before(to_row);
    Model after(to_row + RIGHT + DOWN + UP + LEFT);
    ASSERT_FALSE(after.ended);
    expect_screens_alike(after.con, before.con, setting.name);
    EXPECT_EQ(after.con.window(), (Window{19, 4, 34, 22}));
  }
}

TEST(CategoryLoops, LeftFromACategoryReturnsToTheMainMenuOnIt) {
  InTempDir dir;
  for (const Category& c : CATEGORIES) {
    SCOPED_TRACE(c.menu->name);
    const Keys to_row = DOWN * steps(4, c.main_row);
    Model before(to_row);
    Model after(to_row + ENTER + DOWN + LEFT);
    expect_screens_alike(after.con, before.con, c.menu->name);
    for (int col = 21; col <= 45; ++col)
      for (int row = 4; row <= 22; ++row)
        ASSERT_EQ(after.con.cell(col, row).attr >> 4, BLUE) << col << "," << row;
    EXPECT_EQ(after.con.window(), (Window{5, 4, 25, 24}));
  }
}

TEST(CategoryLoops, TildeInAValueMenuEndsAtOnceWithoutStoring) {
  for (const Setting& setting : SETTINGS) {
    if (setting.kind == SettingKind::page) continue;
    SCOPED_TRACE(setting.name);
    InTempDir dir;
    Model s(open_setting(setting.field) + DOWN + TILDE + ENTER);
    ASSERT_TRUE(s.ended);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.record, DEFAULT_SETTINGS);
    EXPECT_EQ(s.keys.remaining(), 1U);  // nothing read after "~"
    EXPECT_TRUE(s.shell.commands.empty());
    EXPECT_FALSE(std::filesystem::exists(HANDOFF_FILE));
    EXPECT_EQ(s.con.cursor_shape(), CURSOR_NORMAL);
    EXPECT_EQ(s.con.cell(40, 12), (Cell{' ', 0x0F}));
  }
}

TEST(CategoryLoops, TildeInACategoryMenuIsIgnored) {
  InTempDir dir;
  Model s(ENTER + TILDE + DOWN);
  EXPECT_FALSE(s.ended);
  EXPECT_EQ(s.con.cell(21, 9).attr, 0x0F);
}

// Paged settings: keys from the category menu, and the bytes of the chain afterwards.
struct PagedCase {
  const char* what;
  Field first;
  Keys keys;  // from the first page opened, ending back in the category menu
  std::vector<std::pair<Field, uint8_t>> bytes;
};

TEST(PagedChains, StoreOneByteAPageAndMoreInThePagesBefore) {
  const Keys more = UP;  // row 2 -> MORE on a full page
  const PagedCase cases[] = {
      {"CINEMA",
       font_page1,
       more + ENTER + DOWN + LEFT + LEFT,
       {{font_page1, 18}, {font_page2, 4}, {font_page3, 2}}},
      {"CINEMA, then COURIER on page 1",
       font_page1,
       more + ENTER + DOWN + LEFT + DOWN * 3 + LEFT,
       {{font_page1, 6}, {font_page2, 4}}},
      {"FIRENZE",
       font_page1,
       more + ENTER + UP + bytes("~") + DOWN * 2 + LEFT * 3,
       {{font_page1, 18}, {font_page2, 18}, {font_page3, 6}}},
      {"LEGAL",
       intl_set_page1,
       more + ENTER + UP * 2 + LEFT + LEFT,
       {{intl_set_page1, 18}, {intl_set_page2, 16}, {intl_set_page3, 2}}},
      {"OPTION 3",
       intl_set_page1,
       more + RIGHT + UP + RIGHT + UP + LEFT * 3,
       {{intl_set_page1, 18}, {intl_set_page2, 18}, {intl_set_page3, 6}}},
      {"3 inches",
       page_length_page1,
       DOWN * 5 + ENTER + UP + LEFT + LEFT,
       {{page_length_page1, 18}, {page_length_page2, 16}}},
      {"MORE then Left on font page 1", font_page1, more + LEFT, {{font_page1, 18}, {font_page2, 2}}},
      {"CINEMA, then back to TMS-ROMN",
       font_page1,
       more + ENTER + DOWN + LEFT + DOWN + LEFT,
       {{font_page1, 2}, {font_page2, 4}}},
      {"Tab then K leaves a page",
       font_page1,
       more + ENTER + bytes("\tP\tK\tK"),
       {{font_page1, 18}, {font_page2, 4}}},
  };
  for (const PagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    InTempDir dir;
    Model s(open_setting(c.first) + c.keys + LEFT + save_from_main(c.first));
    ASSERT_FALSE(s.ended);
    SettingsRecord want = DEFAULT_SETTINGS;
    for (auto [byte, value] : c.bytes) want[byte] = value;
    EXPECT_EQ(s.record, want);
    ASSERT_EQ(s.shell.files.size(), 1U);
    EXPECT_EQ(s.shell.files[0], std::string(want.bytes.begin(), want.bytes.end()));
  }
}

// What the tables' rows lead to: the main menu's rows open the categories, a
// category's rows their settings' menus and MORE the next page, and every
// menu of the catalogue is one of them.
TEST(CategoryLoops, EveryMenuOfTheCatalogueOpensFromARow) {
  InTempDir dir;
  // The chains start on MORE, so that Enter opens each next page.
  SettingsRecord on_more = DEFAULT_SETTINGS;
  for (const Setting& s : SETTINGS)
    if (s.menu->has_more) on_more[s.field] = MORE_ROW;
  std::set<const Menu*> opened;
  const auto open = [&](const Keys& keys, const Menu& menu) {
    const Model m(keys, on_more);
    ASSERT_FALSE(m.ended);
    for (const MenuItem& i : menu.items) {
      const LabelCell at = label_cell(menu, i.row);
      ASSERT_EQ(text_at(m.con, at.column, at.row, LABEL_WIDTH), i.label)
          << menu.name << " after " << names(keys) << "\n"
          << m.con.to_text();
    }
    opened.insert(&menu);
  };
  open(Keys{}, MAIN_MENU);
  for (const Category& c : CATEGORIES) open(DOWN * steps(COMMAND_ROW, c.main_row) + ENTER, *c.menu);
  for (const Setting* s = std::begin(SETTINGS); s != std::end(SETTINGS);) {
    const std::span<const Setting> pages = pages_of(*s);
    Keys keys = open_setting(s->field);
    for (const Setting& page : pages) {
      open(keys, *page.menu);
      keys = keys + ENTER;
    }
    s += pages.size();
  }
  for (const Menu* menu : MENUS) EXPECT_TRUE(opened.contains(menu)) << menu->name << " opens from no row";
}

TEST(PagedChains, PagesCascadeWithMoreHighlightedOnThePagesToTheirLeft) {
  InTempDir dir;
  Model s(open_setting(font_page1) + UP + ENTER + UP + ENTER);
  ASSERT_FALSE(s.ended);
  EXPECT_EQ(s.con.window(), (Window{61, 4, 76, 22}));
  EXPECT_EQ(text_at(s.con, 35, 21, 12), "MORE        ");
  EXPECT_EQ(s.con.cell(35, 21).attr, 0x0F);
  EXPECT_EQ(text_at(s.con, 49, 21, 12), "MORE        ");
  EXPECT_EQ(s.con.cell(49, 21).attr, 0x0F);
  EXPECT_EQ(text_at(s.con, 63, 5, 12), "OPTIMO      ");
  EXPECT_EQ(s.con.cell(63, 5).attr, 0x0F);
  EXPECT_EQ(text_at(s.con, 21, 9, 11), "LQ/SLQ FONT");
  EXPECT_EQ(s.con.cell(21, 9).attr, 0x0F);
}

TEST(PagedChains, LeftStepsBackOnePageAtATime) {
  InTempDir dir;
  const Keys to_font = open_setting(font_page1);
  Model page1_more(to_font + UP);
  Model page2_more(to_font + UP + ENTER + UP);
  Model category(DOWN + ENTER + DOWN);  // FONT menu on LQ/SLQ FONT
  const Keys deep = to_font + UP + ENTER + UP + ENTER + DOWN * 2;
  Model back3(deep + LEFT);
  expect_screens_alike(back3.con, page2_more.con, "Left on page 3", CellAt{62, 23});
  EXPECT_EQ(back3.con.cell(62, 23).attr >> 4, BLACK);
  EXPECT_EQ(back3.record[font_page3], 6);
  EXPECT_EQ(back3.record[font_page2], 18);
  Model back2(deep + LEFT * 2);
  expect_screens_alike(back2.con, page1_more.con, "Left on page 2");
  Model back1(deep + LEFT * 3);
  expect_screens_alike(back1.con, category.con, "Left on page 1");
  EXPECT_EQ(back1.record[font_page1], 18);
}

TEST(PagedChains, AReopenedLaterPageStartsOnItsOwnByte) {
  InTempDir dir;
  // CINEMA chosen, then TMS-ROMN on page 1: page 2 opened again starts on CINEMA.
  Model s(open_setting(font_page1) + UP + ENTER + DOWN + LEFT + DOWN + LEFT + RIGHT + UP + ENTER);
  EXPECT_EQ(text_at(s.con, 49, 7, 12), "CINEMA      ");
  EXPECT_EQ(s.con.cell(49, 7).attr, 0x0F);
  EXPECT_EQ(s.record[font_page1], 2);
}

TEST(PagedChains, TildeOnMoreOpensTheNextPageAndElsewhereEnds) {
  InTempDir dir;
  Model more(open_setting(page_length_page1) + DOWN * 5 + TILDE);
  EXPECT_FALSE(more.ended);
  EXPECT_EQ(more.con.window(), (Window{47, 4, 62, 22}));
  Model end(open_setting(page_length_page1) + DOWN * 5 + TILDE + DOWN + TILDE);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.record, DEFAULT_SETTINGS);
  EXPECT_TRUE(end.shell.commands.empty());
}

TEST(CategoryLoops, ReservedBytesNeverChange) {
  InTempDir dir;
  Keys script;
  for (const Category& c : CATEGORIES)
    for (const MenuItem& i : c.menu->items) {
      script =
          script + DOWN * steps(4, c.main_row) + ENTER + DOWN * steps(4, i.row) + RIGHT + DOWN * 3 + LEFT;
      script = script + LEFT * 3 + UP * steps(4, c.main_row);
    }
  Model s(script);
  ASSERT_FALSE(s.ended);
  EXPECT_EQ(s.record[32], 0);
  EXPECT_EQ(s.record[33], 0);
  EXPECT_EQ(s.record[34], 0);
  for (const Setting& setting : SETTINGS)
    EXPECT_NE(label_of(*setting.menu, s.record[setting.field]), nullptr) << setting.name;
}

// A run given a saved record: every value menu opens on that record's value,
// a chain on its pages, and SAVE hands on exactly those bytes.
TEST(StartFromRecord, EveryMenuOpensOnTheRecordsValueAndSaveHandsItOn) {
  InTempDir dir;
  // Every setting on its menu's last item; the chains on their last pages.
  SettingsRecord saved = DEFAULT_SETTINGS;
  for (const Setting& s : SETTINGS) saved[s.field] = static_cast<uint8_t>(s.menu->items.back().row);
  ASSERT_NE(saved, DEFAULT_SETTINGS);

  for (const Setting* s = std::begin(SETTINGS); s != std::end(SETTINGS);) {
    SCOPED_TRACE(s->name);
    // A chain opens on its first page; the record's MOREs lead to its last.
    const std::span<const Setting> pages = pages_of(*s);
    Keys open = open_setting(s->field);
    for (size_t i = 1; i < pages.size(); ++i) open = open + ENTER;
    const Setting* page = &pages.back();
    s += pages.size();
    Model m(open, saved);
    ASSERT_FALSE(m.ended);
    const int row = saved[page->field];
    EXPECT_EQ(m.con.cell(page->menu->column + 2, row + 3).attr, 0x0F) << "highlight on row " << row;
  }

  Model m(UP * 2 + ENTER, saved);  // SAVE at once
  ASSERT_EQ(m.shell.files.size(), 1U);
  EXPECT_EQ(m.shell.files[0], std::string(saved.bytes.begin(), saved.bytes.end()));
  EXPECT_EQ(m.record, saved);
}

}  // namespace
}  // namespace vsw

// F2 on every kind of menu: the box lists every setting with its value and
// marks those that differ from the defaults; any key takes it away without
// a trace and is itself dropped.
#include "driver/settings_box.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/test_support.h"
#include "menus/help.h"
#include "record/names.h"

namespace vsw {
namespace {

using namespace vsw::testkit;

const Keys F2 = bytes({0, SCAN_SETTINGS});

struct Where {
  const char* what;
  Keys to;
};

// Line spacing is set to 8 LPI first, so that the box has a change to mark.
const Keys SET_8_LPI = DOWN * 4 + ENTER + DOWN * 7 + RIGHT + DOWN + LEFT + LEFT;

// clang-format off
const Where PLACES[] = {
    {"main menu", SET_8_LPI},
    {"category menu", SET_8_LPI + ENTER},
    {"value menu", SET_8_LPI + ENTER + RIGHT + DOWN},
    {"shared OFF/ON menu", SET_8_LPI + DOWN * 4 + ENTER + DOWN + RIGHT},
    {"first page of a chain", SET_8_LPI + DOWN + ENTER + DOWN + RIGHT},
    {"second page", SET_8_LPI + DOWN + ENTER + DOWN + RIGHT + UP + RIGHT},
    {"third page", SET_8_LPI + DOWN + ENTER + DOWN + RIGHT + UP + RIGHT + UP + RIGHT},
};
// clang-format on

TEST(SettingsBox, ListsEverySettingAndMarksTheChanges) {
  InTempDir dir;
  for (const Where& w : PLACES) {
    SCOPED_TRACE(w.what);
    const Model shown(w.to + F2);
    ASSERT_FALSE(shown.ended);
    ASSERT_EQ(shown.record[line_spacing], 12);
    const Console& con = shown.con;
    EXPECT_EQ(con.cell(20, 4).ch, 218);
    EXPECT_TRUE(shows(con, SETTINGS_BOX_TITLE)) << con.to_text();
    EXPECT_TRUE(shows(con, "*LINE SPACING 8 LPI")) << con.to_text();
    EXPECT_TRUE(shows(con, " EMULATION    STD/EPSON")) << con.to_text();
    EXPECT_TRUE(shows(con, " PAGE LENGTH  11\"")) << con.to_text();
    EXPECT_TRUE(shows(con, "Press any key to return.")) << con.to_text();
    for (const std::string& entry : settings_listing(shown.record))
      EXPECT_TRUE(shows(con, entry)) << entry << "\n" << con.to_text();
  }
}

TEST(SettingsBox, MarksWhatExportChangedWrites) {
  SettingsRecord r = DEFAULT_SETTINGS;
  r[font_page1] = MORE_ROW;
  r[font_page2] = 4;
  r[emulation] = 4;
  const std::vector<std::string> entries = settings_listing(r);
  const std::vector<record::Difference> changed = record::changed_from_defaults(r);
  ASSERT_EQ(entries.size(), record::named_settings().size());
  EXPECT_LE(entries.size(), 2 * LISTING_ROWS);
  size_t marked = 0;
  for (const std::string& e : entries) {
    EXPECT_LE(e.size(), LISTING_ENTRY_WIDTH) << e;
    marked += e[0] == CHANGED_MARK ? 1 : 0;
  }
  EXPECT_EQ(marked, changed.size());
  EXPECT_EQ(entries[0], "*EMULATION    IBM");
  EXPECT_EQ(entries[6], "*LQ/SLQ FONT  CINEMA");
}

TEST(SettingsBox, AnyKeyClosesItLeavingTheScreenAsItWasAndIsDropped) {
  InTempDir dir;
  // Extended keys whose scan byte is no printable character too, so that a
  // box that dropped only the lead byte would leave a key behind.
  const Keys closers[] = {character('x'), ENTER, DOWN, LEFT, F2, bytes({0, 15}), bytes({0, 3})};
  for (const Where& w : PLACES) expect_each_key_closes_the_box(w.to, F2, closers, w.what);
}

}  // namespace
}  // namespace vsw

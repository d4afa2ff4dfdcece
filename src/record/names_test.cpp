/*
 * Checks the derived names against the menu tables, the matching of typed names and values, the
 * suggestions in messages, and the storing of values. The central test goes through every legal
 * value of every setting, so a change to the tables is covered without new cases.
 */
#include "record/names.h"

#include <gtest/gtest.h>

#include <set>

#include "record/record_check.h"

namespace vsw::record {
namespace {

TEST(Names, OneNameForEachSettingOfTheCategoryMenus) {
  size_t items = 0;
  for (const Category& c : CATEGORIES) items += c.menu->items.size();
  ASSERT_EQ(named_settings().size(), items);
  EXPECT_EQ(named_settings().front().name, "emulation");
  const NamedSetting* font = find_setting("font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->label, "LQ/SLQ FONT");
  EXPECT_EQ(font->bytes.size(), 3U);
  EXPECT_EQ(find_setting("page_length")->bytes.size(), 2U);
  EXPECT_EQ(find_setting("intl_set")->label, "INTL. SET");
}

// Folding must never make two names, or two values of one setting, one.
TEST(Names, NoTwoNamesOrValuesFoldAlike) {
  // Shared by all settings, names and labels together, because find_setting searches both at once
  // and returns the first match.
  std::set<std::string> names;
  for (const NamedSetting& s : named_settings()) {
    const bool fresh = names.insert(folded(s.name)).second;
    EXPECT_TRUE(fresh) << s.name;
    // A label that folds to its own name, as LINE SPACING does, is no clash; inserting it again
    // would fail.
    if (folded(s.label) != folded(s.name)) {
      EXPECT_TRUE(names.insert(folded(s.label)).second) << s.label;
    }
    // A new set for each setting, since different settings may well offer the same value.
    std::set<std::string> values;
    for (const Value& v : legal_values(s))
      EXPECT_TRUE(values.insert(folded(v.label)).second) << s.name << ": " << v.label;
  }
}

TEST(Names, MatchedAsPeopleTypeThem) {
  // The last three must find nothing: a later page of a chain has no name of its own, empty input
  // folds to nothing, and part of a name is not enough for a match.
  const struct {
    const char* typed;
    const char* name;  // null: none
  } cases[] = {
      {"line_spacing", "line_spacing"},
      {"LINE SPACING", "line_spacing"},
      {"Line-Spacing", "line_spacing"},
      {"linespacing", "line_spacing"},
      {"INTL. SET", "intl_set"},
      {"intl_set", "intl_set"},
      {"LQ/SLQ FONT", "font"},
      {"font", "font"},
      {"TOP MGN. CUT", "top_margin_cut"},
      {"auto on-line", "auto_online"},
      {"font_page2", nullptr},
      {"", nullptr},
      {"spacing", nullptr},
  };
  for (const auto& c : cases) {
    const NamedSetting* s = find_setting(c.typed);
    if (c.name == nullptr) {
      EXPECT_EQ(s, nullptr) << c.typed;
    } else {
      ASSERT_NE(s, nullptr) << c.typed;
      EXPECT_EQ(s->name, c.name) << c.typed;
    }
  }
  const NamedSetting& length = *find_setting("page length");
  for (const char* typed : {"11\"", "11", "11 \""}) {
    ASSERT_TRUE(find_value(length, typed)) << typed;
    EXPECT_EQ(find_value(length, typed)->label, "11\"");
  }
  // The slash is not folded away, so it has to be typed.
  EXPECT_EQ(find_value(*find_setting("emulation"), "std/epson")->code, 2);
  // The dot is dropped on both sides, so "55" is what gets compared. The match is on the second
  // page, index 1.
  EXPECT_EQ(find_value(length, "5.5")->page, 1U);
  EXPECT_FALSE(find_value(length, "MORE"));
  EXPECT_FALSE(find_value(*find_setting("line spacing"), "7 LPI"));
}

TEST(Names, UnknownNamesGetTheNearestOnes) {
  EXPECT_EQ(no_such_setting("line_spacng"), "no setting is named 'line_spacng'; did you mean line_spacing?");
  // Too far away by edit distance; it is suggested because the name contains it.
  EXPECT_NE(no_such_setting("spacing").find("line_spacing"), std::string::npos);
  EXPECT_EQ(no_such_value(*find_setting("line_spacing"), "7 LPI"),
            "LINE SPACING has no value '7 LPI'; one of: 1 LPI, 2 LPI, 3 LPI, 4 LPI, 6 LPI, 8 LPI");
}

// Every value of every setting: stored as the menus store it, read back,
// and a record the checker takes.
TEST(Names, EveryValueStoresAndReadsBack) {
  for (const NamedSetting& s : named_settings())
    for (const Value& v : legal_values(s)) {
      // Starts from the defaults for each value, so that at most one setting can differ
      // afterwards.
      SettingsRecord r = DEFAULT_SETTINGS;
      put_value(s, v, r);
      const Value back = value_in(s, r);
      EXPECT_TRUE(same_value(back, v)) << s.name << " = " << v.label;
      EXPECT_EQ(back.label, v.label);
      // An empty result means that the checker has no complaint.
      EXPECT_EQ(check_image(r.bytes), "") << s.name << " = " << v.label;
      const std::vector<Difference> d = changed_from_defaults(r);
      // Storing a setting's default value changes nothing, so no difference may be listed.
      const bool is_default = same_value(v, value_in(s, DEFAULT_SETTINGS));
      ASSERT_EQ(d.size(), is_default ? 0U : 1U) << s.name << " = " << v.label;
      if (!is_default) {
        EXPECT_EQ(d[0].setting, &s);
      }
    }
}

TEST(Names, AChainValueMarksThePagesBeforeItAndKeepsTheOnesAfter) {
  SettingsRecord r = DEFAULT_SETTINGS;
  // Set beforehand so that a put_value that touched the pages after the chosen one would show.
  r[font_page3] = 6;
  const NamedSetting& font = *find_setting("font");
  put_value(font, *find_value(font, "CINEMA"), r);
  EXPECT_EQ(r[font_page1], MORE_ROW);
  EXPECT_EQ(r[font_page2], 4);
  EXPECT_EQ(r[font_page3], 6);
  // COURIER is on the first page, so its code replaces MORE there, and value_in stops at that page
  // whatever the later ones hold.
  put_value(font, *find_value(font, "COURIER"), r);
  EXPECT_EQ(r[font_page1], 6);
  EXPECT_EQ(value_in(font, r).label, "COURIER");
}

}  // namespace
}  // namespace vsw::record

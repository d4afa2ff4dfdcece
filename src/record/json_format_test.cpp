/*
 * Checks both directions of the settings' JSON: which fields an entry is written with, and that an
 * entry with fewer fields still reads back onto the defaults.
 */
#include "record/json_format.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "record/names.h"

namespace vsw::record {
namespace {

TEST(JsonFormat, TheFieldsWrtsetReports) {
  SettingsRecord r = DEFAULT_SETTINGS;
  put_value(*find_setting("font"), *find_value(*find_setting("font"), "CINEMA"), r);
  const nlohmann::json doc = nlohmann::json::parse(write_json(r, "TEMP.FIL", false));
  EXPECT_EQ(doc["file"], "TEMP.FIL");
  ASSERT_EQ(doc["settings"].size(), named_settings().size());
  // The font's place in menu order; a setting added before it would move this index.
  const nlohmann::json& font = doc["settings"][6];
  EXPECT_EQ(font, nlohmann::json::parse(R"({"category": "FONT", "setting": "LQ/SLQ FONT", "field": "font",
                                            "bytes": [6, 7, 8], "page": 2, "code": 4, "value": "CINEMA"})"));
  EXPECT_FALSE(doc["settings"][0].contains("page"));
  const nlohmann::json changed = nlohmann::json::parse(write_json(r, "x", true));
  ASSERT_EQ(changed["settings"].size(), 1U);
  EXPECT_EQ(changed["settings"][0]["field"], "font");
}

TEST(JsonFormat, ReadsWhatItWritesWithFewerFieldsToo) {
  // Not started from the defaults, so the comparison below also shows that read_json fills in the
  // settings the text doesn't list.
  SettingsRecord r{};
  ASSERT_EQ(read_json(R"({"settings": [{"setting": "LINE SPACING", "value": "8 lpi"}]})", r).message, "");
  SettingsRecord want = DEFAULT_SETTINGS;
  want[line_spacing] = 12;
  EXPECT_EQ(r, want);
}

}  // namespace
}  // namespace vsw::record

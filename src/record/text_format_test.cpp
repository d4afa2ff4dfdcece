#include "record/text_format.h"

#include <gtest/gtest.h>

#include "record/json_format.h"
#include "record/names.h"
#include "record/settings_file.h"

namespace vsw::record {
namespace {

// A record unlike the defaults, to see that a failed read leaves it alone.
SettingsRecord sentinel() {
  SettingsRecord r = DEFAULT_SETTINGS;
  r[emulation] = 4;
  r[line_spacing] = 2;
  return r;
}

// Every legal value of every setting, through each form that import reads.
TEST(RoundTrip, EveryValueThroughTextJsonAndChangedText) {
  for (const NamedSetting& s : named_settings())
    for (const Value& v : legal_values(s)) {
      SettingsRecord r = DEFAULT_SETTINGS;
      put_value(s, v, r);
      SCOPED_TRACE(std::string(s.name) + " = " + std::string(v.label));
      const std::string forms[] = {write_text(r, false), write_text(r, true),
                                   write_json(r, "TEMP.FIL", false), write_json(r, "TEMP.FIL", true)};
      for (const std::string& form : forms) {
        SettingsRecord back = sentinel();
        const ReadProblem p = read_settings(form, back);
        ASSERT_EQ(p.message, "") << form;
        EXPECT_EQ(back, r) << form;
      }
    }
}

TEST(Text, ExportExplainsItselfAndChangedKeepsOnlyChanges) {
  SettingsRecord r = DEFAULT_SETTINGS;
  put_value(*find_setting("line_spacing"), *find_value(*find_setting("line_spacing"), "8 LPI"), r);
  const std::string all = write_text(r, false);
  EXPECT_TRUE(all.starts_with("vswsetup settings 1\n"));
  EXPECT_NE(
      all.find("# LINE SPACING (PAPER menu). One of: 1 LPI, 2 LPI, 3 LPI, 4 LPI, 6 LPI, 8 LPI. Default: "
               "6 LPI.\nline_spacing = 8 LPI\n"),
      std::string::npos)
      << all;
  EXPECT_NE(all.find("\nemulation = STD/EPSON\n"), std::string::npos);
  const std::string changed = write_text(r, true);
  EXPECT_NE(changed.find("\nline_spacing = 8 LPI\n"), std::string::npos);
  EXPECT_EQ(changed.find("emulation ="), std::string::npos) << changed;
  EXPECT_EQ(write_text(DEFAULT_SETTINGS, true).find("\n\n"), std::string::npos);
}

TEST(Text, ReadsLabelsCrLfByteOrderMarkCommentsAndBlanks) {
  const std::string text =
      "\xEF\xBB\xBFvswsetup settings 1\r\n"
      "# a comment\r\n"
      "\r\n"
      "   LINE SPACING   =  8 lpi  \r\n"
      "\tcode-page=#850\r\n"
      "font = slq tms-romn\r\n"
      "page_length = 11\r\n";
  SettingsRecord r{};
  ASSERT_EQ(read_text(text, r).message, "");
  SettingsRecord want = DEFAULT_SETTINGS;
  want[line_spacing] = 12;
  want[code_page] = 4;
  want[font_page1] = MORE_ROW;
  want[font_page2] = MORE_ROW;
  want[font_page3] = 8;
  want[page_length_page1] = 8;
  EXPECT_EQ(r, want);
}

struct Bad {
  const char* what;
  std::string input;
  size_t line;
  std::string message;  // what the message starts with
};

// Each bad input: its line, its message, and the record left as it was.
TEST(BadInput, TextAndJsonAreRefusedWithAReasonAndNothingChanged) {
  const std::string head = "vswsetup settings 1\n";
  const std::string json_head = R"({"file": "x", "settings": [)";
  const Bad cases[] = {
      {"unknown name", head + "# c\nline_spacng = 8 LPI\n", 3,
       "no setting is named 'line_spacng'; did you mean line_spacing?"},
      {"unknown value", head + "\n\n\n\n\nLINE SPACING = 7 LPI\n", 7,
       "LINE SPACING has no value '7 LPI'; one of: 1 LPI, 2 LPI, 3 LPI, 4 LPI, 6 LPI, 8 LPI"},
      {"a name twice", head + "line_spacing = 8 LPI\nLINE SPACING = 6 LPI\n", 3,
       "LINE SPACING is given twice, here and on line 2"},
      {"a line without =", head + "line_spacing 8 LPI\n", 2,
       "'line_spacing 8 LPI' is not of the form 'name = value'"},
      {"a wrong format line", "vswsetup settings 2\nemulation = IBM\n", 1,
       "the text is of format version '2'"},
      {"no format line", "emulation = IBM\n", 1,
       "the first line is 'emulation = IBM', not 'vswsetup settings 1'"},
      {"an empty file", "", 0, "is empty, not a settings text"},
      {"blanks only", "\xEF\xBB\xBF \r\n\n", 0, "is empty, not a settings text"},
      {"a huge line", head + "emulation = " + std::string(5000, 'I') + "\n", 2,
       "the line is longer than 1024 bytes"},
      {"a huge text", head + std::string(MAX_TEXT_SIZE, '\n'), 0, "is longer than 1048576 bytes"},
      {"bytes that are not UTF-8", head + "emulation = IBM\xff\n", 2, "the line is not UTF-8 text"},
      {"a NUL byte", head + std::string("emulation = IBM\0\n", 17), 2, "the line is not UTF-8 text"},
      {"truncated JSON", json_head + R"({"field": "emulation", "value": "IBM"})", 0,
       "is not valid JSON: parse error at line 1, column 66"},
      {"JSON with an extra field", json_head + R"({"field": "emulation", "value": "IBM", "colour": 1}]})", 0,
       "settings[0]: has an unknown field 'colour'"},
      {"JSON with an extra top field", R"({"settings": [], "version": 1})", 0,
       "has an unknown field 'version'"},
      {"JSON with a key twice",
       json_head + R"({"field": "emulation", "value": "IBM", "value": "STD/EPSON"}]})", 0,
       "has the field 'value' twice in one object"},
      {"JSON unknown name", json_head + R"({"field": "colour", "value": "IBM"}]})", 0,
       "settings[0]: no setting is named 'colour'"},
      {"JSON unknown value", json_head + R"({"field": "line_spacing", "value": "7 LPI"}]})", 0,
       "settings[0] (LINE SPACING): LINE SPACING has no value '7 LPI'; one of: 1 LPI"},
      {"JSON a name twice",
       json_head +
           R"({"field": "line_spacing", "value": "8 LPI"}, {"setting": "LINE SPACING", "value": "8 LPI"}]})",
       0, "settings[1] (LINE SPACING): LINE SPACING is given twice, here and in settings[0]"},
      {"JSON code disagrees", json_head + R"({"field": "line_spacing", "code": 2, "value": "8 LPI"}]})", 0,
       "settings[0] (LINE SPACING): 'code' is 2, but 8 LPI is code 12"},
      {"JSON page disagrees", json_head + R"({"field": "font", "page": 1, "value": "CINEMA"}]})", 0,
       "settings[0] (LQ/SLQ FONT): 'page' is 1, but CINEMA is on page 2"},
      {"JSON not UTF-8", json_head + "{\"field\": \"emulation\", \"value\": \"IBM\xff\"}]}", 0,
       "is not valid JSON"},
      {"JSON not an object", "[1, 2]", 0, "is JSON, but not an object"},
      {"JSON without settings", "{\"file\": \"x\"}", 0, "has no \"settings\" array"},
  };
  for (const Bad& c : cases) {
    SettingsRecord r = sentinel();
    const ReadProblem p = read_settings(c.input, r);
    EXPECT_EQ(p.line, c.line) << c.what;
    EXPECT_TRUE(p.message.starts_with(c.message)) << c.what << ": " << p.message;
    EXPECT_EQ(p.message.find('\n'), std::string::npos) << c.what;
    EXPECT_EQ(r, sentinel()) << c.what;
  }
}

TEST(SettingsFile, TellsTextFromRecord) {
  EXPECT_TRUE(is_settings_text("vswsetup settings 1\n"));
  EXPECT_TRUE(is_settings_text("\xEF\xBB\xBF\n {\"settings\": []}"));
  EXPECT_FALSE(is_settings_text(std::string(DEFAULT_SETTINGS.bytes.begin(), DEFAULT_SETTINGS.bytes.end())));
  EXPECT_EQ(located({7, "why"}), "line 7: why");
  EXPECT_EQ(located({0, "why"}), "why");
}

}  // namespace
}  // namespace vsw::record

#include "record/text_format.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "record/bad_inputs_test.h"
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
  // The header lists all that matching ignores, as the help and the manual do.
  EXPECT_NE(all.find("# blanks, dots, hyphens, underscores and inch marks.\n"), std::string::npos) << all;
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

// Each bad input: its line, its message, and the record left as it was.
TEST(BadInput, TextAndJsonAreRefusedWithAReasonAndNothingChanged) {
  for (const fixtures::BadInput& c : fixtures::bad_inputs()) {
    SettingsRecord r = sentinel();
    const ReadProblem p = read_settings(c.input, r);
    EXPECT_EQ(p.line, c.line) << c.what;
    EXPECT_TRUE(p.message.starts_with(c.message)) << c.what << ": " << p.message;
    // Plain text: every piece of the input it echoes shown as visible shows it.
    EXPECT_TRUE(std::all_of(p.message.begin(), p.message.end(), [](char b) { return b >= 0x20 && b < 0x7f; }))
        << c.what << ": " << p.message;
    EXPECT_EQ(r, sentinel()) << c.what;
  }
}

TEST(SettingsFile, TellsTextFromRecord) {
  EXPECT_TRUE(is_settings_text("vswsetup settings 1\n"));
  EXPECT_TRUE(is_settings_text("\xEF\xBB\xBF\n {\"settings\": []}"));
  EXPECT_FALSE(is_settings_text(std::string(DEFAULT_SETTINGS.bytes.begin(), DEFAULT_SETTINGS.bytes.end())));
  // One form for every program: FILE:LINE: as compilers and vswctl import say it.
  EXPECT_EQ(located("office.txt", {7, "why"}), "office.txt:7: why");
  EXPECT_EQ(located("a\x9b"
                    "b",
                    {0, "why"}),
            "a\\x9bb: why");
}

}  // namespace
}  // namespace vsw::record

/*
 * Checks the section generated from the real menu tables, and that comparing and replacing agree
 * with each other on a small page built around it.
 */
#include "man/settings_section.h"

#include <gtest/gtest.h>

#include <string>

namespace vsw::man {
namespace {

// The section sits between other page text, so a test also notices when something outside the
// markers changes.
std::string page_with(const std::string& section) {
  return ".TH X 1\n.SH KEYS\nkeys\n" + std::string(BEGIN_MARK) + "\n" + section + std::string(END_MARK) +
         "\n.SH FILES\n";
}

TEST(ManSettings, TheSectionNamesEverySettingItsDefaultAndItsValues) {
  const std::string s = settings_section();
  // The added newline makes each text reach the end of its line; the expected 11\(dq shows a
  // double quote escaped.
  for (const char* line : {".SS \"COMMAND\"", ".B \"LQ/SLQ FONT\"", ".BR \"TMS-ROMN\" .", ".B \"OPTIMO\"",
                           ".B \"MORE SETS\"", ".BR \"11\\(dq\" .", ".B \"TOP MGN. TRC\"", ".SS \"EXIT\""})
    EXPECT_NE(s.find(std::string(line) + "\n"), std::string::npos) << line;
  // A value menu shared by several settings is listed once.
  EXPECT_NE(s.find("Its values are those of\n.BR \"QUIET MODE\" .\n"), std::string::npos);
}

TEST(ManSettings, DriftIsFoundAndTheLineNamed) {
  const std::string section = settings_section();
  EXPECT_FALSE(section_drift(page_with(section), section).has_value());

  std::string changed = section;
  changed.replace(changed.find("Default:"), 8, "Standard:");
  const auto drift = section_drift(page_with(changed), section);
  ASSERT_TRUE(drift.has_value());
  EXPECT_NE(drift->find("Standard:"), std::string::npos) << *drift;

  // Half a section may end in the middle of a line; the end marker is still found there because
  // the search is not tied to line starts.
  const auto shorter = section_drift(page_with(section.substr(0, section.size() / 2)), section);
  ASSERT_TRUE(shorter.has_value());
  const auto unmarked = section_drift(".TH X 1\n" + section, section);
  ASSERT_TRUE(unmarked.has_value());
  EXPECT_NE(unmarked->find("marker"), std::string::npos);
}

TEST(ManSettings, WritingReplacesOnlyWhatStandsBetweenTheMarkers) {
  const std::string section = settings_section();
  const std::string written = with_section(page_with("old text\n"), section);
  EXPECT_EQ(written, page_with(section));
  EXPECT_FALSE(section_drift(written, section).has_value());
}

}  // namespace
}  // namespace vsw::man

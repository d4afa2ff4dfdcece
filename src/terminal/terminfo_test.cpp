// Colour choice from made-up terminal entries, and the locale's character
// set from the variables' names.
#include "terminal/terminfo.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/terminal_check.h"

namespace vsw {
namespace {

// Strings as terminal entries have them.
constexpr const char* ANSI_FG = "\x1b[3%p1%dm";
constexpr const char* ANSI_BG = "\x1b[4%p1%dm";
constexpr const char* XTERM_FG = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
constexpr const char* XTERM_BG = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";

struct ColourCase {
  const char* name;
  ColourEntry entry;
  bool allowed;
  ColourMode mode;
  // What ANSI red (1), ANSI blue (4) and bright red (9) come out as; "" not asked.
  std::string red_fg, blue_bg, bright_red_fg;
};

void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class ColourChoiceTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourChoiceTest, ModeAndStringsFollowTheEntry) {
  const ColourCase& c = GetParam();
  const ColourChoice choice = choose_colours(c.entry, c.allowed);
  EXPECT_EQ(choice.mode, c.mode);
  if (!c.red_fg.empty()) {
    ASSERT_TRUE(choice.foreground);
    EXPECT_EQ(choice.foreground(1), c.red_fg);
  }
  if (!c.blue_bg.empty()) {
    ASSERT_TRUE(choice.background);
    EXPECT_EQ(choice.background(4), c.blue_bg);
  }
  if (!c.bright_red_fg.empty()) {
    EXPECT_EQ(choice.foreground(9), c.bright_red_fg);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ColourChoiceTest,
    ::testing::Values(
        ColourCase{"EightColours",
                   {ANSI_FG, ANSI_BG, "", "", 8, 64},
                   true,
                   ColourMode::eight,
                   "\x1b[31m",
                   "\x1b[44m",
                   ""},
        ColourCase{"SixteenColours",
                   {XTERM_FG, XTERM_BG, "", "", 16, 256},
                   true,
                   ColourMode::sixteen,
                   "\x1b[31m",
                   "\x1b[44m",
                   "\x1b[91m"},
        ColourCase{"TwoHundredFiftySixColours",
                   {XTERM_FG, XTERM_BG, "", "", 256, 65536},
                   true,
                   ColourMode::sixteen,
                   "\x1b[31m",
                   "\x1b[44m",
                   "\x1b[91m"},
        // setf counts as the PC does: its 4 is red, its 1 blue.
        ColourCase{"PcNumberedOnly",
                   {"", "", ANSI_FG, ANSI_BG, 8, 64},
                   true,
                   ColourMode::eight,
                   "\x1b[34m",
                   "\x1b[41m",
                   ""},
        // Both kinds: the ANSI-numbered strings win.
        ColourCase{"BothKinds",
                   {ANSI_FG, ANSI_BG, "\x1b[9%p1%dm", "\x1b[8%p1%dm", 8, 64},
                   true,
                   ColourMode::eight,
                   "\x1b[31m",
                   "\x1b[44m",
                   ""},
        ColourCase{"SixteenColoursTooFewPairs",
                   {XTERM_FG, XTERM_BG, "", "", 16, 64},
                   true,
                   ColourMode::eight,
                   "",
                   "",
                   ""},
        ColourCase{"NoColourStrings", {"", "", "", "", 8, 64}, true, ColourMode::none, "", "", ""},
        ColourCase{"ForegroundOnly", {ANSI_FG, "", "", "", 8, 64}, true, ColourMode::none, "", "", ""},
        ColourCase{"NoColourNumbers", {ANSI_FG, ANSI_BG, "", "", -1, -1}, true, ColourMode::none, "", "", ""},
        ColourCase{
            "NoColorSet", {XTERM_FG, XTERM_BG, "", "", 256, 65536}, false, ColourMode::none, "", "", ""}));

TEST(LocaleIsUtf8, FirstSetVariableDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {"C.UTF-8", nullptr, nullptr, true},
      {nullptr, "en_US.utf8", nullptr, true},
      {nullptr, nullptr, "de_DE.UTF-8@euro", true},
      {"", "", "C.UTF-8", true},                   // empty counts as not set
      {"C", "en_US.UTF-8", "en_US.UTF-8", false},  // LC_ALL wins
      {nullptr, "POSIX", "C.UTF-8", false},        // then LC_CTYPE
      {nullptr, nullptr, "en_US.ISO-8859-1", false},
      {nullptr, nullptr, "en_US", false},
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(locale_is_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
}

}  // namespace
}  // namespace vsw

// Colour choice and parameter checks from made-up terminal entries, what a
// failed load says, the key strings read from real entries, and the locale's
// character set from the variables' names.
#include "terminal/terminfo.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/keys.h"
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

// Strings that must take numbers, as entries have them or made up to harm.
TEST(TakesOnlyNumbers, RefusesStringParametersAndParametersNotGiven) {
  const struct {
    const char* capability;
    int numbers;
    bool fine;
  } cases[] = {
      {"\x1b[%i%p1%d;%p2%dH", 2, true},     // xterm's cup
      {XTERM_FG, 1, true},                  // conditions and arithmetic
      {"\x1b[%p1%dC", 1, true},             // cuf
      {"%p1%c\x1b[%p2%{1}%-%db", 2, true},  // rep
      {"100%%", 0, true},                   // a percent sign
      {"", 2, true},
      {"\x1b[%i%p1%s;%p2%dH", 2, false},  // a string where a number stands
      {"\x1b[%p1%l%dC", 1, false},        // the length of a string
      {"\x1b[%p3%dC", 2, false},          // a parameter past those given
      {"\x1b[%p2%dC", 1, false},
      {"\x1b[%p", 1, false},  // cut after %p
  };
  for (const auto& c : cases)
    EXPECT_EQ(takes_only_numbers(c.capability, c.numbers), c.fine) << testing::PrintToString(c.capability);
}

// The keys' strings as the system's database has them, each with its key,
// and the mouse's where the entry has one.
TEST(TerminfoRead, KeyStringsOfTheEntry) {
  struct Want {
    const char* type;
    std::string mouse;
    std::vector<EntryKeys::Key> keys;  // among those read
  };
  const Want wants[] = {
      {"cons25",
       "",
       {{"\x1B[M", SCAN_F1}, {"\x1B[X", SCAN_F12}, {"\x1B[G", SCAN_PAGE_DOWN}, {"\x1B[L", SCAN_INSERT}}},
      {"xterm",
       "\x1B[<",
       {{"\x1BOA", SCAN_UP}, {"\x1BOH", SCAN_HOME}, {"\x1B[21~", SCAN_F10}, {"\x1B[23~", SCAN_F11}}},
  };
  for (const Want& want : wants) {
    ASSERT_EQ(terminfo::load(want.type), "");
    const EntryKeys read = terminfo::read(false, true).keys;
    terminfo::unload();
    EXPECT_EQ(read.mouse, want.mouse) << want.type;
    for (const EntryKeys::Key& key : want.keys)
      EXPECT_TRUE(std::ranges::any_of(
          read.keys,
          [&](const EntryKeys::Key& got) { return got.bytes == key.bytes && got.scan == key.scan; }))
          << want.type << " key " << int{key.scan};
  }
}

// A load that fails says what failed, not what the library guesses.
TEST(TerminfoLoad, SaysWhatReallyFailed) {
  EXPECT_EQ(terminfo::load(std::string(100000, 'x').c_str()),
            "the terminal type is 100000 bytes long, longer than any in the terminal database");
  // No file can be opened: in a child, whose limit is the files it has open.
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Every descriptor below the limit stays open, the pipe's read end too.
    const rlimit none{static_cast<rlim_t>(report[1] + 1), static_cast<rlim_t>(report[1] + 1)};
    for (int fd = report[1] + 1; fd < 1024; ++fd) close(fd);
    setrlimit(RLIMIT_NOFILE, &none);
    const std::string said = terminfo::load("xterm");
    [[maybe_unused]] const ssize_t n = write(report[1], said.data(), said.size());
    _exit(0);
  }
  close(report[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<size_t>(n));
  close(report[0]);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(said, "the terminal database cannot be read: Too many open files");
}

}  // namespace
}  // namespace vsw

// The Windows build under wine, on the same pseudo-terminal and emulator as
// the POSIX build: wine's console turns the key sequences into key events and
// the console cells into terminal output, so the screen is compared with the
// in-memory console cell for cell and colour for colour.
//
// What wine cannot show, and these tests therefore leave out:
// - a new window size: wine reads the terminal's size once, at its start, and
//   passes no later resize of the pty on as a buffer-size event;
// - Ctrl+C, Ctrl+Z and Ctrl+\ as keys: wine leaves the terminal's signal
//   keys on, so the terminal turns them into SIGINT (which wine passes on as
//   a Ctrl+C event), SIGTSTP and SIGQUIT (which ends wine itself) before the
//   program's raw input could see them;
// - the user's screen coming back whole: when the program hands its screen
//   buffer back, wine repaints only the cells of the user's buffer that hold
//   text, so the menus show through the sibling's output and the shell's screen.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "driver/setup.h"
#include "e2e/e2e_support.h"
#include "settings/settings_record.h"

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path WINDOWS_PROGRAMS = WINDOWS_BIN;

// The first start in a prefix sets the prefix up, which takes wine a while.
constexpr std::chrono::seconds WINE_START = 90s;

// The text of terminal output with its control sequences as blanks, runs
// of blanks as one: wine moves the cursor over a blank rather than write it.
std::string words_of(const std::string& output) {
  std::string out;
  for (size_t i = 0; i < output.size(); ++i) {
    char c = output[i];
    if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
      i += 2;
      while (i < output.size() && (output[i] < 0x40 || output[i] > 0x7E)) ++i;
      c = ' ';
    } else if (c == '\r' || c == '\n') {
      c = ' ';
    }
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  }
  return out;
}

// `program` (vswsetup.exe of the Windows build, or a copy of it) under wine.
pty::Launch wine_launch(const Session& s, const fs::path& program) {
  pty::Launch launch = s.launch("/usr/bin:/bin");
  launch.argv = {"wine", program.string()};
  launch.env.emplace_back("WINEDEBUG", "-all");
  return launch;
}

// Starts the program under wine and waits for its start-up screen.
::testing::AssertionResult start_under_wine(Session& s, const fs::path& program) {
  s.term().start(wine_launch(s, program));
  const pty::WaitResult up =
      s.term().wait_until([](const pty::PtyTerminal& t) { return row_containing(t, "MAIN MENU") != 0; },
                          WINE_START, "the start-up screen");
  if (!up) return ::testing::AssertionFailure() << up.report;
  // wine's console turns the terminal's echo off on a schedule of its own,
  // at times after the first frame: a key sent before would be echoed, not read.
  const pty::WaitResult raw = s.term().wait_until(
      [](const pty::PtyTerminal& t) { return (t.current_modes().c_lflag & (ECHO | ICANON)) == 0; }, WAIT,
      "wine to take the terminal's input raw");
  if (!raw) return ::testing::AssertionFailure() << raw.report;
  return s.shows_model();
}

::testing::AssertionResult start_under_wine(Session& s) {
  return start_under_wine(s, WINDOWS_PROGRAMS / "vswsetup.exe");
}

TEST(WineStartUp, ShowsTheConsolesScreenCellForCellInItsColours) {
  Session s;
  ASSERT_TRUE(start_under_wine(s));
  // The title in white on blue, the main menu's heading in red on light grey.
  const int title = row_containing(s.term(), "VSW Set-Up Utility");
  ASSERT_NE(title, 0) << s.term().dump();
  const pty::ScreenCell title_cell = s.term().cell(10, title);
  EXPECT_EQ(title_cell.fg, WHITE);
  EXPECT_EQ(title_cell.bg, BLUE);
  const int heading = row_containing(s.term(), "MAIN MENU");
  const pty::ScreenCell heading_cell = s.term().cell(7, heading);
  EXPECT_EQ(heading_cell.ch, U'M') << s.term().dump();
  EXPECT_EQ(heading_cell.fg, RED);
  EXPECT_EQ(heading_cell.bg, LIGHT_GREY);
}

TEST(WineStartUp, WithoutAConsoleSaysSoAndEndsWithStatusOne) {
  const std::string command =
      "WINEDEBUG=-all wine '" + (WINDOWS_PROGRAMS / "vswsetup.exe").string() + "' </dev/null 2>&1";
  FILE* run = popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string out;
  char buffer[256];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, run)) > 0;) out.append(buffer, n);
  const int status = pclose(run);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  EXPECT_NE(out.find("vswsetup: needs a console: standard input and output must be a console window"),
            std::string::npos)
      << out;
}

// The command line reads as on POSIX: the same parser on mingw-w64's getopt_long.
TEST(WineCommandLine, ReadsAsThePosixBuildDoes) {
  struct Case {
    const char* program;
    const char* args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"vswsetup.exe", "--bogus x y --help", 0, "Usage: vswsetup [--no-mouse] [FILE]"},
      {"vswsetup.exe", "--vers", 0, "License: MIT"},
      {"vswsetup.exe", "--colour", 2,
       "vswsetup: unknown option '--colour'\nTry 'vswsetup --help' for more information.\n"},
      {"vswsetup.exe", "--no-mouse=yes", 2, "vswsetup: option '--no-mouse' takes no argument"},
      {"vswsetup.exe", "A.FIL B.FIL", 2, "vswsetup: one FILE at most; 'B.FIL' is one too many"},
      {"vswsetup.exe", "''", 2, "vswsetup: the FILE name is empty"},
      {"WRTSET.EXE", "--js --version", 0, "WRTSET.EXE (vswsetup) "},
      {"WRTSET.EXE", "-- -h", 1, "WRTSET.EXE: -h: cannot be read: "},
      {"WRTSET.EXE", "''", 2, "WRTSET.EXE: the FILE name is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    const std::string command = "WINEDEBUG=-all wine '" + (WINDOWS_PROGRAMS / c.program).string() + "' " +
                                c.args + " </dev/null 2>&1";
    FILE* run = popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string out;
    char buffer[256];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, run)) > 0;) out.append(buffer, n);
    const int status = pclose(run);
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
  }
}

// Each step is one key, then the whole screen must match the console's.
TEST(WineKeys, ArrowsAndEnterDoWhatTheyDoOnTheConsole) {
  Session s;
  ASSERT_TRUE(start_under_wine(s));
  const Keys steps = {DOWN, DOWN, UP, UP, UP, DOWN, ENTER, RIGHT, DOWN, DOWN, UP, LEFT, LEFT};
  for (const Key& key : steps) {
    s.press(key);
    ASSERT_TRUE(s.shows_model()) << "after " << names(s.keys());
  }
}

// Raw input: neither Ctrl+C nor Ctrl+Z ends or stops the program. wine
// leaves the terminal's signal keys on and takes both as signals: Ctrl+C
// becomes a Ctrl+C event, which the control handler ignores, and Ctrl+Z
// reaches the program as nothing at all.
TEST(WineKeys, CtrlCAndCtrlZEndNothing) {
  constexpr Key CTRL_Z{"Ctrl+Z", Key::Kind::character, U'z', true};
  Session s;
  ASSERT_TRUE(start_under_wine(s));
  s.press_unseen(CTRL_C);
  s.press_unseen(CTRL_Z);
  s.press(DOWN);
  ASSERT_TRUE(s.shows_model());
  EXPECT_TRUE(s.term().running()) << s.term().exit_status().describe();
}

TEST(WineSave, AValueCommittedWithLeftIsSavedAndTheSiblingReadsIt) {
  Session s;
  ASSERT_TRUE(start_under_wine(s));
  // FONT, its first setting's value menu, the next value committed with
  // Left, back to the main menu, down to SAVE.
  s.press(Keys{DOWN, ENTER, RIGHT, DOWN, LEFT, LEFT} + DOWN * 5);
  ASSERT_TRUE(s.shows_model());
  s.term().mark();
  s.press(ENTER);
  // WRTSET.EXE beside vswsetup.exe, found through cmd.exe, reads the record
  // in binary mode and names it last.
  const pty::WaitResult report = s.term().wait_until(
      [](const pty::PtyTerminal& t) {
        return words_of(t.output_since_mark()).find("Settings read from TEMP.FIL.") != std::string::npos;
      },
      WAIT, "the sibling's report");
  ASSERT_TRUE(report) << report.report << "\nOutput: " << s.term().output_since_mark();
  ASSERT_TRUE(s.shows_model());
  std::string want = DEFAULT_FILE_IMAGE;
  want[zero_style] = 4;
  EXPECT_EQ(hex_of(file_content(s.work() / HANDOFF_FILE)), hex_of(want));
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model()) << "the menu takes keys again";
}

TEST(WineSave, ASiblingCmdCannotFindIsReportedWithItsStatus) {
  Session s;
  // A copy of the program alone: no WRTSET.EXE beside it.
  const fs::path alone = s.bin() / "vswsetup.exe";
  fs::copy_file(WINDOWS_PROGRAMS / "vswsetup.exe", alone);
  ASSERT_TRUE(start_under_wine(s, alone));
  s.press(TO_SAVE + ENTER);
  ASSERT_TRUE(s.shows_text("WRTSET.EXE ended with status 9009. Press any key to return."));
  EXPECT_EQ(hex_of(file_content(s.work() / HANDOFF_FILE)), hex_of(DEFAULT_FILE_IMAGE));
  s.press_unseen(character('x'));
  EXPECT_TRUE(s.shows_model()) << "the menus drawn anew";
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model());
}

TEST(WineExit, EscapeKeepsTheProgramAndEnterEndsItWithStatusZero) {
  Session s;
  ASSERT_TRUE(start_under_wine(s));
  s.press(Keys{UP, ENTER});
  ASSERT_TRUE(s.shows_model()) << "the exit dialog";
  s.press(ESCAPE);
  ASSERT_TRUE(s.shows_model()) << "the dialog gone, EXIT highlighted";
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model()) << "the exit dialog again";
  s.press(ENTER);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(s.term().cursor_visible()) << s.term().dump();
}

TEST(WineStartUp, AWindowTooSmallGetsTheNoticeAndNoMenus) {
  Session s;
  s.term().resize(60, 20);
  s.term().start(wine_launch(s, WINDOWS_PROGRAMS / "vswsetup.exe"));
  const pty::WaitResult notice = s.term().wait_until(
      [](const pty::PtyTerminal& t) {
        return row_containing(t, "Enlarge the window to 80x25 (now 60x20)") != 0;
      },
      WINE_START, "the notice");
  ASSERT_TRUE(notice) << notice.report;
  EXPECT_EQ(row_containing(s.term(), "MAIN MENU"), 0) << s.term().dump();
  EXPECT_FALSE(s.term().cursor_visible());
}

}  // namespace
}  // namespace vsw::e2e

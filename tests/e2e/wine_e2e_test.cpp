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
// - QuickEdit selection, which wine's console on a terminal does not have,
//   and clicks from a real mouse: the tests put the console's mouse events
//   in its input through a helper program instead;
// - cmd.exe skipping the current folder for NoDefaultCurrentDirectoryInExePath,
//   which wine's does not: the program's own look-up on PATH is what is shown;
// - a sibling that Ctrl+C ends: wine ends it with status 0, where Windows
//   gives 0xC000013A; a sibling that ends with that status stands in;
// - the user's screen coming back whole: when the program hands its screen
//   buffer back, wine repaints only the cells of the user's buffer that hold
//   text, so the menus show through the sibling's output and the shell's screen.
#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/setup.h"
#include "e2e/e2e_support.h"
#include "menus/catalog.h"
#include "menus/menus.h"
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

// The tests' own Windows program: siblings, endings, mouse events.
const fs::path HELPER = WINDOWS_PROGRAMS / "wine_helper.exe";

// Starts the program under wine and waits for its start-up screen.
::testing::AssertionResult start_under_wine(Session& s, const pty::Launch& launch) {
  s.term().start(launch);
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

// The same in a window of another size, the screen placed `left` columns
// and `top` rows in, `area` of it shown.
::testing::AssertionResult start_under_wine_at(Session& s, const pty::Launch& launch, int left, int top,
                                               Area area = EVERY_CELL) {
  s.term().start(launch);
  const pty::WaitResult up =
      s.term().wait_until([](const pty::PtyTerminal& t) { return row_containing(t, "MAIN MENU") != 0; },
                          WINE_START, "the start-up screen");
  if (!up) return ::testing::AssertionFailure() << up.report << s.term().dump();
  const pty::WaitResult raw = s.term().wait_until(
      [](const pty::PtyTerminal& t) { return (t.current_modes().c_lflag & (ECHO | ICANON)) == 0; }, WAIT,
      "wine to take the terminal's input raw");
  if (!raw) return ::testing::AssertionFailure() << raw.report;
  return s.shows_model_at(left, top, area);
}

::testing::AssertionResult start_under_wine(Session& s, const fs::path& program) {
  return start_under_wine(s, wine_launch(s, program));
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
  const auto [status, out] = run_shell_command(command);
  EXPECT_EQ(status, 1) << out;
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
      {"vswsetup.exe", "--bogus x y --help", 0, "Usage: vswsetup [--mouse | --no-mouse] [FILE]"},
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
    auto [status, out] = run_shell_command(command);
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    EXPECT_EQ(status, c.status) << out;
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
  ASSERT_TRUE(s.shows_text("WRTSET.EXE was not found on PATH (status 9009). Press any key to return."));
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

// Waits until the output since the mark holds `words`, and after them `later`.
::testing::AssertionResult output_holds(Session& s, const std::string& words, const std::string& later = {}) {
  const pty::WaitResult seen = s.term().wait_until(
      [&](const pty::PtyTerminal& t) {
        const std::string out = words_of(t.output_since_mark());
        const size_t at = out.find(words);
        return at != std::string::npos && out.find(later, at) != std::string::npos;
      },
      WAIT, "'" + words + "' in the output, then '" + later + "'");
  if (!seen)
    return ::testing::AssertionFailure() << seen.report << "\nOutput: " << s.term().output_since_mark();
  return ::testing::AssertionSuccess();
}

// Mouse events put into the console's input by the helper that started the
// program, as "x y buttons flags" lines; returns once the helper took them.
::testing::AssertionResult send_mouse(Session& s, const std::string& lines) {
  { std::ofstream(s.work() / "mouse.new") << lines; }
  fs::rename(s.work() / "mouse.new", s.work() / "mouse");
  const pty::WaitResult taken =
      s.term().wait_until([&](const pty::PtyTerminal&) { return !fs::exists(s.work() / "mouse"); }, WAIT,
                          "the helper to take them");
  if (!taken) return ::testing::AssertionFailure() << taken.report;
  return ::testing::AssertionSuccess();
}

// A press and release of the left button on the label of `menu`'s `row`.
std::string left_click(const Menu& menu, int16_t row) {
  const LabelCell at = label_cell(menu, row);
  const std::string cell = std::to_string(at.column - 1) + " " + std::to_string(at.row - 1);
  return cell + " 1 0\n" + cell + " 0 0\n";
}

// One wheel step over the middle of the screen: away from the user (up) or towards.
std::string wheel_step(bool up) { return std::string("39 11 ") + (up ? "00780000" : "ff880000") + " 4\n"; }

pty::Launch fed_launch(const Session& s, const std::vector<std::string>& arguments) {
  pty::Launch launch = wine_launch(s, HELPER);
  launch.argv.emplace_back("feed");
  launch.argv.push_back((WINDOWS_PROGRAMS / "vswsetup.exe").string());
  launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
  return launch;
}

// The window's size is the console's at the start: wine passes no later
// resize on. The rules are the POSIX build's, from the same code.
TEST(WineWindowSizes, TooSmallShowsTheNoticeAndEscapeEndsTheProgram) {
  for (const auto& [columns, rows] : {std::pair{60, 20}, std::pair{80, 22}, std::pair{30, 12}}) {
    SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
    Session s;
    s.term().resize(columns, rows);
    s.term().start(wine_launch(s, WINDOWS_PROGRAMS / "vswsetup.exe"));
    // In lines of the window's width, the last word on the last one.
    const std::string notice = "Enlarge the window to 80x23 (now " + std::to_string(columns) + "x" +
                               std::to_string(rows) + "). Esc quits.";
    const pty::WaitResult shown = s.term().wait_until(
        [&](const pty::PtyTerminal& t) {
          std::string text;
          for (int row = 1; row <= t.rows(); ++row) text += " " + t.row_text(row);
          return words_of(text).find(notice) != std::string::npos;
        },
        WINE_START, "the notice");
    ASSERT_TRUE(shown) << shown.report;
    EXPECT_EQ(row_containing(s.term(), "MAIN MENU"), 0) << s.term().dump();
    EXPECT_FALSE(s.term().cursor_visible());
    const pty::WaitResult raw = s.term().wait_until(
        [](const pty::PtyTerminal& t) { return (t.current_modes().c_lflag & (ECHO | ICANON)) == 0; }, WAIT,
        "wine to take the terminal's input raw");
    ASSERT_TRUE(raw) << raw.report;
    s.press_unseen(DOWN);
    s.press_unseen(ESCAPE);
    const pty::ExitStatus status = s.term().wait_exit(WAIT);
    ASSERT_TRUE(status.ended) << s.term().dump();
    EXPECT_EQ(status.code, 0) << status.describe();
    EXPECT_FALSE(fs::exists(s.work() / HANDOFF_FILE)) << "nothing is saved";
  }
}

// Waits until the console's cursor, as the helper that started the program
// reads it, is hidden and stands on the model's focus, on a screen placed
// `left` columns and `top` rows in.
::testing::AssertionResult cursor_on_focus(Session& s, int left = 0, int top = 0) {
  const ModelInFolder model(s.keys(), Fixture{}, DEFAULT_SETTINGS);
  const std::string want = std::to_string(model.console().focus_column() - 1 + left) + " " +
                           std::to_string(model.console().focus_row() - 1 + top) + " 0";
  std::string seen;
  const pty::WaitResult result = s.term().wait_until(
      [&](const pty::PtyTerminal&) {
        if (!fs::exists(s.work() / "cursor")) {
          if (!fs::exists(s.work() / "cursor-asked")) std::ofstream(s.work() / "cursor-asked") << "";
          return false;
        }
        std::getline(std::ifstream(s.work() / "cursor"), seen);
        fs::remove(s.work() / "cursor");
        return seen == want;
      },
      WAIT, "the console's cursor hidden on the focus, \"" + want + "\"");
  fs::remove(s.work() / "cursor-asked");
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.report << "\nlast seen: \"" << seen << "\"";
}

// A window one or two rows short shows the screen's top rows, and works.
TEST(WineWindowSizes, ShortWindowsShowTheTopRows) {
  for (const int rows : {24, 23}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    const Area top_rows{1, 1, SCREEN_COLUMNS, rows};
    Session s;
    s.term().resize(80, rows);
    ASSERT_TRUE(start_under_wine_at(s, fed_launch(s, {}), 0, 0, top_rows));
    s.press(Keys{DOWN, ENTER, DOWN, ENTER});  // a value menu of FONT
    ASSERT_TRUE(s.shows_model(top_rows));
    s.press(Keys{DOWN, LEFT, LEFT});
    ASSERT_TRUE(s.shows_model(top_rows));
    EXPECT_TRUE(cursor_on_focus(s));
  }
}

// A larger window shows the screen in its middle, and the hidden cursor
// stands on the highlighted label, for a screen reader to follow.
TEST(WineWindowSizes, ALargerWindowShowsTheScreenCentredTheCursorOnTheHighlight) {
  Session s;
  s.term().resize(120, 40);
  ASSERT_TRUE(start_under_wine_at(s, fed_launch(s, {}), 20, 7));
  EXPECT_TRUE(cursor_on_focus(s, 20, 7)) << "at the start";
  for (const Keys& keys : {Keys{DOWN, ENTER}, Keys{DOWN, ENTER}, Keys{DOWN, LEFT, LEFT, UP}, Keys{DOWN}}) {
    s.press(keys);
    ASSERT_TRUE(s.shows_model_at(20, 7)) << "after " << names(keys);
    EXPECT_TRUE(cursor_on_focus(s, 20, 7)) << "after " << names(keys);
  }
  // Every cell around the screen is a blank.
  std::vector<std::string> written;
  const pty::PtyTerminal& t = s.term();
  for (int row = 1; row <= t.rows(); ++row)
    for (int column = 1; column <= t.columns(); ++column) {
      const bool on_screen =
          row > 7 && row <= 7 + SCREEN_ROWS && column > 20 && column <= 20 + SCREEN_COLUMNS;
      if (!on_screen && t.cell(column, row).ch != U' ')
        written.push_back("column " + std::to_string(column) + ", row " + std::to_string(row));
    }
  EXPECT_TRUE(written.empty()) << written.size() << " cells around the screen are written, first "
                               << written.front() << "\n"
                               << s.term().dump();
}

// Ends the program through EXIT, which `to_exit` highlights; the helper that started it then says
// whether the console's input modes are as it found them, QuickEdit included.
::testing::AssertionResult exits_giving_modes_back(Session& s, const Keys& to_exit) {
  s.press(to_exit + ENTER);
  s.press_unseen(ENTER);
  const pty::WaitResult said = s.term().wait_until(
      [](const pty::PtyTerminal& t) {
        return row_containing(t, "ended with 0: input modes given back") != 0;
      },
      WAIT, "the helper's word on the input modes");
  if (!said) return ::testing::AssertionFailure() << said.report << s.term().dump();
  return ::testing::AssertionSuccess();
}

// Clicks and wheel steps as the console reports them act as the keys a
// user would press instead, through the click handling of the POSIX build.
TEST(WineMouse, ClicksAndTheWheelDoWhatTheirKeysDo) {
  Session s;
  ASSERT_TRUE(start_under_wine(s, fed_launch(s, {})));
  ASSERT_TRUE(send_mouse(s, left_click(MAIN_MENU, FONT_ROW)));
  s.add_to_model(DOWN + ENTER);
  ASSERT_TRUE(s.shows_model()) << "a click on FONT";
  ASSERT_TRUE(send_mouse(s, wheel_step(false) + wheel_step(false)));
  s.add_to_model(DOWN + DOWN);
  ASSERT_TRUE(s.shows_model()) << "two wheel steps down";
  ASSERT_TRUE(send_mouse(s, wheel_step(true)));
  s.add_to_model(UP);
  ASSERT_TRUE(s.shows_model()) << "a wheel step up";
  s.press(LEFT);
  ASSERT_TRUE(s.shows_model());
  {
    SCOPED_TRACE("the modes after a run with the mouse");
    Session again;
    ASSERT_TRUE(start_under_wine(again, fed_launch(again, {})));
    ASSERT_TRUE(send_mouse(again, left_click(MAIN_MENU, FONT_ROW)));
    again.add_to_model(DOWN + ENTER);
    ASSERT_TRUE(again.shows_model());
    again.press(LEFT);
    ASSERT_TRUE(again.shows_model());
    EXPECT_TRUE(exits_giving_modes_back(again, Keys{UP, UP}));
  }
  s.term().mark();
  ASSERT_TRUE(send_mouse(s, left_click(MAIN_MENU, SAVE_ROW)));
  EXPECT_TRUE(output_holds(s, "Settings read from TEMP.FIL.")) << "a click on SAVE runs the sibling";
}

// With --no-mouse the program asks for no mouse events: the click stays
// the console's (QuickEdit), and the keys after it act alone.
TEST(WineMouse, NoMouseLeavesClicksToTheConsole) {
  Session s;
  ASSERT_TRUE(start_under_wine(s, fed_launch(s, {"--no-mouse"})));
  ASSERT_TRUE(send_mouse(s, left_click(MAIN_MENU, FONT_ROW) + wheel_step(false)));
  s.press(DOWN);
  ASSERT_TRUE(s.shows_model());
  EXPECT_TRUE(exits_giving_modes_back(s, Keys{UP, UP}));
}

// Alt+x is Escape then x, as on a terminal: the exit dialog closes.
TEST(WineKeys, AltAndAKeyAreEscapeThenTheKey) {
  Session s;
  ASSERT_TRUE(start_under_wine(s));
  s.press(Keys{UP, ENTER});
  ASSERT_TRUE(s.shows_model()) << "the exit dialog";
  s.term().send_bytes("\x1bx");
  s.add_to_model(Keys{ESCAPE, character('x')});
  ASSERT_TRUE(s.shows_model()) << "the dialog closed";
  EXPECT_TRUE(s.term().running());
}

// A copy of the program with the helper beside it as its sibling.
fs::path with_helper_sibling(Session& s) {
  const fs::path program = s.bin() / "vswsetup.exe";
  fs::copy_file(WINDOWS_PROGRAMS / "vswsetup.exe", program);
  fs::copy_file(HELPER, s.bin() / "WRTSET.EXE");
  return program;
}

// The console comes back once every process of the sibling's job has
// ended: the child the sibling left running writes before the menus do.
TEST(WineSave, TheMenusComeBackOnlyOnceTheSiblingsChildHasEnded) {
  Session s;
  pty::Launch launch = wine_launch(s, with_helper_sibling(s));
  launch.env.emplace_back("VSW_HELPER_SIBLING", "leave-child");
  ASSERT_TRUE(start_under_wine(s, launch));
  s.term().mark();
  s.press(TO_SAVE + ENTER);
  ASSERT_TRUE(output_holds(s, "helper sibling: parent done"));
  std::ofstream(s.work() / "release") << "";
  ASSERT_TRUE(output_holds(s, "helper sibling: child done", "MAIN MENU"));
  ASSERT_TRUE(s.shows_model());
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model()) << "the menu takes keys again";
}

// SAVE with the helper playing the sibling `sibling`: its ending is told by
// `line`, and a key brings the menus back.
void expect_sibling_ending_reads(const char* sibling, const std::string& line) {
  Session s;
  pty::Launch launch = wine_launch(s, with_helper_sibling(s));
  launch.env.emplace_back("VSW_HELPER_SIBLING", sibling);
  ASSERT_TRUE(start_under_wine(s, launch));
  s.press(TO_SAVE + ENTER);
  ASSERT_TRUE(s.shows_text(line));
  s.press_unseen(character('x'));
  EXPECT_TRUE(s.shows_model()) << "the menus drawn anew";
}

// A sibling that Ctrl+C ended is reported as interrupted, in words.
TEST(WineSave, ASiblingEndedByCtrlCIsReportedAsInterrupted) {
  expect_sibling_ending_reads("interrupted", "WRTSET.EXE was interrupted. Press any key to return.");
}

// A sibling that was found and ends with cmd.exe's status for a missing
// command is reported with its status alone, not as missing.
TEST(WineSave, ASiblingFoundThatEndsWith9009IsNotReportedAsNotFound) {
  expect_sibling_ending_reads("ends-9009", "WRTSET.EXE ended with status 9009. Press any key to return.");
}

// A WRTSET.EXE left in the working folder, where TEMP.FIL is written, does
// not run: the one beside the program does.
TEST(WineSave, ASiblingPlantedInTheWorkingFolderDoesNotRun) {
  Session s;
  fs::copy_file(HELPER, s.work() / "WRTSET.EXE");
  pty::Launch launch = wine_launch(s, WINDOWS_PROGRAMS / "vswsetup.exe");
  launch.env.emplace_back("VSW_HELPER_SIBLING", "planted");
  ASSERT_TRUE(start_under_wine(s, launch));
  s.term().mark();
  s.press(TO_SAVE + ENTER);
  ASSERT_TRUE(output_holds(s, "Settings read from TEMP.FIL."));
  EXPECT_EQ(words_of(s.term().output_since_mark()).find("planted ran"), std::string::npos);
  EXPECT_TRUE(s.shows_model());
}

// Nowhere on PATH, not even beside the program, a WRTSET.EXE left in the
// working folder still does not run: the sibling is reported not found.
TEST(WineSave, ASiblingOnlyPlantedInTheWorkingFolderDoesNotRun) {
  Session s;
  const fs::path alone = s.bin() / "vswsetup.exe";
  fs::copy_file(WINDOWS_PROGRAMS / "vswsetup.exe", alone);
  fs::copy_file(HELPER, s.work() / "WRTSET.EXE");
  pty::Launch launch = wine_launch(s, alone);
  launch.env.emplace_back("VSW_HELPER_SIBLING", "planted");
  ASSERT_TRUE(start_under_wine(s, launch));
  s.term().mark();
  s.press(TO_SAVE + ENTER);
  ASSERT_TRUE(s.shows_text("WRTSET.EXE was not found on PATH (status 9009). Press any key to return."));
  EXPECT_EQ(words_of(s.term().output_since_mark()).find("planted ran"), std::string::npos);
}

// Names outside any ANSI code page: the program resumes from one, the
// sibling reads one, and a message names one as it is.
TEST(WineFiles, ANameOutsideTheAnsiCodePageIsReadAndShownAsItIs) {
  const std::string cyrillic = "\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5.fil";  // данные.fil
  SettingsRecord start = DEFAULT_SETTINGS;
  std::string image = DEFAULT_FILE_IMAGE;
  image[zero_style] = 4;
  std::copy(image.begin(), image.begin() + static_cast<long>(start.bytes.size()), start.bytes.begin());
  Session s;
  std::ofstream(s.work() / cyrillic, std::ios::binary) << image;
  s.start_from(start);
  pty::Launch launch = wine_launch(s, WINDOWS_PROGRAMS / "vswsetup.exe");
  launch.argv.push_back(cyrillic);
  ASSERT_TRUE(start_under_wine(s, launch)) << "the menus open on the file's values";
  s.press(Keys{DOWN, ENTER, RIGHT});
  ASSERT_TRUE(s.shows_model());

  const std::string command = "cd '" + s.work().string() + "' && WINEDEBUG=-all wine '" +
                              (WINDOWS_PROGRAMS / "WRTSET.EXE").string() + "' " + cyrillic +
                              " </dev/null 2>&1";
  const auto [status, out] = run_shell_command(command);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Settings read from " + cyrillic + "."), std::string::npos) << out;
  // And on the console, in a session of its own.
  Session reader;
  pty::Launch wrtset = wine_launch(reader, WINDOWS_PROGRAMS / "WRTSET.EXE");
  wrtset.argv.push_back((s.work() / cyrillic).string());
  reader.term().start(wrtset);
  EXPECT_TRUE(reader.shows_text(cyrillic + "."));

  // A name that cannot be read is named as it is, on the console and
  // through a pipe.
  Session missing;
  pty::Launch on_console = wine_launch(missing, WINDOWS_PROGRAMS / "vswsetup.exe");
  on_console.argv.emplace_back("caf\xc3\xa9.fil");
  missing.term().start(on_console);
  EXPECT_TRUE(missing.shows_text("vswsetup: caf\xc3\xa9.fil: cannot be read"));
  const std::string cafe = "cd '" + s.work().string() + "' && WINEDEBUG=-all wine '" +
                           (WINDOWS_PROGRAMS / "vswsetup.exe").string() + "' caf\xc3\xa9.fil </dev/null 2>&1";
  const std::string said = run_shell_command(cafe).out;
  EXPECT_NE(said.find("caf\xc3\xa9.fil: cannot be read"), std::string::npos) << said;
}

// abort() and an exception nothing catches give the console back: the
// input modes as they were, QuickEdit included, and the user's buffer shown.
TEST(WineEndings, AbortAndAnUncaughtExceptionGiveTheConsoleBack) {
  for (const std::string how : {"abort", "throw"}) {
    SCOPED_TRACE(how);
    Session s;
    pty::Launch launch = wine_launch(s, HELPER);
    launch.argv.emplace_back("ending");
    launch.argv.push_back(how);
    s.term().start(launch);
    const std::string want = "after " + how + ": input modes given back, the user's buffer shown";
    const pty::WaitResult said = s.term().wait_until(
        [&](const pty::PtyTerminal& t) { return row_containing(t, want) != 0; }, WINE_START, want);
    EXPECT_TRUE(said) << said.report << s.term().dump();
  }
}

// vswctl.exe takes and shows a name outside any ANSI code page as the other
// programs do: set writes the file under that name, get reads it back, and
// a message names it as it is on the console.
TEST(WineFiles, VswctlSetsAndGetsUnderANameOutsideTheAnsiCodePage) {
  const std::string cyrillic = "\xd0\xb4\xd0\xb0\xd0\xbd\xd0\xbd\xd1\x8b\xd0\xb5.fil";  // данные.fil
  Session s;
  const auto run_ctl = [&](const std::string& arguments) {
    const std::string command = "cd '" + s.work().string() + "' && WINEDEBUG=-all wine '" +
                                (WINDOWS_PROGRAMS / "vswctl.exe").string() + "' " + arguments +
                                " </dev/null 2>&1";
    return run_shell_command(command);
  };
  const auto [set_status, set_said] = run_ctl("set --file " + cyrillic + " emulation=IBM");
  EXPECT_EQ(set_status, 0) << set_said;
  ASSERT_TRUE(fs::exists(s.work() / cyrillic)) << set_said;
  const auto [get_status, got] = run_ctl("get emulation " + cyrillic);
  EXPECT_EQ(get_status, 0) << got;
  EXPECT_TRUE(got == "IBM\n" || got == "IBM\r\n") << got;
  // On the console, in a session of its own: the value, and a missing
  // file's name as it is.
  Session reader;
  pty::Launch get = wine_launch(reader, WINDOWS_PROGRAMS / "vswctl.exe");
  get.argv.insert(get.argv.end(), {"get", "emulation", (s.work() / cyrillic).string()});
  reader.term().start(get);
  EXPECT_TRUE(reader.shows_text("IBM"));
  Session missing;
  pty::Launch none = wine_launch(missing, WINDOWS_PROGRAMS / "vswctl.exe");
  none.argv.insert(none.argv.end(), {"get", "emulation", "\xd0\xbd\xd0\xb5\xd1\x82.fil"});  // нет.fil
  missing.term().start(none);
  EXPECT_TRUE(missing.shows_text("vswctl: \xd0\xbd\xd0\xb5\xd1\x82.fil: cannot be read"));
}

}  // namespace
}  // namespace vsw::e2e

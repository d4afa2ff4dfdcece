// The terminal side of the utility as users meet it: window sizes other
// than 80x25, the too-small notice, the command line, the signals that end
// it, a stop at the sibling's prompt, what a sibling leaves set, keys
// typed ahead, and the cursor that screen readers follow.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "e2e/e2e_support.h"
#include "testkit/temp_dir.h"

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;

// The program's whole output replayed on an emulator of our own, which
// tells a cell in the terminal's default background from one set black.
std::vector<std::string> cells_not_in_default_background(const std::string& output, int columns, int rows) {
  VTerm* vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, output.data(), output.size());
  std::vector<std::string> found;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      if (!VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || cell.attrs.reverse)
        found.push_back("column " + std::to_string(column + 1) + ", row " + std::to_string(row + 1));
    }
  vterm_free(vt);
  return found;
}

bool screen_blank(const pty::PtyTerminal& t) {
  for (int row = 1; row <= t.rows(); ++row)
    if (t.row_text(row).find_first_not_of(' ') != std::string::npos) return false;
  return true;
}

// The model's highlighted label in the menu in use: a label starts with a
// white-on-black letter right of a light grey cell of its box, and the menus
// cascade to the right, so the one in use has the rightmost highlight.
struct Spot {
  int column = 0, row = 0;
};
Spot highlighted_label(const Console& con) {
  Spot found;
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int column = 2; column <= SCREEN_COLUMNS; ++column)
      if (con.cell(column, row).attr == 0x0F && con.cell(column, row).ch != ' ' &&
          (con.cell(column - 1, row).attr & 0x70) == 0x70 && column > found.column)
        found = {column, row};
  return found;
}

// ---------------------------------------------------------------------------
// Window sizes

// A window one or two rows short (80x24; a tmux pane in an 80x24
// terminal, 80x23) shows the screen's top rows and leaves out the others.
class ShortWindow : public ::testing::TestWithParam<int> {};

TEST_P(ShortWindow, ShowsTheTopRowsWorksThroughSaveAndGrowsAndShrinks) {
  const int rows = GetParam();
  const Area top_rows{1, 1, SCREEN_COLUMNS, rows};
  Session s;
  s.install_fake_sibling("echo '" + std::string(SIBLING_DONE) + "'");
  pty::PtyTerminal& t = s.term();
  t.resize(80, rows);
  t.start(s.launch());
  ASSERT_TRUE(s.shows_model(top_rows)) << "the start-up screen";
  EXPECT_FALSE(t.cursor_visible());
  s.press(Keys{DOWN, ENTER, DOWN, ENTER});  // a value menu of FONT
  ASSERT_TRUE(s.shows_model(top_rows));
  s.press(Keys{DOWN, LEFT, LEFT});
  ASSERT_TRUE(s.shows_model(top_rows));

  s.press(DOWN * 5);  // SAVE
  ASSERT_TRUE(s.shows_model(top_rows));
  t.mark();
  s.press(ENTER);
  ASSERT_TRUE(s.back_from_sibling(SIBLING_DONE));
  ASSERT_TRUE(s.shows_model(top_rows)) << "after the sibling";
  EXPECT_EQ(s.sibling_run_count(), 1);

  t.resize(80, 25);
  ASSERT_TRUE(s.shows_model()) << "the last rows appear";
  s.press(UP);
  ASSERT_TRUE(s.shows_model());
  t.resize(80, rows);
  ASSERT_TRUE(s.shows_model(top_rows)) << "the bottom rows go again";
  s.press(Keys{UP, ENTER});
  EXPECT_TRUE(s.shows_model(top_rows));
  EXPECT_TRUE(t.running());
}

INSTANTIATE_TEST_SUITE_P(RowsShort, ShortWindow, ::testing::Values(24, 23),
                         [](const auto& param) { return std::to_string(param.param) + "Rows"; });

// The screen from a run at 80x25 after the same keys, cell for cell.
::testing::AssertionResult shows_centred(pty::PtyTerminal& big, pty::PtyTerminal& normal, int left, int top) {
  const auto same = [&](const pty::PtyTerminal& t) {
    for (int row = 1; row <= t.rows(); ++row)
      for (int column = 1; column <= t.columns(); ++column) {
        const pty::ScreenCell c = t.cell(column, row);
        const int r = row - top;
        const int col = column - left;
        if (r < 1 || r > SCREEN_ROWS || col < 1 || col > SCREEN_COLUMNS) {
          if (c.ch != U' ' || c.bg != 0) return false;
          continue;
        }
        const pty::ScreenCell n = normal.cell(col, r);
        if (c.ch != n.ch || c.bg != n.bg || (c.ch != U' ' && c.fg != n.fg)) return false;
      }
    return true;
  };
  const pty::WaitResult result = big.wait_until(same, WAIT, "the 80x25 screen centred, blanks around it");
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.report << "\nthe 80x25 run:\n" << normal.dump();
}

TEST(LargeWindow, ShowsTheScreenCentredWithTheSurroundInDefaultColours) {
  Session normal;
  ASSERT_TRUE(normal.start());
  Session s;
  s.term().resize(120, 40);
  s.term().start(s.launch());
  ASSERT_TRUE(shows_centred(s.term(), normal.term(), 20, 7)) << "at the start";
  for (const Keys& keys : {Keys{DOWN, ENTER}, Keys{DOWN, ENTER}, Keys{DOWN, LEFT, LEFT, UP}}) {
    normal.press(keys);
    s.press(keys);
    ASSERT_TRUE(normal.shows_model());
    ASSERT_TRUE(shows_centred(s.term(), normal.term(), 20, 7)) << "after " << names(keys);
  }
  // Only the cells outside the screen: the screen itself has black cells of its own.
  std::vector<std::string> outside;
  for (const std::string& cell : cells_not_in_default_background(s.term().output_since_mark(), 120, 40)) {
    int column = 0;
    int row = 0;
    std::sscanf(cell.c_str(), "column %d, row %d", &column, &row);
    if (row <= 7 || row > 32 || column <= 20 || column > 100) outside.push_back(cell);
  }
  EXPECT_TRUE(outside.empty()) << outside.size() << " cells around the screen are coloured, first "
                               << outside.front();
}

// The bytes one Down at the start-up screen costs; 0 where it is not shown.
uint64_t one_down_costs() {
  Session single;
  if (!single.start()) return 0;
  single.term().mark();
  single.press(DOWN);
  if (!single.shows_model()) return 0;
  return single.term().bytes_since_mark();
}

// Keys typed ahead are all taken before a frame is drawn: twenty Downs
// arriving at once cost about what one costs, not twenty frames.
TEST(TypedAhead, ABurstOfKeysIsDrawnOnce) {
  const uint64_t one_move = one_down_costs();
  ASSERT_GT(one_move, 0U);

  Session reference;
  ASSERT_TRUE(reference.start());
  reference.press(DOWN * 20);
  ASSERT_TRUE(reference.shows_model());

  Session burst;
  ASSERT_TRUE(burst.start());
  burst.term().mark();
  std::string downs;
  for (int i = 0; i < 20; ++i) downs += "\x1b[B";
  burst.term().send_bytes(downs);  // one write: the program finds all of it waiting
  ASSERT_TRUE(shows_centred(burst.term(), reference.term(), 0, 0)) << "the screen after twenty Downs";
  EXPECT_LE(burst.term().bytes_since_mark(), 2 * one_move)
      << "one Down costs " << one_move << " bytes; the burst cost " << burst.term().bytes_since_mark();
}

// The bytes the program writes from a stop (SIGSTOP, which it cannot see)
// to one Down after its continue: `typed` is sent while it stands stopped,
// so that all of it waits for the program's first reads.
uint64_t bytes_after_stop(Session& s, const std::string& typed) {
  pty::PtyTerminal& t = s.term();
  const pid_t pid = t.pid();
  kill(pid, SIGSTOP);
  EXPECT_TRUE(t.wait_until([pid](const pty::PtyTerminal&) { return pty::process_state(pid) == 'T'; }, WAIT,
                           "the program to stop"));
  t.mark();
  if (!typed.empty()) t.send_bytes(typed);
  kill(pid, SIGCONT);
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model());
  return t.bytes_since_mark();
}

// More keys than one read holds are all taken before a frame is drawn:
// sixty Ups, each with a Down, leave the screen as it was, so that a frame
// drawn between two reads shows as bytes of its own.
TEST(TypedAhead, KeysBeyondOneReadAreAllTakenBeforeAFrame) {
  const uint64_t one_move = one_down_costs();
  ASSERT_GT(one_move, 0U);

  Session reference;
  ASSERT_TRUE(reference.start());
  const uint64_t stop_alone = bytes_after_stop(reference, "");

  Session burst;
  ASSERT_TRUE(burst.start());
  std::string pairs;
  for (int i = 0; i < 60; ++i) pairs += "\x1b[A\x1b[B";  // 360 bytes, more than a read of 256
  burst.add_to_model(Keys{UP, DOWN} * 60);
  const uint64_t with_keys = bytes_after_stop(burst, pairs);
  EXPECT_LT(with_keys, stop_alone + one_move / 2)
      << "a stop and a Down cost " << stop_alone << " bytes; with the keys " << with_keys
      << "; one Down costs " << one_move;
}

TEST(TooSmallWindow, NoticeHidesTheCursorAndEscapeEndsTheProgramCleanly) {
  Session s;
  pty::PtyTerminal& t = s.term();
  t.resize(60, 20);
  t.start(s.launch());
  const std::string notice = "Enlarge the window to 80x23 (now 60x20). Esc quits.";
  ASSERT_TRUE(t.wait_until([&](const pty::PtyTerminal& term) { return row_containing(term, notice) != 0; },
                           WAIT, "the notice"));
  EXPECT_FALSE(t.cursor_visible()) << "on the notice at the start";
  s.press_unseen(DOWN);
  s.press_unseen(ESCAPE);
  const pty::ExitStatus status = t.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << t.dump();
  EXPECT_EQ(status.code, 0) << status.describe();
  EXPECT_TRUE(gives_terminal_back(t));
  EXPECT_FALSE(fs::exists(s.work() / HANDOFF_FILE)) << "nothing is saved";
}

// ---------------------------------------------------------------------------
// Leaving

TEST(Leaving, WithoutAnAlternateScreenClearsInTheTerminalsOwnColours) {
  Session s;
  pty::Launch launch = s.launch();
  launch.term = "linux";  // colours, and no alternate screen
  ASSERT_TRUE(s.start(launch));
  s.press(UP);
  ASSERT_TRUE(s.shows_model());
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model()) << "the exit dialog";
  s.press_unseen(ENTER);
  pty::PtyTerminal& t = s.term();
  const pty::ExitStatus status = t.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << t.dump();
  EXPECT_EQ(status.code, 0) << status.describe();
  EXPECT_TRUE(screen_blank(t)) << t.dump();
  EXPECT_EQ(t.cursor_row(), 1);
  EXPECT_EQ(t.cursor_column(), 1);
  const std::vector<std::string> coloured = cells_not_in_default_background(t.output_since_mark(), 80, 25);
  EXPECT_TRUE(coloured.empty()) << coloured.size() << " cells not in the default background, first "
                                << coloured.front();
}

// A crash on a terminal without an alternate screen leaves no menus behind
// either: the screen cleared in the terminal's own colours, the cursor home.
struct Crash {
  const char* name;
  const char* term;
  int signal;
};

void PrintTo(const Crash& crash, std::ostream* out) { *out << crash.name; }

class CrashWithoutAlternateScreen : public ::testing::TestWithParam<Crash> {};

TEST_P(CrashWithoutAlternateScreen, ClearsTheScreenAndHomesTheCursor) {
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  Session s;
  pty::Launch launch = s.launch();
  launch.term = GetParam().term;
  s.term().start(launch);
  ASSERT_TRUE(s.shows_text("MAIN MENU"));
  s.term().send_signal(GetParam().signal);
  pty::PtyTerminal& t = s.term();
  const pty::ExitStatus status = t.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << t.dump();
  EXPECT_EQ(status.signal, GetParam().signal) << status.describe();
  EXPECT_TRUE(gives_terminal_back(t));
  EXPECT_TRUE(screen_blank(t)) << t.dump();
  EXPECT_EQ(t.cursor_row(), 1);
  EXPECT_EQ(t.cursor_column(), 1);
}

INSTANTIATE_TEST_SUITE_P(Terminals, CrashWithoutAlternateScreen,
                         ::testing::Values(Crash{"LinuxConsoleSigusr1", "linux", SIGUSR1},
                                           Crash{"Vt100Sigsegv", "vt100", SIGSEGV}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// Hostile terminal database entries

// A terminal type made up for a test: `lines` of terminfo source after the
// name, compiled into a database of its own.
class MadeUpTerminal {
 public:
  explicit MadeUpTerminal(const std::string& lines) {
    const fs::path source = database_.path() / "entry.src";
    std::ofstream(source) << "vsw-made-up|a terminal made up for a test,\n" << lines << "\n";
    compiled_ =
        std::system(("tic -x -o '" + database_.path().string() + "' '" + source.string() + "' 2>/dev/null")
                        .c_str()) == 0;
  }
  bool compiled() const { return compiled_; }
  pty::Launch on(pty::Launch launch) const {
    launch.term = "vsw-made-up";
    launch.env.emplace_back("TERMINFO", database_.path().string());
    return launch;
  }

 private:
  testkit::TempDir database_{"vsw-terminfo"};
  bool compiled_ = false;
};

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Long strings in the crash path's restore are sent whole: the alternate
// screen left, the cursor shown.
class LongRestore : public ::testing::TestWithParam<const char*> {};

TEST_P(LongRestore, IsSentWholeOnACrash) {
  const std::string which = GetParam();
  // 600 harmless resets before the real string: about 2400 bytes.
  const std::string padding = repeated("\\E[m", 600);
  const std::string sgr0 = which == "sgr0" ? padding + "\\E(B\\E[m" : "\\E(B\\E[m";
  const std::string rmcup = which == "rmcup" ? padding + "\\E[?1049l" : "\\E[?1049l";
  const MadeUpTerminal made_up("\tsgr0=" + sgr0 + ", rmcup=" + rmcup + ", use=xterm-256color,");
  ASSERT_TRUE(made_up.compiled());
  Session s;
  s.term().start(made_up.on(s.launch()));
  ASSERT_TRUE(s.shows_text("MAIN MENU"));
  ASSERT_TRUE(s.term().alternate_screen());
  s.term().send_signal(SIGUSR1);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.signal, SIGUSR1) << status.describe();
  EXPECT_TRUE(gives_terminal_back(s.term()));
}

INSTANTIATE_TEST_SUITE_P(Strings, LongRestore, ::testing::Values("sgr0", "rmcup"),
                         [](const auto& param) { return std::string(param.param); });

// A string that must take numbers but takes something else is refused
// before the screen is taken.
struct HostileString {
  const char* name;
  const char* capability;  // terminfo source
  const char* named;       // as the message names it
};

void PrintTo(const HostileString& h, std::ostream* out) { *out << h.name; }

class HostileEntry : public ::testing::TestWithParam<HostileString> {};

TEST_P(HostileEntry, IsRefusedBeforeTheScreenIsTaken) {
  const HostileString& h = GetParam();
  const MadeUpTerminal made_up("\t" + std::string(h.capability) + ", use=xterm-256color,");
  ASSERT_TRUE(made_up.compiled());
  Session s;
  s.term().start(made_up.on(s.launch()));
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.code, 1) << status.describe();
  const std::string& output = s.term().output_since_mark();
  EXPECT_NE(output.find("vswsetup: the terminal type 'vsw-made-up' has a " + std::string(h.named) +
                        " whose parameters are not the numbers it takes"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos) << "the screen was taken";
  EXPECT_TRUE(same_modes(s.term().initial_modes(), s.term().current_modes()));
}

INSTANTIATE_TEST_SUITE_P(Strings, HostileEntry,
                         ::testing::Values(HostileString{"CupTakingAString", "cup=\\E[%i%p1%s;%p2%dH", "cup"},
                                           HostileString{"CufReadingAParameterNotGiven", "cuf=\\E[%p2%dC",
                                                         "cuf"}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// The command line

struct CommandLine {
  const char* name;
  std::vector<std::string> args;
  int code;
  const char* says;  // on the terminal, standard output and error alike
};

void PrintTo(const CommandLine& c, std::ostream* out) { *out << c.name; }

class CommandLines : public ::testing::TestWithParam<CommandLine> {};

TEST_P(CommandLines, AnswerBeforeTheScreenIsTaken) {
  const CommandLine& c = GetParam();
  Session s;
  pty::Launch launch = s.launch();
  launch.argv = {VSWSETUP_PATH};
  launch.argv.insert(launch.argv.end(), c.args.begin(), c.args.end());
  s.term().start(launch);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.code, c.code) << status.describe();
  const std::string& output = s.term().output_since_mark();
  EXPECT_NE(output.find(c.says), std::string::npos) << output;
  EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos) << "the screen was taken";
  EXPECT_TRUE(same_modes(s.term().initial_modes(), s.term().current_modes()));
  // A bad FILE is one line; a usage error one line and where to look.
  if (c.code != 0) {
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), c.code) << output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLines,
    ::testing::Values(CommandLine{"Help", {"--help"}, 0, "Usage: vswsetup"},
                      CommandLine{"Version", {"--version"}, 0, "vswsetup 1."},
                      CommandLine{"VersionHasTheLicence", {"--vers"}, 0, "License: MIT"},
                      CommandLine{"UnknownOption",
                                  {"--colour"},
                                  2,
                                  "vswsetup: unknown option '--colour'\r\n"
                                  "Try 'vswsetup --help' for more information."},
                      CommandLine{"ShortOption", {"-x"}, 2, "unknown option '-x'"},
                      CommandLine{"EscapesShown", {"-\x1b[2J"}, 2, "unknown option '-\\e'"},
                      CommandLine{"MissingFile", {"NO-SUCH.FIL"}, 1, "vswsetup: NO-SUCH.FIL: cannot be read"},
                      CommandLine{"EmptyFile", {""}, 2, "vswsetup: the FILE name is empty"},
                      CommandLine{
                          "TwoFiles", {"A.FIL", "B.FIL"}, 2, "one FILE at most; 'B.FIL' is one too many"},
                      CommandLine{"FileAndHelp", {"A.FIL", "-h"}, 0, "Usage: vswsetup"},
                      CommandLine{"HelpAfterAMistake", {"--bogus", "x", "y", "--help"}, 0, "Usage: vswsetup"},
                      CommandLine{"OptionsEnd", {"--", "--help"}, 1, "vswsetup: --help: cannot be read"}),
    [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// Signals that end the program without an orderly way out

class EndingSignals : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignals, GiveTheTerminalBackThenEndTheProgramAsTheSignalWould) {
  const int number = GetParam();
  // Some of these dump core by default; none is wanted here.
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  Session s;
  ASSERT_TRUE(s.start());
  s.press(Keys{DOWN, ENTER});
  ASSERT_TRUE(s.shows_model());
  s.term().send_signal(number);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.signal, number) << status.describe();
  EXPECT_TRUE(gives_terminal_back(s.term()));
  EXPECT_EQ(s.term().row_text(1).rfind(Session::MARKER, 0), 0u) << "the shell's screen is back\n"
                                                                << s.term().dump();
}

// One of each kind: the user's, timers, resource limits, I/O, traps, real time.
// SIGXFSZ is not among them: every program ignores it from its start (below).
INSTANTIATE_TEST_SUITE_P(Families, EndingSignals,
                         ::testing::Values(SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE,
                                           SIGIO, SIGPWR, SIGSTKFLT, SIGSYS, SIGILL, SIGTRAP, SIGRTMIN,
                                           SIGRTMIN + 5, SIGRTMAX),
                         [](const auto& param) { return "Signal" + std::to_string(param.param); });

// A file size limit fails a write, which the program reports, rather than
// ending it: SIGXFSZ is ignored from the start, and one sent leaves the
// menus as they were.
TEST(IgnoredSignals, SizeLimitSignalLeavesTheMenusRunning) {
  Session s;
  ASSERT_TRUE(s.start());
  s.press(Keys{DOWN, ENTER});
  ASSERT_TRUE(s.shows_model());
  s.term().send_signal(SIGXFSZ);
  s.press(Keys{DOWN});
  EXPECT_TRUE(s.shows_model()) << s.term().dump();
}

// ---------------------------------------------------------------------------
// The sibling's turn

// Stopped at the prompt after a failed sibling, the terminal is the
// shell's; continued, the prompt takes its key and the menus come back.
TEST(SiblingPrompt, StopGivesTheTerminalBackAndTheKeyStillReturns) {
  Session s;
  s.install_fake_sibling("echo '" + std::string(SIBLING_DONE) + "'; exit 3");
  pty::Launch launch = s.launch();
  ASSERT_TRUE(s.start(as_shell_job(launch)));
  pty::PtyTerminal& t = s.term();
  const pid_t shell = t.pid();
  const pid_t job = pty::foreground_group(shell);
  ASSERT_GT(job, 0);
  ASSERT_NE(job, shell);
  const JobGuard guard(job);
  s.press(TO_SAVE);
  ASSERT_TRUE(s.shows_model());
  s.press(ENTER);
  ASSERT_TRUE(s.shows_text("ended with status 3. Press any key to return."));
  ASSERT_TRUE(
      t.wait_until([&](const pty::PtyTerminal&) { return !same_modes(t.initial_modes(), t.current_modes()); },
                   WAIT, "the prompt's raw modes"));

  ASSERT_TRUE(stop_job(t, job));
  EXPECT_TRUE(same_modes(t.initial_modes(), t.current_modes())) << "while stopped";

  t.send_signal(SIGCONT);
  ASSERT_TRUE(
      t.wait_until([&](const pty::PtyTerminal&) { return !same_modes(t.initial_modes(), t.current_modes()); },
                   WAIT, "the prompt's raw modes again"));
  s.press_unseen(character('x'));
  ASSERT_TRUE(s.shows_model()) << "the menus after the prompt";
  s.press(UP);
  EXPECT_TRUE(s.shows_model());
}

// A sibling that leaves the second character set shifted in, the mouse
// reporting on, newline mode and reverse screen: the screen comes back as
// drawn, and the modes are set back.
TEST(SiblingLeftovers, CharacterSetMouseAndScreenModesAreSetBack) {
  Session s;
  // G1 as line drawing, shifted in; X10 and SGR mouse reports; the
  // application keypad; newline mode; reverse screen.
  s.install_fake_sibling(
      "printf '\\033)0\\016\\033[?1000h\\033[?1006h\\033[?1h\\033=\\033[20h\\033[?5h'; echo '" +
      std::string(SIBLING_DONE) + "'");
  ASSERT_TRUE(s.start());
  pty::PtyTerminal& t = s.term();
  s.press(TO_SAVE);
  ASSERT_TRUE(s.shows_model());
  t.mark();
  s.press(ENTER);
  ASSERT_TRUE(s.back_from_sibling(SIBLING_DONE));
  ASSERT_TRUE(s.shows_model()) << "the title in letters, not line glyphs";
  // The emulator keeps reporting clicks after a mode is reset, and shows no
  // reverse screen, so the resets are looked for as bytes.
  const std::string after = t.output_since_mark().substr(t.output_since_mark().find(SIBLING_DONE));
  for (const char* reset : {"\x1b[?1000l", "\x1b[?1006l", "\x0f", "\x1b[20l", "\x1b[?5l"})
    EXPECT_NE(after.find(reset), std::string::npos) << hex_of(reset) << " is not sent after the sibling";
  s.press(UP);
  EXPECT_TRUE(s.shows_model()) << "the keys work as before";
}

// A terminal left in newline mode, where a line feed returns the carriage
// too, shows the menus as drawn all the same.
TEST(LeftoverModes, NewlineModeBeforeTheStartIsSetBack) {
  Session s;
  s.term().feed("\x1b[20h");
  ASSERT_TRUE(s.start());
  s.press(Keys{DOWN, ENTER});  // FONT, whose labels stand one below another
  EXPECT_TRUE(s.shows_model());
  s.press(Keys{DOWN, ENTER});
  EXPECT_TRUE(s.shows_model());
}

// ---------------------------------------------------------------------------
// The cursor a screen reader follows

::testing::AssertionResult cursor_on_highlight(Session& s) {
  const ModelInFolder model(s.keys(), {});
  const Spot want = highlighted_label(model.console());
  if (want.column == 0) return ::testing::AssertionFailure() << "no highlighted label in the model";
  const pty::WaitResult result = s.term().wait_until(
      [&](const pty::PtyTerminal& t) {
        return t.cursor_column() == want.column && t.cursor_row() == want.row && !t.cursor_visible();
      },
      WAIT,
      "the hidden cursor on column " + std::to_string(want.column) + ", row " + std::to_string(want.row));
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.report;
}

TEST(ScreenReaderCursor, StandsOnTheHighlightedLabelInEveryKindOfMenu) {
  Session s;
  ASSERT_TRUE(s.start());
  EXPECT_TRUE(cursor_on_highlight(s)) << "the main menu at the start";
  const std::vector<std::pair<const char*, Keys>> steps = {
      {"the main menu", Keys{DOWN, DOWN}},       {"a category menu", Keys{UP, ENTER}},
      {"a category menu, moved", Keys{DOWN}},    {"a value menu", Keys{ENTER}},
      {"a value menu, moved", Keys{DOWN, DOWN}}, {"the category menu again", Keys{LEFT}},
      {"the main menu again", Keys{LEFT, UP}},
  };
  for (const auto& [where, keys] : steps) {
    s.press(keys);
    ASSERT_TRUE(s.shows_model()) << where;
    EXPECT_TRUE(cursor_on_highlight(s)) << where;
  }
}

TEST(ScreenReaderCursor, StandsOnTheExitDialogsText) {
  Session s;
  ASSERT_TRUE(s.start());
  s.press(UP);
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model());
  pty::PtyTerminal& t = s.term();
  const int row = row_containing(t, "Do You Really Want To Leave");
  ASSERT_GT(row, 0);
  int column = 1;
  while (column < t.columns() && !(t.cell(column, row).ch == U'D' && t.cell(column + 1, row).ch == U'o'))
    ++column;
  const pty::WaitResult on_text = t.wait_until(
      [&](const pty::PtyTerminal& term) {
        return term.cursor_row() == row && term.cursor_column() == column;
      },
      WAIT, "the cursor on the dialog's text");
  EXPECT_TRUE(on_text) << on_text.report;
  EXPECT_FALSE(t.cursor_visible());
}

// A terminal that can show no attribute shows the cursor on the highlight.
TEST(ScreenReaderCursor, ShownOnATerminalWithoutAttributes) {
  Session s;
  const testkit::TempDir database("vsw-terminfo");
  const fs::path source = database.path() / "plain.src";
  std::ofstream(source)
      << "vsw-plain|a terminal that places its cursor and nothing more,\n"
         "\tam, xenl, cols#80, lines#25,\n"
         "\tclear=\\E[H\\E[J, cr=\\r, cub1=^H, cud1=^J, cuf1=\\E[C, cup=\\E[%i%p1%d;%p2%dH,\n"
         "\tcuu1=\\E[A, el=\\E[K, home=\\E[H, ind=^J,\n";
  ASSERT_EQ(std::system(("tic -x -o '" + database.path().string() + "' '" + source.string() + "'").c_str()),
            0);
  pty::Launch launch = s.launch();
  launch.term = "vsw-plain";
  launch.env.emplace_back("TERMINFO", database.path().string());
  s.term().start(launch);
  pty::PtyTerminal& t = s.term();
  const auto on_label = [](int column, int row) {
    return [column, row](const pty::PtyTerminal& term) {
      return term.row_text(7).find("COMMAND") != std::string::npos && term.cursor_visible() &&
             term.cursor_column() == column && term.cursor_row() == row;
    };
  };
  EXPECT_TRUE(t.wait_until(on_label(7, 7), WAIT, "the cursor shown on COMMAND"));
  s.press(DOWN);
  EXPECT_TRUE(t.wait_until(on_label(7, 9), WAIT, "the cursor shown on FONT"));
}

}  // namespace
}  // namespace vsw::e2e

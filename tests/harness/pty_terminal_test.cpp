/*
 * Runs small shell scripts on a real pseudo-terminal and checks what the emulator then shows, what
 * keys send, and how the program ends. The tests share a rhythm: start a script, wait until a text
 * it prints is on the screen, act with a key, signal or resize, then wait for the next text or the
 * exit. The text a script prints is the synchronisation point, so it comes after the set-up the
 * test relies on. Where a program must stay alive for inspection, its script blocks in a read.
 * Tests share no terminal, and only stateless helpers.
 */
#include "harness/pty_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "testkit/temp_dir.h"

namespace vsw::pty {
namespace {

using namespace std::chrono_literals;

// An upper bound, not a delay: a wait returns as soon as its condition holds, so only a failing
// one takes this long.
constexpr auto WAIT = 5s;

// Leaves the other fields at their defaults, with all three streams on the pty; callers adjust the
// returned Launch before the start.
Launch shell(const std::string& script) {
  Launch launch;
  launch.argv = {"/bin/sh", "-c", script};
  return launch;
}

// Holds its own copy of the text, so the predicate may outlive the argument. The search runs over
// rows that each end in a newline, so a text wrapped across two rows is not found.
auto shows(const std::string& text) {
  return [text](const PtyTerminal& t) { return t.screen_text().find(text) != std::string::npos; };
}

TEST(PtyTerminal, ReadsColoursBackAsPcColourNumbers) {
  struct Case {
    const char* sgr;
    int fg, bg;
    bool bold, reverse;
  };
  const Case cases[] = {
      {"0", 7, 0, false, false},                               // the terminal's defaults
      {"31;44", 4, 1, false, false},                           // ANSI red and blue are PC 4 and 1
      {"33;46", 6, 3, false, false},                           // ANSI yellow is PC brown, ANSI cyan PC 3
      {"32;45", 2, 5, false, false},                           //
      {"30;47", 0, 7, false, false},                           //
      {"97;40", 15, 0, false, false},                          // bright white
      {"94;100", 9, 8, false, false},                          // bright blue on dark grey
      {"1;37;44", 15, 1, true, false},                         // bold shows a palette colour bright
      {"1;97;41", 15, 4, true, false},                         //
      {"7;31;47", 7, 4, false, true},                          // reverse video swaps them
      {"38;5;12;48;5;1", 9, 4, false, false},                  // 256-colour indices below 16
      {"38;5;196;48;5;21", 4, 1, false, false},                // cube colours: the nearest of sixteen
      {"38;2;255;255;255;48;2;0;0;200", 15, 1, false, false},  // direct colour
  };
  // The doubled backslashes leave \033 for the shell's printf to turn into the escape byte. The
  // second case becomes \033[2;1H\033[0;31;44mX: go to row 2, reset, set the colours, write one X.
  // The leading 0 keeps a case from inheriting the attributes of the one before.
  std::string script = "printf '\\033[2J";
  int row = 1;
  for (const Case& c : cases) script += "\\033[" + std::to_string(row++) + ";1H\\033[0;" + c.sgr + "mX";
  script += "\\033[0m'";
  PtyTerminal term;
  term.start(shell(script));
  // Waiting for the exit also takes in the output, so the cells can be read straight after it.
  ASSERT_EQ(term.wait_exit(WAIT).code, 0);
  row = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sgr);
    const ScreenCell cell = term.cell(1, row++);
    EXPECT_EQ(cell.ch, U'X');
    EXPECT_EQ(cell.fg, c.fg);
    EXPECT_EQ(cell.bg, c.bg);
    EXPECT_EQ(cell.bold, c.bold);
    EXPECT_EQ(cell.reverse, c.reverse);
  }
}

TEST(PtyTerminal, ShowsUnicodeTextAndTheCursor) {
  PtyTerminal term;
  // The octal escapes are UTF-8: \342\224\214 is E2 94 8C, U+250C. Hiding the cursor comes last,
  // so once the cursor is seen hidden, the text before it is on the screen too.
  term.start(
      shell("printf '\\033[2J\\033[3;5H\\342\\224\\214\\342\\224\\200\\342\\206\\221 ok\\033[?25l'; read x"));
  ASSERT_TRUE(term.wait_until([](const PtyTerminal& t) { return !t.cursor_visible(); }, WAIT));
  EXPECT_EQ(term.cell(5, 3).ch, U'\u250C');
  EXPECT_EQ(term.cell(7, 3).ch, U'\u2191');
  // Lengths here are bytes, not cells: 4 blanks, three glyphs of 3 bytes each, and " ok".
  EXPECT_EQ(term.row_text(3).substr(0, 4 + 9 + 3), "    ┌─↑ ok");
  // Six cells written from column 5 fill columns 5 to 10, which leaves the cursor on 11.
  EXPECT_EQ(term.cursor_column(), 11);
  EXPECT_EQ(term.cursor_row(), 3);
  const std::string text = term.screen_text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

// The bytes a key sends depend on the mode the program put the terminal in.
TEST(PtyTerminal, SendsKeysAsTheTerminalWouldInTheProgramsMode) {
  struct Case {
    const char* mode;  // what the program writes before reading
    VTermKey key;
    // Used only when key is VTERM_KEY_NONE; otherwise the key is pressed and this stays 0.
    char32_t ch;
    VTermModifier mod;
    const char* bytes;
    const char* shown;  // by od
  };
  const Case cases[] = {
      {"\\033[?1l", VTERM_KEY_UP, 0, VTERM_MOD_NONE, "\x1b[A", "1b 5b 41"},
      {"\\033[?1l", VTERM_KEY_DOWN, 0, VTERM_MOD_NONE, "\x1b[B", "1b 5b 42"},
      {"\\033[?1h", VTERM_KEY_UP, 0, VTERM_MOD_NONE, "\x1bOA", "1b 4f 41"},
      {"\\033[?1h", VTERM_KEY_RIGHT, 0, VTERM_MOD_NONE, "\x1bOC", "1b 4f 43"},
      {"", VTERM_KEY_ENTER, 0, VTERM_MOD_NONE, "\r", "0d"},
      {"", VTERM_KEY_ESCAPE, 0, VTERM_MOD_NONE, "\x1b", "1b"},
      {"", VTERM_KEY_NONE, U'c', VTERM_MOD_CTRL, "\x03", "03"},
      {"", VTERM_KEY_NONE, U'~', VTERM_MOD_NONE, "~", "7e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string expected = c.bytes;
    PtyTerminal term;
    // Raw mode has to be set before "ready": in cooked mode the carriage return would arrive as a
    // newline, Ctrl-C would raise a signal, and od would get nothing until a line was complete.
    // Raw mode also stops newline translation on output, hence the explicit \r\n. od exits after
    // exactly the expected number of bytes.
    term.start(shell("stty raw -echo; printf '" + std::string(c.mode) + "ready\\r\\n'; od -An -tx1 -N" +
                     std::to_string(expected.size())));
    // The mode sequence precedes "ready" in the output, so the encoder already follows it when the
    // key is pressed.
    ASSERT_TRUE(term.wait_until(shows("ready"), WAIT));
    const std::string sent = c.key != VTERM_KEY_NONE ? term.press(c.key, c.mod) : term.type(c.ch, c.mod);
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(term.wait_until(shows(c.shown), WAIT));
    EXPECT_EQ(term.wait_exit(WAIT).code, 0);
  }
}

TEST(PtyTerminal, StartsInCookedModeAndReadsTheModesAsTheyAreNow) {
  PtyTerminal term;
  // Read before a program is started, so these are the modes the pty itself begins with.
  const termios& before = term.initial_modes();
  EXPECT_TRUE(before.c_lflag & ICANON);
  EXPECT_TRUE(before.c_lflag & ECHO);
  EXPECT_TRUE(before.c_lflag & ISIG);
  EXPECT_TRUE(before.c_oflag & ONLCR);
  term.start(
      shell("read line; echo \"got:$line\"; stty raw -echo; printf ready; dd bs=1 count=1 2>/dev/null"));
  term.type_text("abc");
  // The shell is still inside its read and has been sent no Enter, so the letters can only come
  // from the pty's echo.
  ASSERT_TRUE(term.wait_until(shows("abc"), WAIT)) << "the line discipline echoes";
  term.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(term.wait_until(shows("ready"), WAIT));
  EXPECT_NE(term.screen_text().find("got:abc"), std::string::npos);
  const termios now = term.current_modes();
  EXPECT_FALSE(now.c_lflag & ICANON);
  EXPECT_FALSE(now.c_lflag & ECHO);
  // One byte without Enter is enough for dd, because canonical mode is now off.
  term.type(U'x');
  EXPECT_EQ(term.wait_exit(WAIT).code, 0);
  EXPECT_FALSE(term.current_modes().c_lflag & ECHO) << "the modes stay readable after the end";
  EXPECT_TRUE(term.initial_modes().c_lflag & ECHO);
}

TEST(PtyTerminal, RunsTheProgramInItsOwnSessionWithTheGivenPlaceAndEnvironment) {
  const testkit::TempDir tools("vsw-tools");
  const testkit::TempDir work("vsw-work");
  // ${LINES-none} prints "none" only for an unset variable. LINES=99 therefore shows that a value
  // given in the launch arrives, while COLUMNS, which the launch does not set, must be absent.
  tools.write("show-env",
              "#!/bin/sh\n"
              "pwd -P\n"
              "echo \"$TERM|$LANG|$LC_ALL|$VSW_EXTRA|${LINES-none}|${COLUMNS-none}\"\n"
              "echo \"PATH=$PATH\"\n"
              "stty size\n"
              "read x\n",
              std::filesystem::perms(0755));
  Launch launch;
  // Without a slash the name is looked up on launch.path, whose first entry is the directory
  // holding the script.
  launch.argv = {"show-env"};
  launch.path = tools.path().string() + ":/usr/bin:/bin";
  launch.working_dir = work.path().string();
  launch.env = {{"VSW_EXTRA", "yes"}, {"LINES", "99"}};
  PtyTerminal term;
  term.start(launch);
  // The size is the last thing printed, so the earlier lines are on the screen by now, and the
  // read keeps the process alive for the /proc lookup below.
  ASSERT_TRUE(term.wait_until(shows("25 80"), WAIT));
  const std::string text = term.screen_text();
  EXPECT_NE(text.find(work.path().string()), std::string::npos) << text;
  EXPECT_NE(text.find("xterm-256color|C.UTF-8|C.UTF-8|yes|99|none"), std::string::npos) << text;
  // Found only while it fits on one row: "PATH=" and ":/usr/bin:/bin" take 19 of the 80 columns,
  // leaving 61 for the directory.
  EXPECT_NE(text.find("PATH=" + *launch.path), std::string::npos) << text;

  // /proc/<pid>/stat: after the command's name come state, ppid, pgrp, session, tty.
  std::ifstream stat("/proc/" + std::to_string(term.pid()) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The command name stands in parentheses and may itself hold spaces or parentheses, so the
  // fields are counted from the last ')', skipping it and the space after it.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string state;
  long ppid = 0, pgrp = 0, session = 0, tty = 0;
  fields >> state >> ppid >> pgrp >> session >> tty;
  // A session and a process group carry the pid of their leader, so equality here means the
  // program leads both.
  EXPECT_EQ(session, term.pid());
  EXPECT_EQ(pgrp, term.pid());
  EXPECT_NE(tty, 0) << "the pty is the controlling terminal";
}

TEST(PtyTerminal, ReportsHowTheProgramEnded) {
  {
    PtyTerminal term;
    term.start(shell("exit 7"));
    const ExitStatus status = term.wait_exit(WAIT);
    EXPECT_TRUE(status.ended);
    EXPECT_EQ(status.code, 7);
    EXPECT_EQ(status.signal, 0);
    term.start(shell("exit 8"));
    EXPECT_EQ(term.wait_exit(WAIT).code, 8) << "the terminal runs a second program";
  }
  {
    PtyTerminal term;
    // Waiting for "ready" ensures the signal hits the running script rather than a child still
    // being set up.
    term.start(shell("printf ready; read x"));
    ASSERT_TRUE(term.wait_until(shows("ready"), WAIT));
    EXPECT_TRUE(term.running());
    term.send_signal(SIGTERM);
    const ExitStatus status = term.wait_exit(WAIT);
    EXPECT_TRUE(status.ended);
    EXPECT_EQ(status.signal, SIGTERM);
  }
  {
    PtyTerminal term;
    Launch launch;
    launch.argv = {"vsw-no-such-program"};
    launch.path = "/nonexistent";
    term.start(launch);
    // The start itself does not throw: the failure shows as the child's exit status and as a
    // message on the pty, where standard error goes by default.
    EXPECT_EQ(term.wait_exit(WAIT).code, 127);
    EXPECT_NE(term.screen_text().find("cannot execute vsw-no-such-program"), std::string::npos);
  }
}

TEST(PtyTerminal, SendsStandardStreamsWhereTheLaunchSaysAndKeepsTheRestOnThePty) {
  Launch launch = shell(
      "echo \"$TERM|${VSW_GONE-unset}\"; echo to-err >&2; "
      "if read x; then echo read; else echo no-input; fi; "
      "trap 'echo hup >&2' HUP; kill -HUP $$; echo on-pty >/dev/tty");
  // Set here and removed by unset below, which proves that removal is applied last; the script
  // then prints "unset".
  launch.env = {{"VSW_GONE", "set"}};
  launch.unset = {"VSW_GONE"};
  launch.stdin_from = Stream::dev_null;
  launch.stdout_to = Stream::pipe;
  launch.stderr_to = Stream::pipe;
  launch.ignored_signals = {SIGHUP};  // a trap cannot undo an ignored signal in sh
  PtyTerminal term;
  term.start(launch);
  const ExitStatus status = term.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << term.dump();
  EXPECT_EQ(status.code, 0) << status.describe();
  EXPECT_EQ(term.piped_stdout(), "xterm-256color|unset\nno-input\n");
  // Had the trap run, "hup" would follow here; had the signal taken its default action, the exit
  // status above would not be 0.
  EXPECT_EQ(term.piped_stderr(), "to-err\n");
  EXPECT_TRUE(term.wait_until(shows("on-pty"), WAIT)) << "the controlling terminal is still the pty";
}

TEST(PtyTerminal, HangsUpTheTerminalAsAClosedWindowDoes) {
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGHUP ignored" : "SIGHUP by default");
    Launch launch = shell("printf ready; while read x; do :; done; echo input-ended >&2; exit 3");
    // After the hang-up the screen can receive nothing more, so the last message needs a way out
    // other than the pty.
    launch.stderr_to = Stream::pipe;
    if (ignored) launch.ignored_signals = {SIGHUP};
    PtyTerminal term;
    term.start(launch);
    ASSERT_TRUE(term.wait_until(shows("ready"), WAIT));
    term.hang_up();
    EXPECT_TRUE(term.hung_up());
    const ExitStatus status = term.wait_exit(WAIT);
    ASSERT_TRUE(status.ended) << "still running after the hang-up";
    // With SIGHUP ignored the shell lives on until its read fails, leaves the loop and exits with
    // 3; otherwise the signal kills it first.
    if (ignored) {
      EXPECT_EQ(status.code, 3) << "the reads end: " << status.describe();
      EXPECT_EQ(term.piped_stderr(), "input-ended\n");
    } else {
      EXPECT_EQ(status.signal, SIGHUP) << status.describe();
    }
    EXPECT_THROW(term.start(shell("exit 0")), std::runtime_error) << "no terminal to start on";
  }
}

// Whether the process is gone or a zombie, read from /proc/<pid>/stat.
bool ended(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // No stat entry means the process has ended and been reaped.
  if (!std::getline(stat, line)) return true;
  // A zombie counts as ended: the helper is not this process's child, so when it is reaped is up
  // to whoever adopts it.
  return line.substr(line.rfind(')') + 2, 1) == "Z";
}

TEST(PtyTerminal, TakesTheProgramsCommandsWithItWhenItGoes) {
  // Declared outside the block so that the pid survives the terminal, whose destructor runs at the
  // closing brace.
  long helper = 0;
  {
    PtyTerminal term;
    // Deaf to the hang-up that the end of the session sends.
    term.start(shell("trap '' HUP; sleep 100 & echo \"helper=$!\"; wait"));
    // The sleep inherits the ignored SIGHUP and would run for 100 seconds, far beyond WAIT, so its
    // end within the deadline must come from the kill of the process group.
    ASSERT_TRUE(term.wait_until(shows("helper="), WAIT));
    const std::string text = term.screen_text();
    helper = std::stol(text.substr(text.find("helper=") + 7));
    ASSERT_FALSE(ended(helper));
  }
  const auto deadline = std::chrono::steady_clock::now() + WAIT;
  while (!ended(helper) && std::chrono::steady_clock::now() < deadline) {
    // With a count of 0 poll looks at no descriptor and simply sleeps for 5 ms.
    pollfd none{};
    poll(&none, 0, 5);
  }
  EXPECT_TRUE(ended(helper)) << "process " << helper << " outlived the terminal";
}

TEST(PtyTerminal, KeepsTheNormalScreenWhileTheProgramUsesTheAlternateOne) {
  PtyTerminal term;
  // Fed before the start, so it lands on the normal screen before the program switches away from
  // it.
  term.feed("marker on the normal screen\r\n");
  term.start(
      shell("tput smcup; tput civis; printf 'on the alternate screen'; read x; tput cnorm; tput rmcup"));
  ASSERT_TRUE(term.wait_until(shows("on the alternate screen"), WAIT));
  EXPECT_TRUE(term.alternate_screen());
  EXPECT_FALSE(term.cursor_visible());
  EXPECT_EQ(term.screen_text().find("marker"), std::string::npos);
  term.press(VTERM_KEY_ENTER);
  EXPECT_EQ(term.wait_exit(WAIT).code, 0);
  // wait_exit has taken in the final tput sequences, so both flags are already up to date.
  EXPECT_FALSE(term.alternate_screen());
  EXPECT_TRUE(term.cursor_visible());
  // rfind with position 0 tests for a prefix; the rest of the row is trailing blanks.
  EXPECT_EQ(term.row_text(1).rfind("marker on the normal screen", 0), 0u) << term.dump();
}

TEST(PtyTerminal, ResizesThePtyAndTheScreen) {
  PtyTerminal term;
  term.start(shell("stty size; read x; stty size; read x"));
  ASSERT_TRUE(term.wait_until(shows("25 80"), WAIT));
  // Resized while the script is blocked in its first read, so the second stty sees the new size.
  // The arguments are columns then rows, whereas stty prints rows first: "30 100".
  term.resize(100, 30);
  EXPECT_EQ(term.columns(), 100);
  EXPECT_EQ(term.rows(), 30);
  term.press(VTERM_KEY_ENTER);
  EXPECT_TRUE(term.wait_until(shows("30 100"), WAIT));
  // The row holds only ASCII, so its byte length equals the new column count.
  EXPECT_EQ(term.row_text(1).size(), 100u);
}

TEST(PtyTerminal, CountsOutputAndExplainsAFailedWait) {
  PtyTerminal term;
  term.start(shell("printf abc; read x; printf 'then more'"));
  ASSERT_TRUE(term.wait_until(shows("abc"), WAIT));
  EXPECT_GE(term.bytes_received(), 3u);
  term.mark();
  EXPECT_EQ(term.bytes_since_mark(), 0u);
  // The script is blocked in its read, so the quiet spell is sure to come.
  EXPECT_TRUE(term.wait_quiet(50ms, WAIT));
  // The program is still running, so this wait can fail only by its time-out; the one after Enter
  // fails because the program ends.
  const WaitResult timed_out = term.wait_until(shows("never shown"), 30ms, "a text that never comes");
  EXPECT_FALSE(timed_out);
  EXPECT_NE(timed_out.report.find("a text that never comes"), std::string::npos);
  EXPECT_NE(timed_out.report.find(" 1 |abc"), std::string::npos) << timed_out.report;

  term.press(VTERM_KEY_ENTER);
  const WaitResult ended = term.wait_until(shows("never shown"), WAIT);
  EXPECT_FALSE(ended);
  EXPECT_NE(ended.report.find("exited with status 0"), std::string::npos) << ended.report;
  EXPECT_NE(ended.report.find("then more"), std::string::npos) << "the last output was taken in";
  EXPECT_GT(term.bytes_since_mark(), 0u);
  EXPECT_NE(term.output_since_mark().find("then more"), std::string::npos);
  // "abc" came before the mark and is left out here, although it is still on the screen.
  EXPECT_EQ(term.output_since_mark().find("abc"), std::string::npos);
}

}  // namespace
}  // namespace vsw::pty

// The utility's ways out: its own, signals from outside, a hang-up and a
// stop; every one gives the terminal back as it was found.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "driver/setup.h"
#include "e2e/e2e_support.h"
#include "settings/settings_record.h"

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;

// What the fake sibling prints before it ends.

// How the program is made to end, and how it must end.
struct Ending {
  const char* name;
  bool saves;     // SAVE with a sibling that succeeds, before anything else
  Keys keys;      // pressed next; the program's own ways out end here
  int signal;     // then sent from outside; 0 for none
  int code;       // the exit status; -1 when it must die of `killed_by`
  int killed_by;  // 0 when it must exit
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class Endings : public ::testing::TestWithParam<Ending> {};

TEST_P(Endings, GiveTheTerminalBackAsItWasFound) {
  const Ending& ending = GetParam();
  Session s;
  s.install_fake_sibling("echo '" + std::string(SIBLING_DONE) + "'");
  ASSERT_TRUE(s.start());
  if (ending.saves) {
    s.press(DOWN * 6);
    s.term().mark();
    s.press(ENTER);
    ASSERT_TRUE(s.back_from_sibling(SIBLING_DONE));
    ASSERT_TRUE(s.shows_model());
  }
  for (const Key& key : ending.keys) {
    if (!s.term().running()) break;
    s.press(key);
    if (ModelInFolder(s.keys(), {}).ended()) break;
    ASSERT_TRUE(s.shows_model());
  }
  if (ending.signal != 0) s.term().send_signal(ending.signal);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.code, ending.code) << status.describe();
  EXPECT_EQ(status.signal, ending.killed_by) << status.describe();
  EXPECT_TRUE(gives_terminal_back(s.term()));
  EXPECT_EQ(s.term().row_text(1).rfind(Session::MARKER, 0), 0u) << "the shell's screen is back\n"
                                                                << s.term().dump();
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, Endings,
    ::testing::Values(Ending{"ExitConfirmed", false, {UP, ENTER, ENTER}, 0, 0, 0},
                      Ending{"TildeInValueMenu", false, {ENTER, ENTER, character('~')}, 0, 0, 0},
                      // The sibling's turn hands the screen over and takes it back on the way.
                      Ending{"ExitAfterSave", true, {DOWN, ENTER, ENTER}, 0, 0, 0},
                      Ending{"SigtermAfterSave", true, {}, SIGTERM, 128 + SIGTERM, 0},
                      // Signals come in the main menu, a category menu, a value menu and the exit dialog.
                      Ending{"Sigterm", false, {}, SIGTERM, 128 + SIGTERM, 0},
                      Ending{"Sighup", false, {ENTER}, SIGHUP, 128 + SIGHUP, 0},
                      Ending{"Sigint", false, {ENTER, ENTER}, SIGINT, 128 + SIGINT, 0},
                      Ending{"Sigquit", false, {UP, ENTER}, SIGQUIT, 128 + SIGQUIT, 0},
                      // A crash dies of its own signal, the terminal given back first.
                      Ending{"Sigsegv", false, {DOWN, ENTER}, SIGSEGV, -1, SIGSEGV},
                      Ending{"Sigabrt", false, {}, SIGABRT, -1, SIGABRT},
                      Ending{"SigsegvAfterSave", true, {}, SIGSEGV, -1, SIGSEGV}),
    [](const auto& param) { return std::string(param.param.name); });

struct HangUp {
  const char* name;
  bool hang_up_ignored;  // as under nohup: only the end of input tells
};

void PrintTo(const HangUp& hang_up, std::ostream* out) { *out << hang_up.name; }

class HangUps : public ::testing::TestWithParam<HangUp> {};

TEST_P(HangUps, EndTheProgramPromptly) {
  Session s;
  pty::Launch launch = s.launch();
  if (GetParam().hang_up_ignored) launch.ignored_signals = {SIGHUP};
  ASSERT_TRUE(s.start(launch)) << "the start-up screen";
  s.term().hang_up();
  // A program that spun on its dead terminal instead would be killed here.
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << "still running " << WAIT.count() << " ms after the hang-up";
  EXPECT_EQ(status.signal, 0) << status.describe();
  if (GetParam().hang_up_ignored)
    EXPECT_EQ(status.code, 0) << "the end of input leads to the shutdown path";
  else
    EXPECT_EQ(status.code, 128 + SIGHUP) << "a hang-up ends as SIGHUP does, whichever the program saw first";
  EXPECT_FALSE(fs::exists(s.work() / HANDOFF_FILE));
}

INSTANTIATE_TEST_SUITE_P(MasterClosed, HangUps,
                         ::testing::Values(HangUp{"HangUpSignal", false}, HangUp{"EndOfInput", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// Endings at the prompt after a failed sibling, where the program waits for
// a key in raw modes of its own on the shell's screen.
// The failure line of a sibling that exits 3, and the key it waits for.
const std::string FAILURE_PROMPT =
    std::string(SIBLING_COMMAND) + " ended with status 3. Press any key to return.";

// SAVE, then the failure line shown and its wait for a key begun, in raw modes of its own.
::testing::AssertionResult reaches_the_failure_prompt(Session& s) {
  s.press(DOWN * 6 + ENTER);
  if (::testing::AssertionResult shown = s.shows_text(FAILURE_PROMPT); !shown) return shown;
  pty::PtyTerminal& t = s.term();
  if (const pty::WaitResult raw = t.wait_until(
          [&](const pty::PtyTerminal&) { return !same_modes(t.initial_modes(), t.current_modes()); }, WAIT,
          "the prompt's raw modes");
      !raw)
    return ::testing::AssertionFailure() << raw.report;
  return ::testing::AssertionSuccess();
}

struct PromptEnding {
  const char* name;
  int signal;
  int code;       // -1 when it must die of the signal
  bool new_line;  // the prompt's line is ended, as a key ends it
};

void PrintTo(const PromptEnding& ending, std::ostream* out) { *out << ending.name; }

class PromptEndings : public ::testing::TestWithParam<PromptEnding> {};

TEST_P(PromptEndings, GiveTheModesBack) {
  const PromptEnding& ending = GetParam();
  Session s;
  s.install_fake_sibling("exit 3");
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(reaches_the_failure_prompt(s));
  pty::PtyTerminal& t = s.term();
  const int row = row_containing(t, FAILURE_PROMPT);
  t.send_signal(ending.signal);
  const pty::ExitStatus status = t.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << t.dump();
  if (ending.code >= 0)
    EXPECT_EQ(status.code, ending.code) << status.describe();
  else
    EXPECT_EQ(status.signal, ending.signal) << status.describe();
  EXPECT_TRUE(gives_terminal_back(t));
  if (ending.new_line) {
    EXPECT_EQ(t.cursor_row(), row + 1) << t.dump();
    EXPECT_EQ(t.cursor_column(), 1) << t.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(AtThePrompt, PromptEndings,
                         ::testing::Values(PromptEnding{"Sigterm", SIGTERM, 128 + SIGTERM, true},
                                           PromptEnding{"Sigusr1", SIGUSR1, -1, true},
                                           PromptEnding{"Sigsegv", SIGSEGV, -1, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// Endings while the sibling's job still has a process left: SIGTERM and
// SIGHUP, and a hang-up, are passed on to the job, which is waited for a
// short time; then the program ends as the signal asks.
struct JobEnding {
  const char* name;
  // The sibling: it writes the pid of a process of its job that lives on
  // into $PID_FILE, then says it runs.
  const char* script;
  int signal;  // sent to the program; 0 for a hang-up
  int code;
};

void PrintTo(const JobEnding& ending, std::ostream* out) { *out << ending.name; }

class SiblingEndings : public ::testing::TestWithParam<JobEnding> {};

TEST_P(SiblingEndings, ArePassedOnAndEndTheProgram) {
  const JobEnding& ending = GetParam();
  Session s;
  const fs::path pid_file = s.work().parent_path() / "sibling-pid";
  s.install_fake_sibling("PID_FILE='" + pid_file.string() + "'\n" + ending.script);
  ASSERT_TRUE(s.start());
  s.press(DOWN * 6 + ENTER);
  pty::PtyTerminal& t = s.term();
  ASSERT_TRUE(s.shows_text("sibling runs"));
  pid_t sibling = 0;
  std::ifstream(pid_file) >> sibling;
  ASSERT_GT(sibling, 0);
  // What outlives the program is this test's to end.
  const struct JobGuard {
    pid_t group;
    ~JobGuard() {
      if (group > 0) kill(-group, SIGKILL);
    }
  } guard{getpgid(sibling)};
  ASSERT_GT(guard.group, 0);
  if (ending.signal != 0)
    t.send_signal(ending.signal);
  else
    t.hang_up();
  const pty::ExitStatus status = t.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << "still running " << WAIT.count() << " ms later\n" << t.dump();
  EXPECT_EQ(status.code, ending.code) << status.describe();
  if (ending.signal != 0) {
    EXPECT_TRUE(gives_terminal_back(t));
  }
}

// The sibling's own ending is left behind in the background; the stubborn
// one ignores both signals and loops, and is waited for only a short time.
constexpr const char* LEFT_BEHIND = "sleep 30 &\necho $! > \"$PID_FILE\"\necho 'sibling runs'\nexit 0";
constexpr const char* STUBBORN =
    "trap '' HUP TERM\necho $$ > \"$PID_FILE\"\necho 'sibling runs'\nwhile :; do sleep 0.1; done";

INSTANTIATE_TEST_SUITE_P(
    WhileTheSiblingRuns, SiblingEndings,
    ::testing::Values(JobEnding{"SigtermWithABackgroundProcess", LEFT_BEHIND, SIGTERM, 128 + SIGTERM},
                      JobEnding{"SighupWithABackgroundProcess", LEFT_BEHIND, SIGHUP, 128 + SIGHUP},
                      JobEnding{"SigtermIgnored", STUBBORN, SIGTERM, 128 + SIGTERM},
                      JobEnding{"SighupIgnored", STUBBORN, SIGHUP, 128 + SIGHUP},
                      JobEnding{"HangUpIgnored", STUBBORN, 0, 128 + SIGHUP}),
    [](const auto& param) { return std::string(param.param.name); });

// SIGINT and SIGQUIT from outside are not passed on: they wait for the
// sibling, then end the program at once, with no key at its failure line.
TEST(SiblingEnding, SigintWhileItRunsEndsTheProgramOnceItHasEnded) {
  Session s;
  const fs::path go = s.work().parent_path() / "sibling-may-end";
  s.install_fake_sibling("echo 'sibling runs'\ni=0\nwhile [ ! -e '" + go.string() +
                         "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\nexit 3");
  ASSERT_TRUE(s.start());
  s.press(DOWN * 6 + ENTER);
  pty::PtyTerminal& t = s.term();
  ASSERT_TRUE(s.shows_text("sibling runs"));
  const uint64_t before = pty::bytes_read(t.pid());
  t.send_signal(SIGINT);
  ASSERT_TRUE(t.wait_until([&](const pty::PtyTerminal&) { return pty::bytes_read(t.pid()) > before; }, WAIT,
                           "the program to take the signal"));
  EXPECT_TRUE(t.running()) << "the sibling runs on";
  std::ofstream(go).put('\n');
  const pty::ExitStatus status = t.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << t.dump();
  EXPECT_EQ(status.code, 128 + SIGINT) << status.describe();
  EXPECT_TRUE(gives_terminal_back(t));
}

// A stop from outside, as a job-control shell sees it: the utility in a job
// of its own under a shell that then stops itself, so that the test can see
// both stopped, and that brings the job back with "fg" once continued.
TEST(Stop, GivesTheTerminalBackAndRepaintsEverythingOnContinue) {
  Session s;
  pty::Launch launch = s.launch();
  ASSERT_TRUE(s.start(as_shell_job(launch)));
  s.press(DOWN);
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model());
  pty::PtyTerminal& t = s.term();
  const pid_t shell = t.pid();
  const pid_t job = pty::foreground_group(shell);
  ASSERT_GT(job, 0);
  ASSERT_NE(job, shell) << "the utility runs as a job of its own";
  const JobGuard guard(job);

  ASSERT_TRUE(stop_job(t, job));
  EXPECT_TRUE(same_modes(t.initial_modes(), t.current_modes())) << "while stopped";
  EXPECT_TRUE(t.wait_until([](const pty::PtyTerminal& term) { return !term.alternate_screen(); }, WAIT,
                           "the normal screen while stopped"));
  EXPECT_TRUE(t.cursor_visible()) << "while stopped";

  // The shell continues, and "fg" continues the job in the foreground.
  t.send_signal(SIGCONT);
  ASSERT_TRUE(s.shows_model()) << "the whole screen after the continue";
  EXPECT_TRUE(t.alternate_screen());
  s.press(DOWN);
  ASSERT_TRUE(s.shows_model());
  s.press(LEFT);
  ASSERT_TRUE(s.shows_model());
  s.press(UP * 2);
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model()) << "the exit dialog";
  s.press(ENTER);
  const pty::ExitStatus status = t.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << t.dump();
  EXPECT_EQ(status.code, 0) << status.describe();
  EXPECT_TRUE(gives_terminal_back(t));
}

// Started as a session of its own, as a terminal emulator starts it, the
// utility forms an orphaned process group, for which the system discards
// stop signals: it does not stop, and must go on with its screen.
TEST(Stop, ThatTheSystemDiscardsLeavesTheMenusUsable) {
  Session s;
  ASSERT_TRUE(s.start());
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model());
  // The signal has been taken once the program has read its byte from its signal pipe.
  const uint64_t before = pty::bytes_read(s.term().pid());
  s.term().send_signal(SIGTSTP);
  ASSERT_TRUE(
      s.term().wait_until([&](const pty::PtyTerminal& t) { return pty::bytes_read(t.pid()) > before; }, WAIT,
                          "the program to take the signal"));
  EXPECT_NE(pty::process_state(s.term().pid()), 'T');
  ASSERT_TRUE(s.shows_model()) << "the menus after the stop that did not happen";
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model()) << "the keys reach the menus";
}

// Stopped at the failure line and brought back with "fg", the program shows
// that line again where the shell left the cursor: the key it waits for
// would otherwise be asked for by nothing on the screen.
TEST(Stop, AtTheFailureLineShowsItAgainOnContinue) {
  Session s;
  s.install_fake_sibling("exit 3");
  // The job's shell reports the stop on lines of its own, as an interactive one does.
  pty::Launch launch = as_shell_job(s.launch());
  launch.argv[2] = "set -m; \"$0\"; printf '\\n[1]+  Stopped\\n'; kill -STOP $$; fg; exit $?";
  ASSERT_TRUE(s.start(launch));
  ASSERT_TRUE(reaches_the_failure_prompt(s));
  pty::PtyTerminal& t = s.term();
  const pid_t job = pty::foreground_group(t.pid());
  ASSERT_GT(job, 0);
  const JobGuard guard(job);
  ASSERT_TRUE(stop_job(t, job));
  t.send_signal(SIGCONT);
  ASSERT_TRUE(t.wait_until(
      [&](const pty::PtyTerminal& term) {
        return term.row_text(term.cursor_row()).find(FAILURE_PROMPT) != std::string::npos;
      },
      WAIT, "the failure line on the cursor's row after the continue"))
      << t.dump();
  s.press_unseen(ENTER);
  EXPECT_TRUE(s.shows_model(MAIN_MENU_AREA)) << "a key returns to the menus";
}

}  // namespace
}  // namespace vsw::e2e

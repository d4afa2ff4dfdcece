#include "terminal/job.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace vsw {
namespace {

using std::chrono::steady_clock;

// Once the terminal shows `wait_for` (after what the step before waited
// for), type `send`.
struct Exchange {
  std::string wait_for;
  std::string send;
};

struct Outcome {
  std::string report;            // what the caller (and the shell above it) wrote
  std::string screen;            // everything the terminal showed
  std::string screen_at_report;  // what it had shown when the caller's report came
};

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// The caller: runs the job and says how it ended, who has the terminal and
// whether it echoes.
[[noreturn]] void call_and_report(const std::string& command, int report_fd) {
  const int code = run_foreground_job(command.c_str(), STDIN_FILENO);
  const bool ours = tcgetpgrp(STDIN_FILENO) == getpgrp();
  termios modes{};
  tcgetattr(STDIN_FILENO, &modes);
  dprintf(report_fd, "status %d, terminal %s, echo %s\n", code, ours ? "ours" : "not ours",
          (modes.c_lflag & ECHO) != 0 ? "on" : "off");
  _exit(0);
}

// What an interactive shell does for the caller: a foreground process group
// of its own, and `fg` whenever it stops.
[[noreturn]] void shell_for_caller(const std::string& command, int report_fd) {
  signal(SIGTTOU, SIG_IGN);
  const pid_t caller = fork();
  if (caller == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    call_and_report(command, report_fd);
  }
  setpgid(caller, caller);
  tcsetpgrp(STDIN_FILENO, caller);
  for (;;) {
    int status = 0;
    if (waitpid(caller, &status, WUNTRACED) < 0) _exit(1);
    if (!WIFSTOPPED(status)) _exit(0);
    const pid_t holder = tcgetpgrp(STDIN_FILENO);
    termios modes{};
    tcgetattr(STDIN_FILENO, &modes);
    dprintf(report_fd, "caller stopped, terminal %s, echo %s\n",
            holder == caller ? "the caller's" : "elsewhere", (modes.c_lflag & ECHO) != 0 ? "on" : "off");
    write_all(STDOUT_FILENO, "[fg]\r\n");
    tcsetpgrp(STDIN_FILENO, caller);
    kill(-caller, SIGCONT);
  }
}

// Runs `command` as a foreground job in a fresh pseudo-terminal session and
// plays `script` on its keyboard. The caller runs under a shell, or (with
// caller_leads_session) leads the session itself, where the system discards
// its stop signals.
Outcome run_in_session(const std::string& command, const std::vector<Exchange>& script,
                       bool caller_leads_session = false) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe2";
  int master = -1;
  const pid_t session = forkpty(&master, nullptr, nullptr, nullptr);
  if (session == 0) {
    close(report[0]);
    const rlimit no_core{0, 0};  // a shell killed by Ctrl+\ leaves no core file behind
    setrlimit(RLIMIT_CORE, &no_core);
    if (caller_leads_session) call_and_report(command, report[1]);
    shell_for_caller(command, report[1]);
  }
  close(report[1]);
  Outcome out;
  if (session < 0) {
    ADD_FAILURE() << "forkpty";
    close(report[0]);
    return out;
  }
  size_t step = 0;
  size_t searched_from = 0;
  bool report_open = true;
  const auto deadline = steady_clock::now() + std::chrono::seconds(20);
  while (report_open && steady_clock::now() < deadline) {
    if (step < script.size()) {
      const size_t at = out.screen.find(script[step].wait_for, searched_from);
      if (at != std::string::npos) {
        searched_from = at + script[step].wait_for.size();
        write_all(master, script[step].send);
        ++step;
        continue;
      }
    }
    pollfd fds[2] = {{master, POLLIN, 0}, {report[0], POLLIN, 0}};
    if (poll(fds, 2, 100) <= 0) continue;
    char buffer[512];
    // The terminal first: what the job showed before the caller reported.
    if (fds[0].revents != 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) out.screen.append(buffer, static_cast<size_t>(n));
    }
    if (fds[1].revents != 0) {
      const ssize_t n = read(report[0], buffer, sizeof buffer);
      if (n <= 0) report_open = false;
      if (n > 0) out.report.append(buffer, static_cast<size_t>(n));
      if (out.screen_at_report.empty() && out.report.find("status") != std::string::npos)
        out.screen_at_report = out.screen;
    }
  }
  EXPECT_FALSE(report_open) << "timed out; the terminal showed: " << out.screen;
  EXPECT_EQ(step, script.size()) << "the terminal never showed \""
                                 << script[std::min(step, script.size() - 1)].wait_for
                                 << "\"; it showed: " << out.screen;
  kill(-session, SIGKILL);
  close(report[0]);
  close(master);
  waitpid(session, nullptr, 0);
  return out;
}

TEST(ForegroundJobTest, StatusOfTheShell) {
  struct Case {
    const char* command;
    int code;
  };
  const std::vector<Case> cases = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"exit 255", 255},
      {"kill -TERM $$", 128 + SIGTERM},
      {"kill -KILL $$", 128 + SIGKILL},
      {"no-such-command-here 2>/dev/null", 127},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_in_session(c.command, {}).report,
              "status " + std::to_string(c.code) + ", terminal ours, echo on\n")
        << c.command;
  }
}

// A job that read in the background would be stopped by SIGTTIN; the
// keyboard's signals reach the job and not its caller, which reports.
TEST(ForegroundJobTest, TheJobHasTheKeyboard) {
  struct Case {
    const char* what;
    std::vector<Exchange> script;
    const char* report;
  };
  const std::vector<Case> cases = {
      {"a line read", {{"ready", "7\n"}}, "status 7, terminal ours, echo on\n"},
      {"Ctrl+C", {{"ready", "\x03"}}, "status 130, terminal ours, echo on\n"},
      {"Ctrl+\\", {{"ready", "\x1C"}}, "status 131, terminal ours, echo on\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_in_session("echo ready; read x; exit $x", c.script).report, c.report) << c.what;
}

// The shell dies of Ctrl+\ while a child that ignores INT and QUIT reads on;
// the caller must wait for that child and keep off the keyboard meanwhile.
TEST(ForegroundJobTest, WaitsForAChildThatOutlivesItsShell) {
  const std::string command =
      "(trap '' INT QUIT; echo ready; while kill -0 $$ 2>/dev/null; do sleep 0.01; done;"
      " echo orphaned; read x </dev/tty; echo \"got $x\") & wait";
  const Outcome out = run_in_session(command, {{"ready", "\x1C"}, {"orphaned", "hello\n"}});
  EXPECT_EQ(out.report, "status 131, terminal ours, echo on\n");
  EXPECT_NE(out.screen_at_report.find("got hello"), std::string::npos)
      << "the caller reported before the child was done; the terminal showed: " << out.screen_at_report;
}

// The job turns echo off: stopped, the terminal is back in the caller's
// modes; resumed, in the job's, which it keeps when the job ends.
TEST(ForegroundJobTest, CtrlZStopsTheCallerWithTheTerminalAndFgResumesTheJob) {
  const Outcome out =
      run_in_session("stty -echo; echo ready; read x; exit $x", {{"ready", "\x1A"}, {"[fg]", "5\n"}});
  EXPECT_EQ(out.report,
            "caller stopped, terminal the caller's, echo on\nstatus 5, terminal ours, echo off\n");
}

// A session leader's group is orphaned: its stop is discarded and the job
// must simply go on.
TEST(ForegroundJobTest, ADiscardedStopResumesTheJob) {
  const Outcome out = run_in_session("echo ready; read x; exit $x", {{"ready", "\x1A"}, {"", "4\n"}},
                                     /*caller_leads_session=*/true);
  EXPECT_EQ(out.report, "status 4, terminal ours, echo on\n");
}

TEST(ForegroundJobTest, WithoutATerminalTheCommandJustRuns) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  EXPECT_EQ(run_foreground_job("exit 9", -1), 9);
  EXPECT_EQ(run_foreground_job("kill -INT $$", pipe_fds[0]), 128 + SIGINT);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

// What the caller ignores or blocks would stay so in the shell, which
// cannot undo an ignored signal it inherits.
TEST(ForegroundJobTest, TheShellStartsWithDefaultSignals) {
  struct sigaction ignore {};
  struct sigaction found {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &found);
  const int code_ignored = run_foreground_job("kill -INT $$; exit 5", -1);
  sigaction(SIGINT, &found, nullptr);
  EXPECT_EQ(code_ignored, 128 + SIGINT) << "a signal the caller ignores";

  sigset_t term;
  sigset_t found_mask;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, &found_mask);
  const int code_blocked = run_foreground_job("kill -TERM $$; exit 5", -1);
  sigprocmask(SIG_SETMASK, &found_mask, nullptr);
  EXPECT_EQ(code_blocked, 128 + SIGTERM) << "a signal the caller blocks";
}

}  // namespace
}  // namespace vsw

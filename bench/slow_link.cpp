/*
 * Runs a program on a pseudo-terminal and drains its output at a limited rate, timing how long the
 * answer to a burst of keys takes. Output not yet read stays in the pty, and once that is full the
 * program's writes block, as on a slow line. The order matters: the first screen and any trailing
 * output are read at full speed, then the keys are written, and only then do the clock and the
 * byte allowance start.
 */
#include "slow_link.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vsw::bench {

int64_t cpu_microseconds(pid_t pid) {
  // schedstat counts nanoseconds on the CPU; stat's ticks are too coarse for a key.
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  int64_t ns = -1;
  // Whole microseconds, rounded down: 1999 ns gives 1.
  if (in >> ns) return ns / 1000;
  return -1;
}

namespace {

using Clock = std::chrono::steady_clock;
// Applied twice, to the first screen and afresh to the output after the keys.
constexpr auto WAIT = std::chrono::seconds(10);

}  // namespace

SlowLinkResult run_slow_link(const std::vector<std::string>& argv, const std::string& dir,
                             const std::string& keys, int bytes_per_second, pty::PtyTerminal& emulator,
                             const std::function<bool(const pty::PtyTerminal&)>& started,
                             const std::function<bool(const pty::PtyTerminal&)>& done) {
  SlowLinkResult result;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    result.why = "forkpty failed";
    return result;
  }
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("HOME", dir.c_str(), 1);
    // _exit skips the exit handlers and stdio buffers the child copied from its parent.
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }

  char buffer[4096];
  // Returns 0 when nothing came in time and a negative value when the read fails, as it does on
  // Linux once the program has closed its side.
  const auto read_some = [&](size_t most, int timeout_ms) -> ssize_t {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return 0;
    const ssize_t n = read(master, buffer, std::min(most, sizeof buffer));
    if (n > 0) emulator.feed(std::string_view(buffer, static_cast<size_t>(n)));
    return n;
  };
  // Every return after the fork goes through here, so neither a child nor the descriptor is left
  // behind. An exited child stays a zombie until waitpid, so its pid cannot have been reused.
  const auto finish = [&] {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
  };

  auto deadline = Clock::now() + WAIT;
  while (!started(emulator)) {
    if (Clock::now() > deadline || read_some(sizeof buffer, 10) < 0) {
      result.why = "the first screen never came";
      finish();
      return result;
    }
  }
  // Whatever else the start-up sends is taken in before the keys.
  while (read_some(sizeof buffer, 50) > 0) {
  }

  if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    result.why = "the keys could not be typed";
    finish();
    return result;
  }
  const auto t0 = Clock::now();
  deadline = t0 + WAIT;
  uint64_t taken = 0;
  auto last_byte = t0;
  // The screen wanted may show on the way (a menu that wraps round shows it
  // more than once), so the reading goes on until the line is quiet.
  constexpr auto QUIET = std::chrono::milliseconds(200);
  for (;;) {
    const auto now = Clock::now();
    if (now > deadline) {
      result.why = "the output never ended";
      finish();
      return result;
    }
    // Both are needed: silence alone may come before the wanted screen, and that screen alone may
    // be passing.
    if (now - last_byte > QUIET && done(emulator)) break;
    const double elapsed = std::chrono::duration<double>(now - t0).count();
    // The allowance is a total since t0: at 960 bytes a second, 0.5 s allows 480, so with 470
    // taken at most 10 more are read.
    const auto allowed = static_cast<uint64_t>(elapsed * bytes_per_second);
    if (allowed <= taken) {
      pollfd none{};
      poll(&none, 0, 1);  // the line is busy: a millisecond passes
      continue;
    }
    const ssize_t n = read_some(static_cast<size_t>(allowed - taken), 1);
    if (n < 0) {
      result.why = "the program ended";
      finish();
      return result;
    }
    if (n > 0) last_byte = Clock::now();
    taken += static_cast<uint64_t>(n);
  }
  // Measured to the last byte, so the quiet wait that ended the loop is not counted.
  result.seconds = std::chrono::duration<double>(last_byte - t0).count();
  result.bytes = taken;
  result.ok = true;
  finish();
  return result;
}

}  // namespace vsw::bench

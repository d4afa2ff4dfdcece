// A program on a pseudo-terminal whose output is read no faster than a slow
// serial line carries it, and the CPU time a program has used.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "harness/pty_terminal.h"

namespace vsw::bench {

// CPU time (user and system) of a running process, in microseconds; -1
// once it has gone.
int64_t cpu_microseconds(pid_t pid);

struct SlowLinkResult {
  bool ok = false;
  std::string why;     // when not ok
  double seconds = 0;  // from the keys to the last byte
  uint64_t bytes = 0;  // read in that time
};

// Starts `argv` on an 80x25 pseudo-terminal (TERM=xterm-256color,
// C.UTF-8, in `dir` with HOME there), reads at full speed until `started`
// holds, types `keys` at once, then reads at `bytes_per_second` until the
// output stops and `done` holds. The screen is kept by `emulator`, which is
// fed every byte.
SlowLinkResult run_slow_link(const std::vector<std::string>& argv, const std::string& dir,
                             const std::string& keys, int bytes_per_second, pty::PtyTerminal& emulator,
                             const std::function<bool(const pty::PtyTerminal&)>& started,
                             const std::function<bool(const pty::PtyTerminal&)>& done);

}  // namespace vsw::bench

// What the benchmark measures on top of the pty harness: the peak memory of
// the program under it, and the anatomy of the bytes it wrote.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "harness/pty_terminal.h"

namespace vsw::bench {

// VmHWM of a running process in KiB; -1 once it has gone (a zombie has none).
long peak_resident_kib(pid_t pid);

// Takes in the program's output until it ends, reading its peak memory all
// along so that the last reading is taken just before it exits. Returns the
// highest reading (-1 when none could be taken); false in `ended` when it did
// not end within `timeout`.
long peak_until_exit(pty::PtyTerminal& term, pty::milliseconds timeout, bool& ended);

// Where the bytes of some terminal output go.
struct Anatomy {
  int text_bytes = 0;  // glyphs, UTF-8 included
  int glyphs = 0;
  int sgr_count = 0, sgr_bytes = 0;    // CSI ... m
  int move_count = 0, move_bytes = 0;  // cursor addressing and CR, LF, BS
  int other_count = 0, other_bytes = 0;
  std::string summary() const;
};
Anatomy anatomy_of(std::string_view bytes);

// The bytes with controls shown as cat -v does (ESC as ^[); UTF-8 is left as
// it is, so the glyphs stay readable.
std::string shown(std::string_view bytes);

}  // namespace vsw::bench

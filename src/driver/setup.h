// The driver as the programs see it: the utility's run on a console, from
// start-up to the one shutdown path, and the shell that SAVE runs the
// sibling through. Its loops' own parts are in driver/main_loop.h.
#pragma once

#include <cstdint>
#include <string>

#include "screen/console.h"
#include "settings/settings_record.h"

namespace vsw {

// Runs one command line through the system's command processor and waits for
// it; whoever owns the screen hands it over for the while.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual void run(const char* command_line) = 0;
};

inline constexpr const char* SIBLING_COMMAND = "WRTSET.EXE";

// What a shell says after `command_line` ended with `code` (its exit status,
// 128 + N after signal N, -1 when it could not be started), before it waits
// for a key: empty after a good run, which comes back at once. `not_found`:
// the shell could not find the command, which each system's shell reports
// with a status of its own (127 for /bin/sh, 9009 for cmd.exe).
std::string command_failure(const char* command_line, int code, bool not_found);

// Runs the utility on `con` until one of its ways out; `record` is the
// working record, made from `start` at the start: DEFAULT_SETTINGS, or a
// record saved by an earlier run that the user goes on from. Returns the
// program's exit status: every way out (EXIT confirmed, "~" in a value menu,
// the end of input) is an ordinary ending, so it is 0.
int run_setup(Console& con, Shell& shell, SettingsRecord& record,
              const SettingsRecord& start = DEFAULT_SETTINGS);

}  // namespace vsw

// The utility's command line, the same on every system: what a run is
// asked to do, or the status to end with at once. Before the screen is taken,
// so that every answer is a line on standard output or error.
#pragma once

#include "settings/settings_record.h"

namespace vsw {

struct Command {
  bool run = true;  // false: end at once with `status`
  int status = 0;
  bool mouse = true;                        // clicks for the menus, where the terminal reports them
  bool mouse_asked = false;                 // --mouse: clicks even where they are off by default
  SettingsRecord start = DEFAULT_SETTINGS;  // the record to start from
};

// Reads the command line (argv[0] is the program's): --help and --version
// print and end with 0; --mouse, --no-mouse (which wins); at most one FILE, a record checked as
// WRTSET.EXE checks it (status 1 when it is bad); anything else is status 2.
// Messages go to standard output and error, in the form of cli/options.h.
Command read_command_line(int argc, char** argv);

}  // namespace vsw

/*
 * Turns the arguments into a Command: whether to run, the status to end with after an error, the
 * use of the mouse and the record to start from. A lone --help or --version is answered first;
 * then one pass takes the options and at most one file, which is loaded only once every argument
 * has been accepted.
 */
#include "terminal/command_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "record/settings_file.h"
#include "wrtset/record_check.h"

#ifndef VSW_VERSION
// Has to be a string literal, because the --version text joins it to its neighbours at compile
// time.
#define VSW_VERSION "unknown"
#endif

namespace vsw {
namespace {

constexpr const char* USAGE =
    "Usage: vswsetup [--no-mouse] [FILE]\n"
    "       vswsetup --help | --version\n"
    "Sets up the VSW settings of the printer, full-screen on this terminal.\n"
    "With FILE (a TEMP.FIL from an earlier SAVE, or a copy of one), every\n"
    "setting starts as FILE holds it; without it, from the defaults.\n"
    "\n"
    "Keys: Up and Down move the highlight, Enter or Right opens a menu,\n"
    "Left closes it and takes the highlighted value, F1 explains the\n"
    "highlighted item; SAVE writes TEMP.FIL in the current folder and runs\n"
    "WRTSET.EXE, EXIT asks before it ends. A click chooses an item and the\n"
    "wheel moves the highlight; --no-mouse leaves the mouse to the terminal.\n"
    "Files: TEMP.FIL, the 35-byte settings record SAVE writes.\n"
    "\n"
    "More in the manual page: man vswsetup\n";

}  // namespace

Command read_command_line(int argc, char** argv) {
  Command command;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(USAGE, stdout);
    return {.run = false};
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("vswsetup " VSW_VERSION "\n", stdout);
    return {.run = false};
  }
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool alone = std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "--version") == 0;
    // Either word seen here has other arguments beside it, so "--no-mouse --help" is refused, as
    // is a second file. A single "-" counts as a file name, while an unknown option after a file
    // goes on to its own message below.
    if (alone || (file != nullptr && (arg[0] != '-' || arg[1] == '\0'))) {
      std::fprintf(stderr, "vswsetup: too many arguments; try 'vswsetup --help'\n");
      return {.run = false, .status = 2};
    }
    if (std::strcmp(arg, "--no-mouse") == 0) {
      command.mouse = false;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "vswsetup: unknown option '%s'; try 'vswsetup --help'\n", arg);
      return {.run = false, .status = 2};
    } else {
      file = arg;
    }
  }
  // A record to go on from is checked as WRTSET.EXE checks it.
  if (file != nullptr) {
    // An empty string means that the record was loaded into command.start. A file that fails gives
    // status 1, wrong arguments give 2.
    if (const std::string problem = record::load_settings_file(file, command.start); !problem.empty()) {
      std::fprintf(stderr, "vswsetup: %s: %s\n", wrtset::shown(file).c_str(), problem.c_str());
      return {.run = false, .status = 1};
    }
  }
  return command;
}

}  // namespace vsw

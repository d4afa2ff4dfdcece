// vswsetup: the printer set-up utility on the terminal it was started from.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "driver/setup.h"
#include "screen/console.h"
#include "settings/settings_record.h"
#include "terminal/terminal.h"
#include "terminal/terminal_check.h"
#include "wrtset/record_check.h"

#ifndef VSW_VERSION
#define VSW_VERSION "unknown"
#endif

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

// What the command line asks for: a run, with its options, or a status to
// end with at once (after --help, --version or a bad argument).
struct Command {
  bool run = true;
  int status = 0;
  bool mouse = true;
  const char* file = nullptr;  // the record to start from
};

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
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool alone = std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "--version") == 0;
    if (alone || (command.file != nullptr && (arg[0] != '-' || arg[1] == '\0'))) {
      std::fprintf(stderr, "vswsetup: too many arguments; try 'vswsetup --help'\n");
      return {.run = false, .status = 2};
    }
    if (std::strcmp(arg, "--no-mouse") == 0) {
      command.mouse = false;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "vswsetup: unknown option '%s'; try 'vswsetup --help'\n", arg);
      return {.run = false, .status = 2};
    } else {
      command.file = arg;
    }
  }
  return command;
}

}  // namespace

int main(int argc, char** argv) {
  const Command command = read_command_line(argc, argv);
  if (!command.run) return command.status;
  // A record to go on from is checked as WRTSET.EXE checks it, before the
  // screen is taken.
  vsw::SettingsRecord start = vsw::DEFAULT_SETTINGS;
  if (command.file != nullptr) {
    if (const std::string problem = vsw::wrtset::load_record_file(command.file, start); !problem.empty()) {
      std::fprintf(stderr, "vswsetup: %s: %s\n", vsw::wrtset::shown(command.file).c_str(), problem.c_str());
      return 1;
    }
  }
  std::string problem = vsw::terminal_problem();
  // On the heap: its tables are large for a stack.
  std::unique_ptr<vsw::Terminal> terminal;
  if (problem.empty()) {
    try {
      terminal = std::make_unique<vsw::Terminal>(command.mouse);
    } catch (const std::exception& e) {
      problem = e.what();
    }
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "vswsetup: %s\n", problem.c_str());
    return 1;
  }
  int status = 0;
  try {
    vsw::Console con(*terminal);
    vsw::SettingsRecord record{};
    status = vsw::run_setup(con, *terminal, record, start);
    terminal->present(con);
  } catch (const vsw::TerminalSignal& signal) {
    status = 128 + signal.number;
  }
  terminal->close();
  return status;
}

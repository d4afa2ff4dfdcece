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

#ifndef VSW_VERSION
#define VSW_VERSION "unknown"
#endif

namespace {

constexpr const char* USAGE =
    "Usage: vswsetup [--help | --version]\n"
    "Sets up the VSW settings of the printer, full-screen on this terminal.\n"
    "\n"
    "Keys: Up and Down move the highlight, Enter or Right opens a menu,\n"
    "Left closes it and takes the highlighted value; SAVE writes TEMP.FIL in\n"
    "the current folder and runs WRTSET.EXE, EXIT asks before it ends.\n"
    "Files: TEMP.FIL, the 35-byte settings record SAVE writes.\n"
    "\n"
    "More in the manual page: man vswsetup\n";

// What the command line asks for; a message and status when it is not a run.
struct Command {
  bool run = true;
  int status = 0;
};

Command read_command_line(int argc, char** argv) {
  if (argc <= 1) return {};
  const char* arg = argv[1];
  if (argc == 2 && std::strcmp(arg, "--help") == 0) {
    std::fputs(USAGE, stdout);
    return {false, 0};
  }
  if (argc == 2 && std::strcmp(arg, "--version") == 0) {
    std::fputs("vswsetup " VSW_VERSION "\n", stdout);
    return {false, 0};
  }
  if (argc > 2)
    std::fprintf(stderr, "vswsetup: too many arguments; try 'vswsetup --help'\n");
  else if (arg[0] == '-')
    std::fprintf(stderr, "vswsetup: unknown option '%s'; try 'vswsetup --help'\n", arg);
  else
    std::fprintf(stderr, "vswsetup: unexpected argument '%s'; try 'vswsetup --help'\n", arg);
  return {false, 2};
}

}  // namespace

int main(int argc, char** argv) {
  if (const Command command = read_command_line(argc, argv); !command.run) return command.status;
  std::string problem = vsw::terminal_problem();
  // On the heap: its tables are large for a stack.
  std::unique_ptr<vsw::Terminal> terminal;
  if (problem.empty()) {
    try {
      terminal = std::make_unique<vsw::Terminal>();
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
    status = vsw::run_setup(con, *terminal, record);
    terminal->present(con);
  } catch (const vsw::TerminalSignal& signal) {
    status = 128 + signal.number;
  }
  terminal->close();
  return status;
}

/*
 * Turns the arguments into a Command, which tells main either to run or to end at once with a
 * status. The cli helpers split the line; a switch then answers help, version and bad usage
 * directly, and a plain run goes on to the mouse flags and the optional FILE. All output here is
 * plain stdio, so it has to happen before a backend takes the terminal.
 */
#include "present/command_line.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "cli/options.h"
#include "record/settings_file.h"

namespace vsw {
namespace {

constexpr const char* PROGRAM = "vswsetup";

constexpr const char* USAGE =
    "Usage: vswsetup [--mouse | --no-mouse] [FILE]\n"
    "Sets up the VSW settings of the printer, full-screen on this terminal.\n"
    "With FILE (a TEMP.FIL from an earlier SAVE or a copy of one, or a settings\n"
    "text or JSON that vswctl export writes), every setting starts as FILE holds\n"
    "it; without it, from the defaults.\n"
    "\n"
    "      --mouse     clicks even inside GNU screen, where they are off by default\n"
    "      --no-mouse  leave the mouse to the terminal (no clicks, no wheel)\n"
    "  -h, --help      show this help and exit\n"
    "      --version   show the version and the licence and exit\n"
    "Long options may be shortened while they stay unambiguous; -- ends the options.\n"
    "\n"
    "Keys: Up and Down move the highlight, Enter or Right opens a menu,\n"
    "Left closes it and takes the highlighted value, F1 explains the\n"
    "highlighted item, F2 lists every setting and marks those that differ from\n"
    "the defaults; EXIT asks before it ends. A click chooses an item\n"
    "and the wheel moves the highlight, in a terminal that reports clicks\n"
    "and in a Windows console.\n"
    "SAVE writes the 27 settings (32 bytes of a 35-byte record) to TEMP.FIL\n"
    "in the current folder and runs WRTSET.EXE, found on PATH or beside\n"
    "vswsetup. This WRTSET.EXE checks the file and reports the settings; it\n"
    "sends nothing to the printer. A site with a program that programs its\n"
    "printers puts that program on PATH as WRTSET.EXE.\n"
    "\n"
    "Exit status: 0 after EXIT, ~ in a value menu, Escape at the too-small\n"
    "notice, --help or --version; 1 when FILE cannot be used or the terminal\n"
    "cannot be; 2 for a bad command line; 128+N when signal N ends it.\n"
    "More in the manual page (man vswsetup), on Windows in README.txt.\n";

// The options of our own, in the order Command reads them from Parsed::given.
constexpr cli::Flag FLAGS[] = {{"no-mouse"}, {"mouse"}};

// Help and version go to standard output; a failed write is status 1.
int put(const std::string& text) {
  // Cleared first so that an errno left by some earlier call is not reported as the reason for
  // this failure.
  errno = 0;
  // The flush belongs to the test: stdout may be buffered, so a full disk or a closed pipe can
  // show up only here, after fputs has succeeded.
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fputs(cli::output_error_text(PROGRAM, errno).c_str(), stderr);
  return 1;
}

}  // namespace

Command read_command_line(int argc, char** argv) {
  const cli::Parsed line = cli::parse({PROGRAM, FLAGS}, argc, argv);
  switch (line.action) {
    case cli::Parsed::Action::help:
      return {.run = false, .status = put(USAGE)};
    case cli::Parsed::Action::version:
      return {.run = false, .status = put(cli::version_text(PROGRAM))};
    case cli::Parsed::Action::usage_error:
      std::fputs(cli::usage_error_text(PROGRAM, line.error).c_str(), stderr);
      return {.run = false, .status = 2};
    case cli::Parsed::Action::run:
      break;
  }
  Command command;
  // The indexes follow the order of FLAGS, so reordering that array swaps the two options without
  // a compile error. With both given, mouse is false and mouse_asked is true.
  command.mouse = !line.given[0];
  command.mouse_asked = line.given[1];
  // Without FILE, start keeps the DEFAULT_SETTINGS of its initializer.
  if (!line.file) return command;
  // The settings to go on from: a record, checked as WRTSET.EXE checks it, or a settings text.
  const record::ReadProblem problem = record::load_settings_file(*line.file, command.start);
  // An empty message is the sign of success.
  if (!problem.message.empty()) {
    std::fputs((std::string(PROGRAM) + ": " + record::located(*line.file, problem) + "\n").c_str(), stderr);
    // A fresh Command is returned, so nothing the failed load may have put into command.start goes
    // out with it.
    return {.run = false, .status = 1};
  }
  return command;
}

}  // namespace vsw

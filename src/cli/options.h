// The command line of every program here, read the way GNU tools read one
// (through the C library's getopt_long): options and operands in any order,
// -h or --help anywhere before "--" wins over everything else, --version,
// "--" ends the options, a long option may be shortened while it stays
// unambiguous. A program of one FILE takes at most one, and not an empty
// one; a program of commands (vswctl) takes a command word first, then that
// command's own options and its operands. The parser prints nothing: the
// program writes what it returns, in the one form of the messages below.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vsw::cli {

// A program's own option: a flag ("--json", "--no-mouse"), or with an
// argument one that takes a value ("--file FILE").
struct Flag {
  const char* name;                // without the dashes
  char letter = 0;                 // its short form, if any: 'j' for -j
  const char* argument = nullptr;  // the value's name in messages: "FILE"
};

// A command word of a program of commands, with the options it takes.
struct Command {
  const char* name;
  std::span<const Flag> flags = {};
};

struct Program {
  const char* name;  // as its messages name it: "vswsetup", "WRTSET.EXE"
  std::span<const Flag> flags;
  std::span<const Command> commands = {};  // none: a program of one FILE
};

struct Parsed {
  enum class Action { run, help, version, usage_error };
  Action action = Action::run;
  std::string error{};  // for usage_error: what is wrong, one line
  // For run: one entry per flag of the program, or of its command, in order;
  // the value an option with an argument was given last.
  std::vector<bool> given{};
  std::vector<std::string> values{};
  std::optional<std::string> file{};    // a program of one FILE: that FILE
  const Command* command = nullptr;     // a program of commands: the one named
  std::vector<std::string> operands{};  // and what follows it
};

// Reads the line. Every program calls it first, so it also leaves SIGXFSZ
// ignored from there on: a file size limit on standard output then fails a
// write (EFBIG), which the program reports, instead of ending it unheard.
Parsed parse(const Program& program, int argc, char* const argv[]);

// --version: the name, the version of the project, its licence.
std::string version_text(std::string_view program);

// A usage error: what is wrong, then where to look.
//   "WRTSET.EXE: unknown option '--bogus'\nTry 'WRTSET.EXE --help' for more information.\n"
std::string usage_error_text(std::string_view program, std::string_view error);

// A file that cannot be used: "vswsetup: A.FIL: is 34 bytes long, not 35\n".
std::string file_error_text(std::string_view program, std::string_view file, std::string_view reason);

// Standard output refused what was written, `error` the errno it gave (0
// for none known): "vswctl: standard output could not be written: File too large\n".
std::string output_error_text(std::string_view program, int error);

}  // namespace vsw::cli

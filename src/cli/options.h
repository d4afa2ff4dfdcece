// The command line of every program here, read the way GNU tools read one
// (through the C library's getopt_long): options and FILE in any order,
// -h or --help anywhere before "--" wins over everything else, --version,
// "--" ends the options, a long option may be shortened while it stays
// unambiguous. At most one FILE, and not an empty one. The parser prints
// nothing: the program writes what it returns, in the one form of the
// messages below.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vsw::cli {

// A program's own option without an argument: "--json", or "--no-mouse".
struct Flag {
  const char* name;  // without the dashes
};

struct Program {
  const char* name;  // as its messages name it: "vswsetup", "WRTSET.EXE"
  std::span<const Flag> flags;
};

struct Parsed {
  enum class Action { run, help, version, usage_error };
  Action action = Action::run;
  std::string error{};        // for usage_error: what is wrong, one line
  std::vector<bool> given{};  // for run: one per flag, in the program's order
  std::optional<std::string> file{};
};

Parsed parse(const Program& program, int argc, char* const argv[]);

// --version: the name, the version of the project, its licence.
std::string version_text(std::string_view program);

// A usage error: what is wrong, then where to look.
//   "WRTSET.EXE: unknown option '--bogus'\nTry 'WRTSET.EXE --help' for more information.\n"
std::string usage_error_text(std::string_view program, std::string_view error);

// A file that cannot be used: "vswsetup: A.FIL: is 34 bytes long, not 35\n".
std::string file_error_text(std::string_view program, std::string_view file, std::string_view reason);

}  // namespace vsw::cli

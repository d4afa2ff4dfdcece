// vswctl: the utility's settings without the menus, for scripts. It reads
// and writes the same record as SAVE, by the same writer, and names every
// setting and value as the menus spell them.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vsw::ctl {

inline constexpr const char* PROGRAM = "vswctl";

// Exit statuses.
inline constexpr int DONE = 0;
inline constexpr int BAD_DATA = 1;  // also: diff found differences
inline constexpr int BAD_COMMAND_LINE = 2;

// The program, given its arguments without the program name; `in` is read
// by `import -`. Returns the exit status.
int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace vsw::ctl

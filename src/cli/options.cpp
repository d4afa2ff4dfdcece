#include "cli/options.h"

#include <getopt.h>

#include <cstring>

#include "cli/visible.h"

#ifndef VSW_VERSION
#define VSW_VERSION "unknown"
#endif

namespace vsw::cli {
namespace {

constexpr int HELP = 'h';
constexpr int VERSION = 0x100;
constexpr int FIRST_FLAG = 0x101;  // then one code per flag

// The long options getopt_long is given: the program's flags, then help and
// version, then the end marker.
std::vector<option> long_options(const Program& program) {
  std::vector<option> out;
  for (size_t i = 0; i < program.flags.size(); ++i)
    out.push_back({program.flags[i].name, no_argument, nullptr, FIRST_FLAG + static_cast<int>(i)});
  out.push_back({"help", no_argument, nullptr, HELP});
  out.push_back({"version", no_argument, nullptr, VERSION});
  out.push_back({nullptr, 0, nullptr, 0});
  return out;
}

// Why getopt_long refused the long option `arg` ("--name" or "--name=value"):
// it names none of ours, more than one, or one that takes no value.
std::string long_option_problem(std::string_view arg, const std::vector<option>& options) {
  std::string_view name = arg.substr(2);
  const size_t equals = name.find('=');
  const bool has_value = equals != std::string_view::npos;
  name = name.substr(0, equals);
  std::vector<std::string_view> matches;
  for (const option& o : options) {
    if (o.name == nullptr) break;
    if (name == o.name) return "option '--" + std::string(o.name) + "' takes no argument";
    if (std::string_view(o.name).starts_with(name)) matches.emplace_back(o.name);
  }
  if (matches.size() == 1 && has_value) return "option '--" + std::string(matches[0]) + "' takes no argument";
  if (matches.size() > 1) {
    std::string out = "option '--" + visible(name) + "' is ambiguous: it could be";
    for (size_t i = 0; i < matches.size(); ++i)
      out += (i == 0 ? " '--" : i + 1 == matches.size() ? "' or '--" : "', '--") + std::string(matches[i]);
    return out + "'";
  }
  return "unknown option '" + visible(arg) + "'";
}

// One pass of getopt_long over the line. It reorders `argv` (FILE may come
// before the options) and keeps state of its own, reset at the start.
Parsed read_line(const Program& program, int argc, char* argv[], const std::vector<option>& options) {
  Parsed parsed;
  parsed.given.assign(program.flags.size(), false);
  optind = 0;  // a full restart, for GNU's getopt and the BSD one alike
  opterr = 0;  // the messages are ours, in our form
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    const int code = getopt_long(argc, argv, "h", options.data(), nullptr);
    if (code == -1) break;
    if (code == HELP) return {.action = Parsed::Action::help};
    if (code == VERSION) {
      if (parsed.action == Parsed::Action::run) parsed.action = Parsed::Action::version;
    } else if (code >= FIRST_FLAG) {
      parsed.given[static_cast<size_t>(code - FIRST_FLAG)] = true;
    } else if (parsed.action != Parsed::Action::usage_error) {
      // A long option is the whole argument getopt_long has just passed; a
      // short one, maybe inside a bundle, is named by optopt.
      const char* passed = optind > previous ? argv[optind - 1] : "";
      parsed.action = Parsed::Action::usage_error;
      if (std::strncmp(passed, "--", 2) == 0)
        parsed.error = long_option_problem(passed, options);
      else
        parsed.error = "unknown option '-" + visible(std::string(1, static_cast<char>(optopt))) + "'";
    }
  }
  if (parsed.action != Parsed::Action::run) return parsed;
  for (int i = optind; i < argc; ++i) {
    if (parsed.file) {
      parsed.action = Parsed::Action::usage_error;
      parsed.error = "one FILE at most; '" + visible(argv[i]) + "' is one too many";
      return parsed;
    }
    parsed.file = argv[i];
  }
  if (parsed.file && parsed.file->empty()) {
    parsed.action = Parsed::Action::usage_error;
    parsed.error = "the FILE name is empty";
  }
  return parsed;
}

}  // namespace

Parsed parse(const Program& program, int argc, char* const argv[]) {
  const std::vector<option> options = long_options(program);
  // getopt_long reorders what it is given: it works on a copy of the line.
  std::vector<char*> line(argv, argv + argc);
  line.push_back(nullptr);
  // Options are all read before FILE is looked at, and help ends the reading at
  // once: help wins over a mistake anywhere on the line.
  return read_line(program, argc, line.data(), options);
}

std::string version_text(std::string_view program) {
  std::string out(program);
  if (program != "vswsetup") out += " (vswsetup)";
  out += " " VSW_VERSION
         "\n"
         "Copyright (c) the vswsetup authors.\n"
         "License: MIT <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
  return out;
}

std::string usage_error_text(std::string_view program, std::string_view error) {
  const std::string name(program);
  return name + ": " + std::string(error) + "\nTry '" + name + " --help' for more information.\n";
}

std::string file_error_text(std::string_view program, std::string_view file, std::string_view reason) {
  return std::string(program) + ": " + visible(file) + ": " + std::string(reason) + "\n";
}

}  // namespace vsw::cli

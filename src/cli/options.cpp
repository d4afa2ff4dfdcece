#include "cli/options.h"

#include <getopt.h>

#include <csignal>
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

// The long options getopt_long is given: the program's (or the command's)
// flags, then help and version, then the end marker.
std::vector<option> long_options(std::span<const Flag> flags) {
  std::vector<option> out;
  for (size_t i = 0; i < flags.size(); ++i)
    out.push_back({flags[i].name, flags[i].argument != nullptr ? required_argument : no_argument, nullptr,
                   FIRST_FLAG + static_cast<int>(i)});
  out.push_back({"help", no_argument, nullptr, HELP});
  out.push_back({"version", no_argument, nullptr, VERSION});
  out.push_back({nullptr, 0, nullptr, 0});
  return out;
}

// The short options: "+" to stop at the first operand (the command word),
// ":" to tell a missing argument from an unknown option, then the letters.
std::string short_options(std::span<const Flag> flags, bool stop_at_operand) {
  std::string out = stop_at_operand ? "+:h" : ":h";
  for (const Flag& f : flags)
    if (f.letter != 0) {
      out += f.letter;
      if (f.argument != nullptr) out += ':';
    }
  return out;
}

// The long options whose name `arg` ("--name" or "--name=value") names
// exactly or begins.
std::vector<std::string_view> matches(std::string_view name, const std::vector<option>& options) {
  std::vector<std::string_view> out;
  for (const option& o : options) {
    if (o.name == nullptr) break;
    if (name == o.name) return {o.name};
    if (std::string_view(o.name).starts_with(name)) out.emplace_back(o.name);
  }
  return out;
}

// Why getopt_long refused the long option `arg` ("--name" or "--name=value"):
// it names none of ours, more than one, or one that takes no value.
std::string long_option_problem(std::string_view arg, const std::vector<option>& options) {
  std::string_view name = arg.substr(2);
  const size_t equals = name.find('=');
  const bool has_value = equals != std::string_view::npos;
  name = name.substr(0, equals);
  const std::vector<std::string_view> found = matches(name, options);
  if (found.size() == 1 && (has_value || name == found[0]))
    return "option '--" + std::string(found[0]) + "' takes no argument";
  if (found.size() > 1) {
    std::string out = "option '--" + visible(name) + "' is ambiguous: it could be";
    for (size_t i = 0; i < found.size(); ++i)
      out += (i == 0 ? " '--" : i + 1 == found.size() ? "' or '--" : "', '--") + std::string(found[i]);
    return out + "'";
  }
  return "unknown option '" + visible(arg) + "'";
}

// What one pass of getopt_long found.
struct Scan {
  bool help = false;
  bool version = false;
  std::string error{};  // the first problem on the line
  std::vector<bool> given{};
  std::vector<std::string> values{};
  std::vector<std::string> operands{};
  bool ended_by_dashes = false;  // the pass stopped at "--", not at an operand
};

// One pass of getopt_long over `line` (argv[0] first, then the words). It
// reorders the line (operands may come before the options, unless
// `stop_at_operand`) and keeps state of its own, reset at the start. An
// unknown option's message ends in `where` (" for show").
Scan scan(std::vector<char*> line, std::span<const Flag> flags, bool stop_at_operand,
          std::string_view where) {
  const std::vector<option> options = long_options(flags);
  const std::string shorts = short_options(flags, stop_at_operand);
  const int argc = static_cast<int>(line.size());
  line.push_back(nullptr);
  char** argv = line.data();
  Scan s;
  s.given.assign(flags.size(), false);
  s.values.assign(flags.size(), "");
  optind = 0;  // a full restart, for GNU's getopt and the BSD one alike
  opterr = 0;  // the messages are ours, in our form
  int after_last_option = 1;
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    const int code = getopt_long(argc, argv, shorts.c_str(), options.data(), nullptr);
    if (code == -1) break;
    after_last_option = optind;
    if (code == HELP) {
      s.help = true;
      return s;
    }
    size_t flag = flags.size();
    if (code >= FIRST_FLAG) flag = static_cast<size_t>(code - FIRST_FLAG);
    for (size_t i = 0; i < flags.size() && code != ':' && code != '?'; ++i)
      if (flags[i].letter == code) flag = i;
    if (code == VERSION) {
      s.version = true;
    } else if (flag < flags.size()) {
      s.given[flag] = true;
      if (optarg != nullptr) s.values[flag] = optarg;
    } else if (s.error.empty()) {
      // A long option is the whole argument getopt_long has just passed; a
      // short one, maybe inside a bundle, is named by optopt.
      const char* passed = optind > previous ? argv[optind - 1] : "";
      const bool is_long = std::strncmp(passed, "--", 2) == 0;
      // A value given to a flag is '?' to glibc and ':' to the BSD getopt
      // (mingw-w64's), which a missing argument never is: it has no '='.
      if (code == ':' && !(is_long && std::strchr(passed, '=') != nullptr)) {
        std::string name = "-" + std::string(1, static_cast<char>(optopt));
        if (is_long) {
          const std::vector<std::string_view> found = matches(std::string_view(passed).substr(2), options);
          name = "--" + std::string(found.empty() ? std::string_view(passed).substr(2) : found[0]);
        }
        s.error = "option '" + visible(name) + "' needs an argument";
      } else if (is_long) {
        s.error = long_option_problem(passed, options);
      } else {
        s.error = "unknown option '-" + visible(std::string(1, static_cast<char>(optopt))) + "'";
      }
      if (s.error.starts_with("unknown option")) s.error += where;
    }
  }
  s.ended_by_dashes = stop_at_operand && optind == after_last_option + 1 && optind > 1 &&
                      std::strcmp(argv[optind - 1], "--") == 0;
  for (int i = optind; i < argc; ++i) s.operands.emplace_back(argv[i]);
  return s;
}

// A program of one FILE: its options, then at most one FILE.
Parsed read_file_line(const Program& program, const std::vector<char*>& line) {
  const Scan s = scan(line, program.flags, false, "");
  if (s.help) return {.action = Parsed::Action::help};
  if (!s.error.empty()) return {.action = Parsed::Action::usage_error, .error = s.error};
  if (s.version) return {.action = Parsed::Action::version};
  Parsed parsed{.given = s.given, .values = s.values};
  if (s.operands.size() > 1)
    return {.action = Parsed::Action::usage_error,
            .error = "one FILE at most; '" + visible(s.operands[1]) + "' is one too many"};
  if (!s.operands.empty()) parsed.file = s.operands[0];
  if (parsed.file && parsed.file->empty())
    return {.action = Parsed::Action::usage_error, .error = "the FILE name is empty"};
  return parsed;
}

// A program of commands: its own options up to the command word, then the
// command's options and operands in any order. Help anywhere before "--"
// still wins, and a bad option anywhere is reported before --version is
// honoured; the command word and the operands are looked at last.
Parsed read_command_line(const Program& program, const std::vector<char*>& line) {
  const Scan before = scan(line, program.flags, true, "");
  if (before.help) return {.action = Parsed::Action::help};
  const Command* command = nullptr;
  std::optional<std::string> word;
  if (!before.operands.empty()) {
    word = before.operands[0];
    for (const Command& c : program.commands)
      if (*word == c.name) command = &c;
  }
  std::vector<char*> rest{line[0]};
  for (size_t i = line.size() - before.operands.size() + (word ? 1 : 0); i < line.size(); ++i)
    rest.push_back(line[i]);
  const std::string where = command != nullptr ? std::string(" for ") + command->name : "";
  const std::span<const Flag> flags = command != nullptr ? command->flags : std::span<const Flag>{};
  Scan after;
  if (before.ended_by_dashes) {
    after.given.assign(flags.size(), false);
    after.values.assign(flags.size(), "");
    after.operands.assign(rest.begin() + 1, rest.end());
  } else {
    after = scan(rest, flags, false, where);
  }
  if (after.help) return {.action = Parsed::Action::help};
  // Options are judged against the command's; without one, only the command is wrong.
  const std::string error = !before.error.empty() ? before.error : command != nullptr ? after.error : "";
  if (!error.empty()) return {.action = Parsed::Action::usage_error, .error = error};
  if (before.version || after.version) return {.action = Parsed::Action::version};
  if (!word) return {.action = Parsed::Action::usage_error, .error = "a COMMAND is needed"};
  if (command == nullptr)
    return {.action = Parsed::Action::usage_error, .error = "unknown command '" + visible(*word) + "'"};
  for (size_t i = 0; i < flags.size(); ++i)
    if (after.given[i] && flags[i].argument != nullptr && after.values[i].empty())
      return {.action = Parsed::Action::usage_error,
              .error = "the " + std::string(flags[i].argument) + " name is empty"};
  return {.given = after.given, .values = after.values, .command = command, .operands = after.operands};
}

}  // namespace

Parsed parse(const Program& program, int argc, char* const argv[]) {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // getopt_long reorders what it is given: it works on a copy of the line.
  const std::vector<char*> line(argv, argv + argc);
  return program.commands.empty() ? read_file_line(program, line) : read_command_line(program, line);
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

std::string output_error_text(std::string_view program, int error) {
  std::string out = std::string(program) + ": standard output could not be written";
  if (error != 0) out += ": " + std::string(std::strerror(error));
  return out + "\n";
}

}  // namespace vsw::cli

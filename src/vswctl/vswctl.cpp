#include "vswctl/vswctl.h"

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <istream>
#include <optional>
#include <ostream>

#include "cli/visible.h"
#include "record/json_format.h"
#include "record/names.h"
#include "record/record_check.h"
#include "record/settings_file.h"
#include "record/text_format.h"
#include "settings/settings_record.h"

#ifndef VSW_VERSION
#define VSW_VERSION "unknown"
#endif

namespace vsw::ctl {
namespace {

using record::NamedSetting;
using record::Value;

constexpr const char* USAGE =
    "Usage: vswctl COMMAND [OPTION]... [ARGUMENT]...\n"
    "Sets, reads, exports, imports and compares the printer's VSW settings by name,\n"
    "without the menus of vswsetup. FILE is a settings record as SAVE writes it\n"
    "(TEMP.FIL in the current folder when none is given); where a command reads\n"
    "one, a settings text or JSON as export writes them does as well.\n"
    "\n"
    "Commands:\n"
    "  show [--json] [FILE]               every setting of FILE by name and value\n"
    "  get NAME [FILE]                    one setting's value, alone on its line\n"
    "  set [--file FILE] NAME=VALUE...    sets all the settings given, or none;\n"
    "                                     FILE is made from the defaults if missing\n"
    "  export [--changed] [--json] [FILE] the settings as text that import reads;\n"
    "                                     --changed: only those not at their default\n"
    "  import [--file FILE] [TEXT|-]      writes FILE from a text, JSON or record (standard\n"
    "                                     input for - or none); what it does not name\n"
    "                                     takes its default\n"
    "  diff A B                           the settings that differ between A and B\n"
    "  defaults [--file FILE]             writes FILE with every setting at its default\n"
    "  names                              every setting's name, for completion\n"
    "  values NAME                        a setting's values, one a line\n"
    "\n"
    "Names are the record's field names (line_spacing) or the menu labels\n"
    "(\"LINE SPACING\"); values are the menu labels (\"8 LPI\"). Case, blanks, dots,\n"
    "hyphens, underscores and inch marks do not matter.\n"
    "\n"
    "Exit status: 0 done (diff: no differences); 1 bad data: an unknown name or\n"
    "value, a bad record or text, a file that cannot be written, and nothing is\n"
    "written (diff: differences found); 2 a bad command line or, for diff, trouble.\n"
    "\n"
    "More in the manual page: man vswctl\n";

// What went wrong, for the status and the one line that says it.
struct Failure {
  int status;
  std::string message;
};

class Context {
 public:
  Context(std::istream& in, std::ostream& out, std::ostream& err) : in_(in), out_(out), err_(err) {}

  int usage_error(const std::string& what) {
    err_ << PROGRAM << ": " << cli::visible(what) << "\n"
         << "Try '" << PROGRAM << " --help' for more information.\n"
         << std::flush;
    return BAD_COMMAND_LINE;
  }
  int fail(const std::string& what, int status = BAD_DATA) {
    err_ << PROGRAM << ": " << what << "\n" << std::flush;
    return status;
  }
  int file_fail(const std::string& file, const record::ReadProblem& p, int status = BAD_DATA) {
    return fail(record::located(file, p), status);
  }
  int print(const std::string& text) {
    out_ << text << std::flush;
    if (!out_) return fail("the output could not be written");
    return DONE;
  }
  std::istream& in() { return in_; }

 private:
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
};

// A command's own options and its operands, parsed with getopt_long.
struct Parsed {
  std::optional<std::string> file;
  bool json = false;
  bool changed = false;
  std::vector<std::string> operands;
};

enum Option : int { FILE_OPTION = 'f', JSON_OPTION = 'j', CHANGED_OPTION = 'c', HELP_OPTION = 'h' };

constexpr option ALL_OPTIONS[] = {{"file", required_argument, nullptr, FILE_OPTION},
                                  {"json", no_argument, nullptr, JSON_OPTION},
                                  {"changed", no_argument, nullptr, CHANGED_OPTION},
                                  {"help", no_argument, nullptr, HELP_OPTION}};

// Parses `args` (the command first) with the options whose letters are in
// `allowed`, and --help; options and operands may come in any order. Returns
// a usage message on a bad one.
std::optional<std::string> parse_options(const std::vector<std::string>& args, std::string_view allowed,
                                         Parsed& parsed, bool& help) {
  std::vector<std::string> copy(args);
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<option> longs;
  std::string shorts = ":";  // a missing argument is told from an unknown option
  for (const option& o : ALL_OPTIONS)
    if (o.val == HELP_OPTION || allowed.find(static_cast<char>(o.val)) != std::string_view::npos) {
      longs.push_back(o);
      shorts += static_cast<char>(o.val);
      if (o.has_arg == required_argument) shorts += ':';
    }
  longs.push_back({nullptr, 0, nullptr, 0});
  // A fresh scan each time, since getopt keeps its place in globals, and
  // its own messages off: ours name the command.
  optind = 0;
  opterr = 0;
  const int argc = static_cast<int>(copy.size());
  for (int c; (c = getopt_long(argc, argv.data(), shorts.c_str(), longs.data(), nullptr)) != -1;) {
    const std::string given = optind > 0 && optind <= argc ? argv[static_cast<size_t>(optind - 1)] : "";
    switch (c) {
      case FILE_OPTION:
        parsed.file = optarg;
        break;
      case JSON_OPTION:
        parsed.json = true;
        break;
      case CHANGED_OPTION:
        parsed.changed = true;
        break;
      case HELP_OPTION:
        help = true;
        return std::nullopt;
      default: {
        // Both C libraries' ways: glibc says '?' for "--json=x", others ':'.
        const std::string name = given.substr(0, given.find('='));
        const bool known = std::any_of(longs.begin(), longs.end(), [&](const option& o) {
          return o.name != nullptr && name == std::string("--") + o.name;
        });
        if (known && name.size() < given.size()) return "option '" + name + "' takes no argument";
        if (c == ':') return "option '" + given + "' needs an argument";
        if (!given.starts_with("--"))
          return "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "' for " + args[0];
        return "unknown option '" + name + "' for " + args[0];
      }
    }
  }
  // The operands, which getopt has moved behind the options.
  for (int i = optind; i < argc; ++i) parsed.operands.emplace_back(argv[static_cast<size_t>(i)]);
  if (parsed.file && parsed.file->empty()) return std::string("the FILE name is empty");
  for (const std::string& o : parsed.operands)
    if (o.empty()) return std::string("an empty argument where a name or file was expected");
  return std::nullopt;
}

// The settings `file` holds: a record, a settings text or JSON.
std::optional<Failure> load(const std::string& file, SettingsRecord& out) {
  const record::ReadProblem problem = record::load_settings_file(file, out);
  if (problem.message.empty()) return std::nullopt;
  return Failure{BAD_DATA, record::located(file, problem)};
}

bool exists(const std::string& file) {
  struct stat st {};
#ifdef _WIN32
  return stat(file.c_str(), &st) == 0 || errno != ENOENT;
#else
  return lstat(file.c_str(), &st) == 0 || errno != ENOENT;
#endif
}

int write(Context& ctx, const std::string& file, const SettingsRecord& record) {
  WrittenRecord written = write_record_file(file, record);
  if (!written.ok()) return ctx.fail(cli::visible(file) + ": cannot be written: " + written.failure());
  // No sibling reads it first: the file is handed back at once.
  written.hand_back();
  return DONE;
}

int show(Context& ctx, const Parsed& p) {
  if (p.operands.size() > 1) return ctx.usage_error("show takes one FILE at most");
  const std::string file = p.operands.empty() ? HANDOFF_FILE : p.operands[0];
  SettingsRecord r{};
  if (auto f = load(file, r)) return ctx.fail(f->message, f->status);
  if (p.json) return ctx.print(record::write_json(r, file, false));
  size_t width = 0;
  for (const NamedSetting& s : record::named_settings()) width = std::max(width, s.name.size());
  std::string text;
  for (const NamedSetting& s : record::named_settings()) {
    const Value v = record::value_in(s, r);
    text += std::string(s.name) + std::string(width + 1 - s.name.size(), ' ') + std::string(v.label);
    if (!record::same_value(v, record::value_in(s, DEFAULT_SETTINGS)))
      text += "  (default " + std::string(record::value_in(s, DEFAULT_SETTINGS).label) + ")";
    text += "\n";
  }
  return ctx.print(text);
}

int get(Context& ctx, const Parsed& p) {
  if (p.operands.empty()) return ctx.usage_error("get needs a NAME");
  if (p.operands.size() > 2) return ctx.usage_error("get takes a NAME and one FILE at most");
  const NamedSetting* s = record::find_setting(p.operands[0]);
  if (s == nullptr) return ctx.fail(record::no_such_setting(p.operands[0]));
  const std::string file = p.operands.size() > 1 ? p.operands[1] : HANDOFF_FILE;
  SettingsRecord r{};
  if (auto f = load(file, r)) return ctx.fail(f->message, f->status);
  return ctx.print(std::string(record::value_in(*s, r).label) + "\n");
}

int set(Context& ctx, const Parsed& p) {
  if (p.operands.empty()) return ctx.usage_error("set needs at least one NAME=VALUE");
  for (const std::string& pair : p.operands)
    if (pair.find('=') == std::string::npos)
      return ctx.usage_error("'" + pair + "' is not of the form NAME=VALUE");
  const std::string file = p.file.value_or(HANDOFF_FILE);
  SettingsRecord r = DEFAULT_SETTINGS;
  // Only a record is written back: a text or JSON file is import's to read.
  if (exists(file)) {
    if (std::string problem = load_record_file(file, r); !problem.empty()) {
      std::string content;
      if (record::read_whole_file(file, content).empty() && record::is_settings_text(content))
        problem = "is a settings text, not a record: set writes records; import reads texts";
      return ctx.fail(cli::visible(file) + ": " + problem);
    }
  }
  std::vector<const NamedSetting*> seen;
  for (const std::string& pair : p.operands) {
    const size_t equals = pair.find('=');
    const std::string name = pair.substr(0, equals);
    const std::string typed = pair.substr(equals + 1);
    const NamedSetting* s = record::find_setting(name);
    if (s == nullptr) return ctx.fail(record::no_such_setting(name));
    if (std::find(seen.begin(), seen.end(), s) != seen.end())
      return ctx.fail(std::string(s->label) + " is given twice");
    seen.push_back(s);
    const std::optional<Value> v = record::find_value(*s, typed);
    if (!v) return ctx.fail(record::no_such_value(*s, typed));
    record::put_value(*s, *v, r);
  }
  return write(ctx, file, r);
}

int export_(Context& ctx, const Parsed& p) {
  if (p.operands.size() > 1) return ctx.usage_error("export takes one FILE at most");
  const std::string file = p.operands.empty() ? HANDOFF_FILE : p.operands[0];
  SettingsRecord r{};
  if (auto f = load(file, r)) return ctx.fail(f->message, f->status);
  return ctx.print(p.json ? record::write_json(r, file, p.changed) : record::write_text(r, p.changed));
}

int import(Context& ctx, const Parsed& p) {
  if (p.operands.size() > 1) return ctx.usage_error("import takes one TEXT at most");
  const std::string source = p.operands.empty() ? "-" : p.operands[0];
  std::string content;
  if (source == "-") {
    content.resize(record::MAX_TEXT_SIZE + 1);
    ctx.in().read(content.data(), static_cast<std::streamsize>(content.size()));
    if (ctx.in().bad()) return ctx.fail("-: the standard input could not be read");
    content.resize(static_cast<size_t>(ctx.in().gcount()));
  } else if (std::string unread = record::read_whole_file(source, content); !unread.empty()) {
    return ctx.file_fail(source, {0, "cannot be read: " + unread});
  }
  SettingsRecord r{};
  // A record itself copies as it stands, checked.
  if (!record::is_settings_text(content) && content.size() == RECORD_SIZE) {
    const std::string_view image(content);
    if (std::string bad = check_image({reinterpret_cast<const uint8_t*>(image.data()), image.size()});
        !bad.empty())
      return ctx.fail(cli::visible(source) + ": " + bad);
    std::copy(content.begin(), content.end(), r.bytes.begin());
  } else if (const record::ReadProblem problem = record::read_settings(content, r);
             !problem.message.empty()) {
    return ctx.file_fail(source, problem);
  }
  return write(ctx, p.file.value_or(HANDOFF_FILE), r);
}

int diff(Context& ctx, const Parsed& p) {
  // As diff(1): 0 the same, 1 different, 2 trouble.
  constexpr int TROUBLE = 2;
  if (p.operands.size() != 2) return ctx.usage_error("diff needs two files, A and B");
  SettingsRecord a{};
  SettingsRecord b{};
  if (auto f = load(p.operands[0], a)) return ctx.fail(f->message, TROUBLE);
  if (auto f = load(p.operands[1], b)) return ctx.fail(f->message, TROUBLE);
  std::string text;
  const std::vector<record::Difference> found = record::differences(a, b);
  for (const record::Difference& d : found)
    text += std::string(d.setting->name) + ": " + std::string(d.from.label) + " -> " +
            std::string(d.to.label) + "\n";
  if (const int status = ctx.print(text); status != DONE) return TROUBLE;
  return found.empty() ? DONE : BAD_DATA;
}

int defaults(Context& ctx, const Parsed& p) {
  if (!p.operands.empty())
    return ctx.usage_error("defaults takes no argument; the file is given with --file");
  return write(ctx, p.file.value_or(HANDOFF_FILE), DEFAULT_SETTINGS);
}

int names(Context& ctx, const Parsed& p) {
  if (!p.operands.empty()) return ctx.usage_error("names takes no argument");
  std::string text;
  for (const NamedSetting& s : record::named_settings()) text += std::string(s.name) + "\n";
  return ctx.print(text);
}

int values(Context& ctx, const Parsed& p) {
  if (p.operands.size() != 1) return ctx.usage_error("values needs one NAME");
  const NamedSetting* s = record::find_setting(p.operands[0]);
  if (s == nullptr) return ctx.fail(record::no_such_setting(p.operands[0]));
  std::string text;
  for (const Value& v : record::legal_values(*s)) text += std::string(v.label) + "\n";
  return ctx.print(text);
}

struct Command {
  const char* name;
  const char* options;  // of FILE_OPTION, JSON_OPTION, CHANGED_OPTION
  int (*run)(Context&, const Parsed&);
};

constexpr Command COMMANDS[] = {
    {"show", "j", show},         {"get", "", get},        {"set", "f", set},
    {"export", "jc", export_},   {"import", "f", import}, {"diff", "", diff},
    {"defaults", "f", defaults}, {"names", "", names},    {"values", "", values},
};

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  Context ctx(in, out, err);
  if (args.empty()) return ctx.usage_error("a COMMAND is needed");
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") return ctx.print(USAGE);
  if (first == "--version") return ctx.print(std::string(PROGRAM) + " " + VSW_VERSION + "\n");
  for (const Command& c : COMMANDS) {
    if (first != c.name) continue;
    Parsed parsed;
    bool help = false;
    if (const auto problem = parse_options(args, c.options, parsed, help)) return ctx.usage_error(*problem);
    if (help) return ctx.print(USAGE);
    return c.run(ctx, parsed);
  }
  if (first.starts_with("-")) return ctx.usage_error("unknown option '" + first + "'");
  return ctx.usage_error("unknown command '" + first + "'");
}

}  // namespace vsw::ctl

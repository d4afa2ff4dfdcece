/*
 * Parses a vswctl command line and runs one command on a settings record. run() lets cli::parse
 * sort the words, copies the options into Parsed, picks the Runner at the command's index and
 * calls it with a Context holding the streams. show, get, export and diff read through load(),
 * which takes records, texts and JSON alike. set, import and defaults have a whole record ready in
 * memory before they call write(), so bad input is refused before the target is touched. The
 * status a command returns is what run() returns.
 */
#include "vswctl/vswctl.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>

#include "cli/options.h"
#include "cli/visible.h"
#include "record/json_format.h"
#include "record/names.h"
#include "record/record_check.h"
#include "record/settings_file.h"
#include "record/text_format.h"
#include "settings/settings_record.h"

namespace vsw::ctl {
namespace {

using record::NamedSetting;
using record::Value;

constexpr const char* USAGE =
    "Usage: vswctl COMMAND [OPTION]... [ARGUMENT]...\n"
    "Sets, reads, exports, imports and compares the printer's VSW settings by\n"
    "name, without the menus of vswsetup. FILE is a settings record as SAVE\n"
    "writes it (TEMP.FIL in the current folder when none is given); where a\n"
    "command reads one, a settings text or JSON as export writes them does too.\n"
    "\n"
    "Commands:\n"
    "  show [--json] [FILE]        every setting of FILE by name and value\n"
    "  get NAME [FILE]             one setting's value, alone on its line\n"
    "  set [--file FILE] NAME=VALUE...\n"
    "                              sets all the settings given, or none; FILE is\n"
    "                              made from the defaults if it is missing\n"
    "  export [--changed] [--json] [FILE]\n"
    "                              the settings as text that import reads;\n"
    "                              --changed: only those not at their default\n"
    "  import [--file FILE] [TEXT|-]\n"
    "                              writes FILE from a text, JSON or record\n"
    "                              (standard input for - or none); what it does\n"
    "                              not name takes its default\n"
    "  diff A B                    the settings that differ between A and B\n"
    "  defaults [--file FILE]      writes FILE with every setting at its default\n"
    "  names                       every setting's name, for completion\n"
    "  values NAME                 a setting's values, one a line\n"
    "\n"
    "  -f, --file FILE  the record to write, instead of TEMP.FIL\n"
    "  -j, --json       JSON instead of text\n"
    "  -c, --changed    only the settings that differ from the defaults\n"
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and the licence and exit\n"
    "Long options may be shortened while they stay unambiguous; -- ends the\n"
    "options.\n"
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
  // The status load() suggests; diff replaces it with its own.
  int status;
  std::string message;
};

// Holds references, so the streams must outlive it; run() makes one for the length of a call.
// Results go to out and complaints to err, and the methods that print return the exit status so
// that a command can end with `return ctx.fail(...)`.
class Context {
 public:
  Context(std::istream& in, std::ostream& out, std::ostream& err) : in_(in), out_(out), err_(err) {}

  // The text can quote what the user typed, as set does with a malformed pair, so it goes through
  // cli::visible here. fail() prints its text as given.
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
    errno = 0;  // what the failed write leaves is the reason
    // The flush comes before the test because a buffered stream may not meet a full disk until it
    // writes out.
    out_ << text << std::flush;
    if (out_) return DONE;
    err_ << cli::output_error_text(PROGRAM, errno) << std::flush;
    return BAD_DATA;
  }
  std::istream& in() { return in_; }

 private:
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
};

// A command's own options and its operands, as cli::parse read them.
struct Parsed {
  // Empty when --file was not given; the writing commands then use HANDOFF_FILE.
  std::optional<std::string> file;
  bool json = false;
  bool changed = false;
  std::vector<std::string> operands;
};

// The settings `file` holds: a record, a settings text or JSON.
std::optional<Failure> load(const std::string& file, SettingsRecord& out) {
  const record::ReadProblem problem = record::load_settings_file(file, out);
  // An empty message is the sign of success, and `out` may be used only then.
  if (problem.message.empty()) return std::nullopt;
  return Failure{BAD_DATA, record::located(file, problem)};
}

// Any error but ENOENT counts as existing. set then tries to load the file and reports the
// trouble, instead of taking it for missing and writing the defaults in its place.
bool exists(const std::string& file) {
  struct stat st {};
#ifdef _WIN32
  return stat(file.c_str(), &st) == 0 || errno != ENOENT;
#else
  // lstat looks at the link itself, so a dangling symbolic link counts as existing where stat
  // would say ENOENT.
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
  // A first pass finds the longest name so that the second can line the values up. With a longest
  // name of 12, a name of 4 gets 12 + 1 - 4 = 9 blanks, and the longest gets one.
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
  // The name is looked up before the file is opened, so an unknown name is reported even when the
  // file is missing too.
  const NamedSetting* s = record::find_setting(p.operands[0]);
  if (s == nullptr) return ctx.fail(record::no_such_setting(p.operands[0]));
  const std::string file = p.operands.size() > 1 ? p.operands[1] : HANDOFF_FILE;
  SettingsRecord r{};
  if (auto f = load(file, r)) return ctx.fail(f->message, f->status);
  return ctx.print(std::string(record::value_in(*s, r).label) + "\n");
}

int set(Context& ctx, const Parsed& p) {
  if (p.operands.empty()) return ctx.usage_error("set needs at least one NAME=VALUE");
  // The form of the pairs is checked before any file is read: a missing '=' is a bad command line,
  // while an unknown name or value further down is bad data and has another status.
  for (const std::string& pair : p.operands)
    if (pair.find('=') == std::string::npos)
      return ctx.usage_error("'" + pair + "' is not of the form NAME=VALUE");
  const std::string file = p.file.value_or(HANDOFF_FILE);
  // These defaults stay in place when the file does not exist, which is how set makes a new one.
  SettingsRecord r = DEFAULT_SETTINGS;
  // Only a record is written back: a text or JSON file is import's to read.
  if (exists(file)) {
    if (std::string problem = load_record_file(file, r); !problem.empty()) {
      std::string content;
      // A second look at the file that failed to load, just for a clearer message. read_whole_file
      // returns an empty string on success; if it fails here, the first problem stands.
      if (record::read_whole_file(file, content).empty() && record::is_settings_text(content))
        problem = "is a settings text, not a record: set writes records; import reads texts";
      return ctx.fail(cli::visible(file) + ": " + problem);
    }
  }
  std::vector<const NamedSetting*> seen;
  for (const std::string& pair : p.operands) {
    // The first '=' splits the pair, so A=B=C has the name A and the value B=C. A= has an empty
    // value, which find_value judges.
    const size_t equals = pair.find('=');
    const std::string name = pair.substr(0, equals);
    const std::string typed = pair.substr(equals + 1);
    const NamedSetting* s = record::find_setting(name);
    if (s == nullptr) return ctx.fail(record::no_such_setting(name));
    // Comparing the settings found, not the words typed, catches one setting given under two
    // spellings, such as line_spacing and LINE SPACING.
    if (std::find(seen.begin(), seen.end(), s) != seen.end())
      return ctx.fail(std::string(s->label) + " is given twice");
    seen.push_back(s);
    const std::optional<Value> v = record::find_value(*s, typed);
    if (!v) return ctx.fail(record::no_such_value(*s, typed));
    // Changes the copy in memory. A later bad pair returns before write(), so the file gets the
    // whole set of changes or none.
    record::put_value(*s, *v, r);
  }
  return write(ctx, file, r);
}

// The underscore is needed because export is a C++ keyword; users still type the word in COMMANDS.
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
    // One byte above the limit is asked for, so that an input that is too long can be told from
    // one that just fits.
    content.resize(record::MAX_TEXT_SIZE + 1);
    ctx.in().read(content.data(), static_cast<std::streamsize>(content.size()));
    // A short input sets eofbit and failbit, which is the normal case here, so only badbit counts
    // as a failure. gcount() then gives the length that really arrived.
    if (ctx.in().bad()) return ctx.fail("-: the standard input could not be read");
    content.resize(static_cast<size_t>(ctx.in().gcount()));
  } else if (std::string unread = record::read_whole_file(source, content); !unread.empty()) {
    return ctx.file_fail(source, {0, "cannot be read: " + unread});
  }
  SettingsRecord r{};
  // A record itself copies as it stands, checked.
  if (!record::is_settings_text(content) && content.size() == RECORD_SIZE) {
    // Both tests are needed to get here: a settings text that happens to be RECORD_SIZE bytes long
    // must still be parsed as text. The check looks at the bytes in place, and nothing reaches r
    // until it has passed.
    const std::string_view image(content);
    if (std::string bad = check_image({reinterpret_cast<const uint8_t*>(image.data()), image.size()});
        !bad.empty())
      return ctx.fail(cli::visible(source) + ": " + bad);
    std::copy(content.begin(), content.end(), r.bytes.begin());
  } else if (const record::ReadProblem problem = record::read_settings(content, r);
             !problem.message.empty()) {
    return ctx.file_fail(source, problem);
  }
  // The operand named the source; the target comes from --file. The source is wholly in memory by
  // now.
  return write(ctx, p.file.value_or(HANDOFF_FILE), r);
}

int diff(Context& ctx, const Parsed& p) {
  // As diff(1): 0 the same, 1 different, 2 trouble.
  constexpr int TROUBLE = 2;
  if (p.operands.size() != 2) return ctx.usage_error("diff needs two files, A and B");
  SettingsRecord a{};
  SettingsRecord b{};
  // The status in the Failure is dropped, since BAD_DATA would read as "different" to a caller of
  // diff.
  if (auto f = load(p.operands[0], a)) return ctx.fail(f->message, TROUBLE);
  if (auto f = load(p.operands[1], b)) return ctx.fail(f->message, TROUBLE);
  std::string text;
  const std::vector<record::Difference> found = record::differences(a, b);
  for (const record::Difference& d : found)
    text += std::string(d.setting->name) + ": " + std::string(d.from.label) + " -> " +
            std::string(d.to.label) + "\n";
  // print() reports a failed write as BAD_DATA, which has to become TROUBLE for the same reason.
  if (const int status = ctx.print(text); status != DONE) return TROUBLE;
  // BAD_DATA stands for "differences found" here, and no message goes with it.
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

// Each command's options, by the letters of their short forms.
constexpr cli::Flag FILE_FLAGS[] = {{"file", 'f', "FILE"}};
constexpr cli::Flag SHOW_FLAGS[] = {{"json", 'j'}};
// An option's position in its array is also its index in the parser's given and values. run() acts
// on the letter, so a new option needs a case there as well.
constexpr cli::Flag EXPORT_FLAGS[] = {{"changed", 'c'}, {"json", 'j'}};

constexpr cli::Command COMMANDS[] = {
    {"show", SHOW_FLAGS},
    {"get"},
    {"set", FILE_FLAGS},
    {"export", EXPORT_FLAGS},
    {"import", FILE_FLAGS},
    {"diff"},
    {"defaults", FILE_FLAGS},
    {"names"},
    {"values"},
};

// What runs each command, in the order of COMMANDS, and what its operands
// are, in turn, the last one repeated: N a NAME, F a file, P a NAME=VALUE
// pair (which set itself checks).
struct Runner {
  int (*run)(Context&, const Parsed&);
  // Must not be empty, even for a command that takes no operand, such as names: empty_operand()
  // uses the length minus one, which would wrap around at zero.
  const char* operands;
};
constexpr Runner RUNNERS[] = {{show, "F"}, {get, "NF"},     {set, "P"},   {export_, "F"}, {import, "F"},
                              {diff, "F"}, {defaults, "F"}, {names, "F"}, {values, "N"}};
// Compares the lengths, not the order: two rows swapped in one table would still compile and run
// the wrong command.
static_assert(std::size(RUNNERS) == std::size(COMMANDS));

// An empty operand where a NAME or a file is wanted, said as the other
// programs say it; nullptr when there is none.
const char* empty_operand(const Runner& runner, const std::vector<std::string>& operands) {
  const std::string_view kinds = runner.operands;
  for (size_t i = 0; i < operands.size(); ++i) {
    if (!operands[i].empty()) continue;
    // Operands beyond the string use its last letter. For get's "NF", operand 0 is a NAME and
    // operand 1 a file; for diff's "F", both operands are files.
    switch (kinds[std::min(i, kinds.size() - 1)]) {
      case 'N':
        return "the NAME is empty";
      case 'F':
        return "the FILE name is empty";
      default:
        // An empty pair is left to set, which refuses it for its missing '='.
        break;
    }
  }
  return nullptr;
}

}  // namespace

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  Context ctx(in, out, err);
  // cli::parse takes an argv of writable strings, so the arguments are copied. The copy is
  // complete before the loop below takes pointers into it, and must not grow afterwards, since
  // that could move the strings.
  std::vector<std::string> words = args;
  std::vector<char*> argv{const_cast<char*>(PROGRAM)};
  for (std::string& w : words) argv.push_back(w.data());
  const cli::Parsed line = cli::parse({.name = PROGRAM, .flags = {}, .commands = COMMANDS},
                                      static_cast<int>(argv.size()), argv.data());
  switch (line.action) {
    case cli::Parsed::Action::help:
      return ctx.print(USAGE);
    case cli::Parsed::Action::version:
      return ctx.print(cli::version_text(PROGRAM));
    case cli::Parsed::Action::usage_error:
      err << cli::usage_error_text(PROGRAM, line.error) << std::flush;
      return BAD_COMMAND_LINE;
    case cli::Parsed::Action::run:
      break;
  }
  Parsed parsed;
  parsed.operands = line.operands;
  // The flags, given and values run in parallel, so i means the same option in the three of them.
  for (size_t i = 0; i < line.command->flags.size(); ++i) {
    if (!line.given[i]) continue;
    switch (line.command->flags[i].letter) {
      case 'f':
        parsed.file = line.values[i];
        break;
      case 'j':
        parsed.json = true;
        break;
      case 'c':
        parsed.changed = true;
        break;
      default:
        break;
    }
  }
  // The parser's command pointer must point into COMMANDS itself for this subtraction to give an
  // index. For get it is 1, which picks {get, "NF"}.
  const Runner& runner = RUNNERS[static_cast<size_t>(line.command - std::begin(COMMANDS))];
  // Done before the command runs, so an empty NAME or file is refused ahead of the command's own
  // operand count and before any file is opened.
  if (const char* empty = empty_operand(runner, parsed.operands)) return ctx.usage_error(empty);
  return runner.run(ctx, parsed);
}

}  // namespace vsw::ctl

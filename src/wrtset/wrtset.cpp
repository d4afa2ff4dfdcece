/*
 * Reads one settings record and reports it in words. run() parses the command line, loads and
 * checks the record, has decode() turn it into entries in menu order, and prints them through
 * to_text() or to_json(). Both forms start from the same entries, so they cannot disagree about a
 * value. Messages go to the error stream, and nothing is reported from a record that failed its
 * check.
 */
#include "wrtset/wrtset.h"

#include <algorithm>
#include <cerrno>
#include <ostream>

#include "cli/options.h"
#include "cli/visible.h"
#include "record/json_format.h"

namespace vsw::wrtset {
namespace {

constexpr std::string_view FIRST_PAGE_SUFFIX = "_page1";

std::string_view setting_label(const Setting& s) { return trimmed_label(*s.category, s.row); }

// Reduces a chain to the one item it names. With font bytes 18, 4 and 2, page_holding gives index
// 1; the code is then 4, the value CINEMA and the page 2. The field starts as the first page's
// name, font_page1, and loses its suffix below.
Entry entry_for(const Category& category, std::span<const Setting> chain, const SettingsRecord& record) {
  Entry e{&category, setting_label(chain.front()), chain.front().name, chain, 0, 0, {}};
  const size_t page = page_holding(chain, record);
  const Setting& named = chain[page];
  e.code = record[named.field];
  e.value = trimmed_label(*named.menu, e.code);
  // A plain setting skips this and keeps page 0, which both reports take as "not paged".
  if (named.kind == SettingKind::page) {
    e.page = static_cast<int>(page) + 1;
    if (e.field.ends_with(FIRST_PAGE_SUFFIX)) e.field.remove_suffix(FIRST_PAGE_SUFFIX.size());
  }
  return e;
}

constexpr const char* USAGE =
    "Usage: WRTSET.EXE [--json] [FILE]\n"
    "Reads the printer settings record FILE (TEMP.FIL in the current folder when\n"
    "no FILE is given), checks it, and reports every setting in words. It sends\n"
    "nothing to the printer: a site whose own program programs its printers puts\n"
    "that program on PATH as WRTSET.EXE in place of this one.\n"
    "\n"
    "  --json         report the settings as one JSON object, for programs\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and the licence and exit\n"
    "\n"
    "Long options may be shortened while they stay unambiguous; -- ends the\n"
    "options.\n"
    "Exit status: 0 for a good file, 1 for a bad or unreadable one, 2 for a bad\n"
    "command line.\n";

constexpr cli::Flag FLAGS[] = {{"json"}};

// Text for standard output; status 1 when it could not be written.
int put(std::ostream& out, std::ostream& err, const std::string& text) {
  errno = 0;  // what the failed write leaves is the reason
  // The flush brings out a failure that buffering would otherwise hide until after the status was
  // chosen.
  out << text << std::flush;
  if (out) return 0;
  err << cli::output_error_text(PROGRAM, errno) << std::flush;
  return 1;
}

}  // namespace

// Walks the menus, not the record, so the order is the one the user sees. For each menu row the
// first matching setting is taken and the search stops, which gives a row at most one entry.
std::vector<Entry> decode(const SettingsRecord& record) {
  std::vector<Entry> out;
  for (const Category& c : CATEGORIES)
    for (const MenuItem& item : c.menu->items)
      for (const Setting& s : SETTINGS)
        if (s.category == c.menu && s.row == item.row) {
          out.push_back(entry_for(c, pages_of(s), record));
          break;
        }
  return out;
}

std::string to_text(std::span<const Entry> entries, std::string_view file) {
  constexpr size_t LABEL_WIDTH = 14;
  std::string out;
  const Category* category = nullptr;
  for (const Entry& e : entries) {
    // A title is printed when the category changes, so entries of one category must stand
    // together, as decode() leaves them.
    if (e.category != category) {
      category = e.category;
      out += category->menu->title;
      out += '\n';
    }
    out += "  ";
    out += e.setting;
    // EMULATION has 9 characters and gets 5 blanks. A label of 14 or more still gets one, and the
    // subtraction cannot wrap below zero.
    out.append(LABEL_WIDTH - std::min(LABEL_WIDTH - 1, e.setting.size()), ' ');
    out += e.value;
    if (e.page != 0) out += " (page " + std::to_string(e.page) + ")";
    out += '\n';
  }
  out += "Settings read from " + cli::visible(file) + ".\n";
  return out;
}

std::string to_json(std::span<const Entry> entries, std::string_view file) {
  std::vector<record::JsonSetting> settings;
  for (const Entry& e : entries)
    settings.push_back({.category = e.category->menu->title,
                        .setting = e.setting,
                        .field = e.field,
                        .bytes = e.bytes,
                        .page = e.page,
                        .code = e.code,
                        .value = e.value});
  return record::write_json(settings, file);
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // A copy, because the parser takes writable C strings. `argv` points into it, so `words` must
  // not change from here on.
  std::vector<std::string> words = args;
  std::vector<char*> argv{const_cast<char*>(PROGRAM)};
  for (std::string& w : words) argv.push_back(w.data());
  const cli::Parsed line = cli::parse({PROGRAM, FLAGS}, static_cast<int>(argv.size()), argv.data());
  switch (line.action) {
    case cli::Parsed::Action::help:
      return put(out, err, USAGE);
    case cli::Parsed::Action::version:
      return put(out, err, cli::version_text(PROGRAM));
    case cli::Parsed::Action::usage_error:
      err << cli::usage_error_text(PROGRAM, line.error) << std::flush;
      return 2;
    case cli::Parsed::Action::run:
      break;
  }
  // The index is the flag's position in FLAGS.
  const bool json = line.given[0];
  const std::string file = line.file.value_or(HANDOFF_FILE);

  SettingsRecord record{};
  // An empty string means success; anything else is the reason to print.
  const std::string problem = load_record_file(file, record);
  if (!problem.empty()) {
    err << cli::file_error_text(PROGRAM, file, problem) << std::flush;
    return 1;
  }
  const std::vector<Entry> entries = decode(record);
  return put(out, err, json ? to_json(entries, file) : to_text(entries, file));
}

}  // namespace vsw::wrtset

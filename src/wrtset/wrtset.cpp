#include "wrtset/wrtset.h"

#include <algorithm>
#include <ostream>

#include "record/json_format.h"

namespace vsw::wrtset {
namespace {

constexpr std::string_view FIRST_PAGE_SUFFIX = "_page1";

std::string_view setting_label(const Setting& s) { return trimmed(label_of(*s.category, s.row)); }

Entry entry_for(const Category& category, std::span<const Setting> chain, const SettingsRecord& record) {
  Entry e{&category, setting_label(chain.front()), chain.front().name, chain, 0, 0, {}};
  size_t page = 0;
  while (page + 1 < chain.size() && record[chain[page].field] == MORE_ROW) ++page;
  const Setting& named = chain[page];
  e.code = record[named.field];
  e.value = trimmed(label_of(*named.menu, e.code));
  if (named.kind == SettingKind::page) {
    e.page = static_cast<int>(page) + 1;
    if (e.field.ends_with(FIRST_PAGE_SUFFIX)) e.field.remove_suffix(FIRST_PAGE_SUFFIX.size());
  }
  return e;
}

constexpr const char* USAGE =
    "Usage: WRTSET.EXE [--json] [FILE]\n"
    "Reads the printer settings record FILE (TEMP.FIL in the current folder when no FILE\n"
    "is given), checks it, and reports every setting in words.\n"
    "\n"
    "  --json      report the settings as one JSON object, for programs\n"
    "  -h, --help  show this help and exit\n"
    "\n"
    "Exit status: 0 for a good file, 1 for a bad or unreadable one, 2 for a bad command line.\n";

int usage_error(std::ostream& err, const std::string& what) {
  err << PROGRAM << ": " << shown(what) << "\n"
      << "Try '" << PROGRAM << " --help' for more information.\n";
  return 2;
}

}  // namespace

std::vector<Entry> decode(const SettingsRecord& record) {
  std::vector<Entry> out;
  for (const Category& c : CATEGORIES)
    for (const MenuItem& item : c.menu->items)
      for (const Setting& s : SETTINGS)
        if (s.category == c.menu && s.row == item.row) {
          out.push_back(entry_for(c, s.kind == SettingKind::page ? chain_of(s) : std::span(&s, 1), record));
          break;
        }
  return out;
}

std::string to_text(std::span<const Entry> entries, std::string_view file) {
  constexpr size_t LABEL_WIDTH = 14;
  std::string out;
  const Category* category = nullptr;
  for (const Entry& e : entries) {
    if (e.category != category) {
      category = e.category;
      out += category->menu->title;
      out += '\n';
    }
    out += "  ";
    out += e.setting;
    out.append(LABEL_WIDTH - std::min(LABEL_WIDTH - 1, e.setting.size()), ' ');
    out += e.value;
    if (e.page != 0) out += " (page " + std::to_string(e.page) + ")";
    out += '\n';
  }
  out += "Settings read from " + shown(file) + ".\n";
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
  bool json = false;
  bool options_done = false;
  std::string file;
  bool file_given = false;
  for (const std::string& a : args) {
    if (!options_done && a == "--") {
      options_done = true;
    } else if (!options_done && (a == "--help" || a == "-h")) {
      out << USAGE << std::flush;
      return out ? 0 : 1;
    } else if (!options_done && a == "--json") {
      json = true;
    } else if (!options_done && a.size() > 1 && a[0] == '-') {
      return usage_error(err, "unknown option '" + a + "'");
    } else if (file_given) {
      return usage_error(err, "one FILE at most; '" + a + "' is one too many");
    } else {
      file = a;
      file_given = true;
    }
  }
  if (!file_given) file = HANDOFF_FILE;
  if (file.empty()) return usage_error(err, "the FILE name is empty");

  SettingsRecord record{};
  const std::string problem = load_record_file(file, record);
  if (!problem.empty()) {
    err << PROGRAM << ": " << shown(file) << ": " << problem << "\n" << std::flush;
    return 1;
  }
  const std::vector<Entry> entries = decode(record);
  out << (json ? to_json(entries, file) : to_text(entries, file)) << std::flush;
  if (!out) {
    err << PROGRAM << ": the report could not be written\n" << std::flush;
    return 1;
  }
  return 0;
}

}  // namespace vsw::wrtset

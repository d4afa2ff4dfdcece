#include "wrtset/wrtset.h"

#include <algorithm>
#include <ostream>

#include "cli/options.h"
#include "cli/visible.h"
#include "screen/utf8.h"

namespace vsw::wrtset {
namespace {

constexpr std::string_view FIRST_PAGE_SUFFIX = "_page1";

std::string_view setting_label(const Setting& s) { return trimmed_label(*s.category, s.row); }

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0.
size_t utf8_length(std::string_view s) {
  Utf8Decoder decoder;
  for (size_t i = 0; i < s.size(); ++i) {
    const Utf8Step step = decoder.feed(static_cast<unsigned char>(s[i]));
    if (step == Utf8Step::character) return i + 1;
    if (step != Utf8Step::incomplete) return 0;
  }
  return 0;
}

void put_u00(std::string& out, unsigned char c) {
  static constexpr char HEX[] = "0123456789abcdef";
  out += "\\u00";
  out += HEX[c >> 4];
  out += HEX[c & 0xf];
}

// A JSON string. File names are bytes, not text: a byte that is not part of
// well-formed UTF-8 becomes U+FFFD so that the output stays valid JSON. C1
// controls are escaped like C0 ones: the output may well go to a terminal.
void put_json_string(std::string& out, std::string_view s) {
  out += '"';
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s[0]);
    size_t used = 1;
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      put_u00(out, c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((used = utf8_length(s)) == 2 && c == 0xc2 && static_cast<unsigned char>(s[1]) < 0xa0) {
      put_u00(out, static_cast<unsigned char>(s[1]));
    } else if (used != 0) {
      out += s.substr(0, used);
    } else {
      out += "\\ufffd";
      used = 1;
    }
    s.remove_prefix(used);
  }
  out += '"';
}

Entry entry_for(const Category& category, std::span<const Setting> chain, const SettingsRecord& record) {
  Entry e{&category, setting_label(chain.front()), chain.front().name, chain, 0, 0, {}};
  const size_t page = page_holding(chain, record);
  const Setting& named = chain[page];
  e.code = record[named.field];
  e.value = trimmed_label(*named.menu, e.code);
  if (named.kind == SettingKind::page) {
    e.page = static_cast<int>(page) + 1;
    if (e.field.ends_with(FIRST_PAGE_SUFFIX)) e.field.remove_suffix(FIRST_PAGE_SUFFIX.size());
  }
  return e;
}

constexpr const char* USAGE =
    "Usage: WRTSET.EXE [--json] [FILE]\n"
    "Reads the printer settings record FILE (TEMP.FIL in the current folder when no FILE\n"
    "is given), checks it, and reports every setting in words. It sends nothing to the\n"
    "printer: a site whose own program programs its printers puts that program on PATH\n"
    "as WRTSET.EXE in place of this one.\n"
    "\n"
    "  --json         report the settings as one JSON object, for programs\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and the licence and exit\n"
    "\n"
    "Long options may be shortened while they stay unambiguous; -- ends the options.\n"
    "Exit status: 0 for a good file, 1 for a bad or unreadable one, 2 for a bad command line.\n";

constexpr cli::Flag FLAGS[] = {{"json"}};

// Text for standard output; status 1 when it could not be written.
int put(std::ostream& out, std::ostream& err, const std::string& text) {
  out << text << std::flush;
  if (out) return 0;
  err << PROGRAM << ": the report could not be written\n" << std::flush;
  return 1;
}

}  // namespace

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
  out += "Settings read from " + cli::visible(file) + ".\n";
  return out;
}

std::string to_json(std::span<const Entry> entries, std::string_view file) {
  std::string out = "{\"file\": ";
  put_json_string(out, file);
  out += ", \"settings\": [";
  for (const Entry& e : entries) {
    out += &e == entries.data() ? "\n  " : ",\n  ";
    out += "{\"category\": ";
    put_json_string(out, e.category->menu->title);
    out += ", \"setting\": ";
    put_json_string(out, e.setting);
    out += ", \"field\": ";
    put_json_string(out, e.field);
    out += ", \"bytes\": [";
    for (const Setting& s : e.bytes) {
      if (&s != e.bytes.data()) out += ", ";
      out += std::to_string(s.field);
    }
    out += "]";
    if (e.page != 0) out += ", \"page\": " + std::to_string(e.page);
    out += ", \"code\": " + std::to_string(e.code) + ", \"value\": ";
    put_json_string(out, e.value);
    out += "}";
  }
  out += "\n]}\n";
  return out;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
  const bool json = line.given[0];
  const std::string file = line.file.value_or(HANDOFF_FILE);

  SettingsRecord record{};
  const std::string problem = load_record_file(file, record);
  if (!problem.empty()) {
    err << cli::file_error_text(PROGRAM, file, problem) << std::flush;
    return 1;
  }
  const std::vector<Entry> entries = decode(record);
  return put(out, err, json ? to_json(entries, file) : to_text(entries, file));
}

}  // namespace vsw::wrtset

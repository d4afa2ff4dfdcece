#include "wrtset/wrtset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>

namespace vsw::wrtset {
namespace {

constexpr std::string_view FIRST_PAGE_SUFFIX = "_page1";

std::string codes_of(const Menu& menu) {
  std::string out;
  for (const MenuItem& i : menu.items) {
    if (!out.empty()) out += ", ";
    out += std::to_string(i.row);
  }
  return out;
}

std::string_view setting_label(const Setting& s) { return trimmed(label_of(*s.category, s.row)); }

std::string bytes_long(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte long" : " bytes long"); }

std::string length_problem(std::optional<uint64_t> size) {
  if (!size) return "is longer than " + std::to_string(RECORD_SIZE) + " bytes";
  return "is " + bytes_long(*size) + ", not " + std::to_string(RECORD_SIZE);
}

// Names in messages and in the closing line are shown as given, but a
// control character would break the one line they must stay on.
std::string shown(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

// The length of the well-formed UTF-8 sequence at the start of `s`, or 0.
size_t utf8_length(std::string_view s) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b = byte(0);
  size_t n;
  unsigned min;
  unsigned cp;
  if (b < 0x80) return 1;
  if ((b & 0xe0) == 0xc0) {
    n = 2, min = 0x80, cp = b & 0x1fu;
  } else if ((b & 0xf0) == 0xe0) {
    n = 3, min = 0x800, cp = b & 0x0fu;
  } else if ((b & 0xf8) == 0xf0) {
    n = 4, min = 0x10000, cp = b & 0x07u;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((byte(i) & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i) & 0x3fu);
  }
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}

// A JSON string. File names are bytes, not text: a byte that is not part of
// well-formed UTF-8 becomes U+FFFD so that the output stays valid JSON.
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
      static constexpr char HEX[] = "0123456789abcdef";
      out += "\\u00";
      out += HEX[c >> 4];
      out += HEX[c & 0xf];
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((used = utf8_length(s)) != 0) {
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
  Entry e{&category, setting_label(chain.front()), chain.front().field, chain, 0, 0, {}};
  size_t page = 0;
  while (page + 1 < chain.size() && record[chain[page].byte] == MORE_ROW) ++page;
  const Setting& named = chain[page];
  e.code = record[named.byte];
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

std::string_view trimmed(std::string_view label) {
  const size_t end = label.find_last_not_of(' ');
  return label.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string check_image(std::span<const uint8_t> image) {
  if (image.size() != RECORD_SIZE) return length_problem(image.size());
  for (const Setting& s : SETTINGS) {
    const uint8_t code = image[s.byte];
    if (label_of(*s.menu, code) != nullptr) continue;
    const std::string where =
        "byte " + std::to_string(s.byte) + " (" + s.field + ") holds " + std::to_string(code);
    if (code == MORE_ROW && s.kind == SettingKind::page)
      return where + ", but it is the last page of " + std::string(setting_label(s)) +
             ", which has no MORE item: its codes are " + codes_of(*s.menu);
    return where + ", which is not a code of its menu (" + codes_of(*s.menu) + ")";
  }
  for (size_t i = SETTING_COUNT; i < RECORD_SIZE; ++i)
    if (image[i] != 0)
      return "byte " + std::to_string(i) + " (reserved) holds " + std::to_string(image[i]) + ", not 0";
  return {};
}

std::string check_file(const FileImage& image) {
  if (image.head.size() != RECORD_SIZE || image.size != RECORD_SIZE) return length_problem(image.size);
  return check_image(image.head);
}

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
      out += std::to_string(s.byte);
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

std::string read_file(const std::string& path, FileImage& image) {
  image = {};
#ifdef _WIN32
  // Binary: a text-mode read would end at 0x1A and fold CR LF into one byte.
  const int fd = ::open(path.c_str(), O_RDONLY | O_BINARY);
  // A folder cannot be opened there at all; say what it is.
  struct stat folder {};
  if (fd < 0 && errno == EACCES && ::stat(path.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode))
    return std::strerror(EISDIR);
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
  if (fd < 0) return std::strerror(errno);
  std::string failure;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    failure = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    failure = std::strerror(EISDIR);
  } else {
    // One byte more than a record tells a record from a longer file without
    // reading a file of any size.
    image.head.resize(RECORD_SIZE + 1);
    size_t got = 0;
    while (got < image.head.size()) {
      const ssize_t n = ::read(fd, image.head.data() + got, image.head.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failure = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    image.head.resize(got);
    if (S_ISREG(st.st_mode))
      image.size = std::max<uint64_t>(got, static_cast<uint64_t>(st.st_size));
    else if (got <= RECORD_SIZE)
      image.size = got;
  }
  ::close(fd);
  if (!failure.empty()) image = {};
  return failure;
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

  FileImage image;
  std::string problem = read_file(file, image);
  if (!problem.empty()) {
    problem = "cannot be read: " + problem;
  } else {
    problem = check_file(image);
  }
  if (!problem.empty()) {
    err << PROGRAM << ": " << shown(file) << ": " << problem << "\n" << std::flush;
    return 1;
  }
  SettingsRecord record;
  std::copy(image.head.begin(), image.head.end(), record.bytes.begin());
  const std::vector<Entry> entries = decode(record);
  out << (json ? to_json(entries, file) : to_text(entries, file)) << std::flush;
  if (!out) {
    err << PROGRAM << ": the report could not be written\n" << std::flush;
    return 1;
  }
  return 0;
}

}  // namespace vsw::wrtset

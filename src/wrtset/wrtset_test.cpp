/*
 * Checks WRTSET from the inside out: decode() and the two report forms on records built in memory,
 * the checks and the file reader on odd bytes and odd files, and run() as a whole. Most records
 * are the defaults with a few bytes changed by with(), so a test shows just the bytes it is about.
 * The JSON is read back by a small strict parser defined here, which turns malformed output into
 * an exception. Tests that use files work in a temporary folder, where HANDOFF_FILE is the record
 * the program reads when given no name.
 */
#include "wrtset/wrtset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <variant>

#include "screen/cp437.h"
#include "testkit/temp_dir.h"

namespace vsw::wrtset {
namespace {

namespace fs = std::filesystem;
using vsw::testkit::InTempDir;

// A strict reader of the JSON the program writes, so that the tests check
// that it parses, not only what it looks like.
struct Json;
using JsonObject = std::map<std::string, Json>;
using JsonArray = std::vector<Json>;
// A default-made Json is null, the first alternative. Arrays and objects sit behind shared
// pointers because Json is still incomplete at this point and cannot hold containers of itself by
// value; copies of a Json therefore share them.
struct Json {
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<JsonArray>,
               std::shared_ptr<JsonObject>>
      v;
  // A missing key and a value that is not an object both throw, as the typed getters below do for
  // a wrong type, so a test cannot go on with an invented value.
  const Json& operator[](const std::string& key) const {
    return std::get<std::shared_ptr<JsonObject>>(v)->at(key);
  }
  const JsonArray& array() const { return *std::get<std::shared_ptr<JsonArray>>(v); }
  const JsonObject& object() const { return *std::get<std::shared_ptr<JsonObject>>(v); }
  const std::string& str() const { return std::get<std::string>(v); }
  double num() const { return std::get<double>(v); }
};

// A recursive-descent parser: each function starts at i_ and leaves it just past what it consumed.
// Blanks are skipped by peek(), before a token, and not inside strings or numbers.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}

  // Throws on anything that is not exactly one JSON value.
  Json document() {
    // Blanks may follow the value, such as a final line break; anything else after it is an error.
    Json j = value();
    blanks();
    if (i_ != s_.size()) fail("text after the value");
    return j;
  }

 private:
  // Marked as not returning, so that callers need no value to return after a failure.
  [[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + " at offset " + std::to_string(i_));
  }
  void blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }
  char peek() {
    blanks();
    if (i_ >= s_.size()) fail("unexpected end");
    return s_[i_];
  }
  void expect(char c) {
    if (peek() != c) fail(std::string("expected '") + c + "'");
    ++i_;
  }
  // Moves on only after a full match and skips no blanks. string() depends on that, since the
  // second half of a surrogate pair must follow the first directly.
  bool word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  // The first character decides. What fits no other kind goes to number(), which refuses it as
  // "not a value", so a stray bracket or an unknown word ends there.
  Json value() {
    const char c = peek();
    if (c == '{') return object();
    if (c == '[') return array();
    if (c == '"') return Json{string()};
    if (word("true")) return Json{true};
    if (word("false")) return Json{false};
    if (word("null")) return Json{nullptr};
    return number();
  }
  Json object() {
    auto o = std::make_shared<JsonObject>();
    expect('{');
    // The comma expression steps past the closing brace before the result is made. This is the one
    // place where a brace may close without a member before it: after a comma the loop insists on
    // a key, so {"a":1,} is refused.
    if (peek() == '}') return ++i_, Json{o};
    for (;;) {
      if (peek() != '"') fail("expected a key");
      std::string key = string();
      expect(':');
      // emplace leaves an existing key alone and says so in `second`; without this test a repeated
      // key would go unnoticed.
      if (!o->emplace(key, value()).second) fail("duplicate key " + key);
      if (peek() == '}') return ++i_, Json{o};
      expect(',');
    }
  }
  Json array() {
    auto a = std::make_shared<JsonArray>();
    expect('[');
    if (peek() == ']') return ++i_, Json{a};
    for (;;) {
      // After a comma a value has to follow, so [1,] fails here with "not a value".
      a->push_back(value());
      if (peek() == ']') return ++i_, Json{a};
      expect(',');
    }
  }
  // Insists on a digit after an optional minus and on no leading zero: 0 and -5 pass, 07 and -07
  // do not.
  Json number() {
    const size_t start = i_;
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    if (i_ >= s_.size() || !isdigit(static_cast<unsigned char>(s_[i_]))) fail("not a value");
    if (s_[i_] == '0' && i_ + 1 < s_.size() && isdigit(static_cast<unsigned char>(s_[i_ + 1])))
      fail("leading zero");
    while (i_ < s_.size() && (isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' || s_[i_] == 'e' ||
                              s_[i_] == 'E' || s_[i_] == '+' || s_[i_] == '-'))
      ++i_;
    // strtod needs a terminated string, which a view into the middle of the text is not, hence the
    // copy.
    return Json{std::strtod(std::string(s_.substr(start, i_ - start)).c_str(), nullptr)};
  }
  // Reads exactly four hex digits; the length is checked first, so the loop cannot run past the
  // end.
  unsigned hex4() {
    if (i_ + 4 > s_.size()) fail("short \\u escape");
    unsigned v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      if (!isxdigit(static_cast<unsigned char>(c))) fail("bad \\u escape");
      // Setting bit 0x20 turns a capital into its small letter, so B and b both give 11. For 009b
      // the value goes 0, 0, 9 and then 9 * 16 + 11 = 155.
      v = v * 16 +
          static_cast<unsigned>(isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
  }
  // Returns the text with its escapes undone, as UTF-8 bytes. Bytes from 0x80 up are copied as
  // they stand.
  std::string string() {
    expect('"');
    std::string out;
    for (;;) {
      if (i_ >= s_.size()) fail("unterminated string");
      // Unsigned, because where char is signed a UTF-8 byte would be negative and would be taken
      // for a control character below.
      const unsigned char c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return out;
      if (c < 0x20) fail("raw control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (i_ >= s_.size()) fail("unterminated escape");
      const char e = s_[i_++];
      // The two strings run in parallel: n is at index 5 of ESCAPED, and index 5 of MEANS is the
      // line break.
      static constexpr std::string_view ESCAPED = "\"\\/bfnrt", MEANS = "\"\\/\b\f\n\r\t";
      if (const size_t k = ESCAPED.find(e); k != std::string_view::npos) {
        out += MEANS[k];
        continue;
      }
      if (e != 'u') fail(std::string("bad escape \\") + e);
      unsigned cp = hex4();
      // A code point above 0xFFFF is written as two escapes, a high half followed by a low one.
      // Either half alone is an error, as it stands for no character.
      if (cp >= 0xd800 && cp <= 0xdbff) {
        if (!word("\\u")) fail("lone high surrogate");
        const unsigned low = hex4();
        if (low < 0xdc00 || low > 0xdfff) fail("bad low surrogate");
        // Each half carries ten bits. For d83d and dda8 that is 0x10000 + 0xf400 + 0x1a8 =
        // 0x1f5a8.
        cp = 0x10000 + ((cp - 0xd800) << 10) + (low - 0xdc00);
      } else if (cp >= 0xdc00 && cp <= 0xdfff) {
        fail("lone low surrogate");
      }
      vsw::append_utf8(out, cp);
    }
  }

  // A view, so the text must live as long as the reader. The Json it returns owns its strings and
  // does not depend on the text.
  std::string_view s_;
  size_t i_ = 0;
};

Json parse_json(const std::string& text) { return JsonReader(text).document(); }

struct Ran {
  int status;
  std::string out, err;
};
// Calls the program in this process; the arguments leave out the program name, as run() expects.
Ran run_with(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = run(args, out, err);
  return {status, out.str(), err.str()};
}

// Binary, so that Windows does not write 0x0A as two bytes. The stream closes on return, which
// makes the file complete for the next reader.
void write_bytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A vector and not a SettingsRecord, so that tests can make it too short or too long.
std::vector<uint8_t> default_image() {
  return {DEFAULT_SETTINGS.bytes.begin(), DEFAULT_SETTINGS.bytes.end()};
}

// Each pair is an index and its new byte, applied in order to the defaults. Indexes are not
// checked and must lie inside the record.
std::vector<uint8_t> with(const std::vector<std::pair<size_t, uint8_t>>& changes) {
  std::vector<uint8_t> image = default_image();
  for (auto [at, v] : changes) image[at] = v;
  return image;
}

// Copies without a length check, so the image must be no longer than a record.
SettingsRecord record_of(const std::vector<uint8_t>& image) {
  SettingsRecord r{};
  std::copy(image.begin(), image.end(), r.bytes.begin());
  return r;
}

// Finds an entry by the first byte of its chain: the font is found by font_page1, and asking for
// font_page2 throws.
Entry entry_of(const std::vector<Entry>& entries, Field first_byte) {
  for (const Entry& e : entries)
    if (e.bytes.front().field == first_byte) return e;
  throw std::runtime_error("no entry for byte " + std::to_string(first_byte));
}

TEST(Decode, DefaultsInWordsInMenuOrder) {
  const std::vector<Entry> entries = decode(DEFAULT_SETTINGS);
  std::vector<std::string> values;
  for (const Entry& e : entries) values.emplace_back(e.value);
  const std::vector<std::string> want = {
      "STD/EPSON", "BUFFER",   "BI-DIRECT", "OFF",    "YES",                               // COMMAND
      "NORMAL",    "TMS-ROMN",                                                             // FONT
      "GRAPHICS",  "IBM #2",   "#437",      "U.S.A.",                                      // CHARACTER
      "LQ/SLQ",    "10 CPI",   "OFF",                                                      // PRINT
      "OFF",       "ON",       "OFF",       "1/6\"",  "1/6\"", "1/6\"", "1/6\"", "6 LPI",  // PAPER
      "OFF",       "OFF",      "ON",        "OFF",    "11\"",                              // FORM
  };
  EXPECT_EQ(values, want);

  // Every byte of the record is behind exactly one entry.
  std::vector<int> covered(SETTING_COUNT, 0);
  // A setting left out would show as 0 and one reported twice as 2.
  for (const Entry& e : entries)
    for (const Setting& s : e.bytes) ++covered[s.field];
  EXPECT_EQ(covered, std::vector<int>(SETTING_COUNT, 1));

  const Entry font = entry_of(entries, font_page1);
  EXPECT_EQ(font.category->menu, &FONT_MENU);
  EXPECT_EQ(font.setting, "LQ/SLQ FONT");
  EXPECT_EQ(font.field, "font");
  // Pages count from 1, while a setting without pages has 0, as line_spacing shows below.
  EXPECT_EQ(font.page, 1);
  const Entry spacing = entry_of(entries, line_spacing);
  EXPECT_EQ(spacing.setting, "LINE SPACING");
  EXPECT_EQ(spacing.field, "line_spacing");
  EXPECT_EQ(spacing.page, 0);
  // The spacing codes run 2, 4, 6, 8, 10, 12 for 1, 2, 3, 4, 6 and 8 LPI, so 10 is the default 6
  // LPI.
  EXPECT_EQ(spacing.code, 10);
}

// Compares the whole report, so that titles, order, padding and the closing line are fixed as
// well. Values start in column 16: two blanks and a label field of 14.
TEST(Decode, ReportOfTheDefaults) {
  const std::vector<Entry> entries = decode(DEFAULT_SETTINGS);
  EXPECT_EQ(to_text(entries, "TEMP.FIL"),
            "COMMAND\n"
            "  EMULATION     STD/EPSON\n"
            "  RAM USAGE     BUFFER\n"
            "  GRAPHIC DIR.  BI-DIRECT\n"
            "  QUIET MODE    OFF\n"
            "  AUTO ON-LINE  YES\n"
            "FONT\n"
            "  ZERO STYLE    NORMAL\n"
            "  LQ/SLQ FONT   TMS-ROMN (page 1)\n"
            "CHARACTER\n"
            "  STD TABLE     GRAPHICS\n"
            "  IBM TABLE     IBM #2\n"
            "  CODE PAGE     #437\n"
            "  INTL. SET     U.S.A. (page 1)\n"
            "PRINT\n"
            "  PRINT QUAL.   LQ/SLQ\n"
            "  PRINT PITCH   10 CPI\n"
            "  ITALICS MODE  OFF\n"
            "PAPER\n"
            "  MULTI-PART    OFF\n"
            "  PAPER-OUT     ON\n"
            "  ASF MODE      OFF\n"
            "  TOP MGN. CUT  1/6\"\n"
            "  TOP MGN. ASF  1/6\"\n"
            "  TOP MGN. TRC  1/6\"\n"
            "  BOTTOM MGN.   1/6\"\n"
            "  LINE SPACING  6 LPI\n"
            "FORM\n"
            "  TEAR-OFF      OFF\n"
            "  AUTO-LF       OFF\n"
            "  AUTO-CR       ON\n"
            "  SKIP PERF.    OFF\n"
            "  PAGE LENGTH   11\" (page 1)\n"
            "Settings read from TEMP.FIL.\n");
}

TEST(Decode, PageChainsNameOneItem) {
  struct Case {
    std::vector<std::pair<size_t, uint8_t>> bytes;
    Field first;
    const char* value;
    int page;
  };
  // 18 on a page sends the decoder to the next one, and the first page with another code names the
  // item. The first two cases differ just in page 3 and both give CINEMA, since page 2 already
  // settled it. The case with a single byte takes its page 2 from the defaults.
  const Case cases[] = {
      {{{font_page1, 18}, {font_page2, 4}, {font_page3, 2}}, font_page1, "CINEMA", 2},
      {{{font_page1, 18}, {font_page2, 4}, {font_page3, 14}}, font_page1, "CINEMA", 2},
      {{{font_page1, 18}, {font_page2, 18}, {font_page3, 6}}, font_page1, "FIRENZE", 3},
      {{{font_page1, 2}, {font_page2, 4}, {font_page3, 6}}, font_page1, "TMS-ROMN", 1},
      {{{font_page1, 18}}, font_page1, "BLIPPO", 2},
      {{{intl_set_page1, 18}, {intl_set_page2, 16}, {intl_set_page3, 4}}, intl_set_page1, "LEGAL", 2},
      {{{intl_set_page1, 18}, {intl_set_page2, 18}, {intl_set_page3, 6}}, intl_set_page1, "OPTION 3", 3},
      {{{page_length_page1, 18}, {page_length_page2, 16}}, page_length_page1, "3\"", 2},
      {{{page_length_page1, 14}, {page_length_page2, 16}}, page_length_page1, "8.5\"", 1},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> image = with(c.bytes);
    SCOPED_TRACE(c.value);
    // decode() requires a record that passed this check, so a case with a bad byte stops here and
    // is not decoded.
    ASSERT_EQ(check_image(image), "");
    const Entry e = entry_of(decode(record_of(image)), c.first);
    EXPECT_EQ(e.value, c.value);
    EXPECT_EQ(e.page, c.page);
    // Relies on the pages of a chain lying next to each other in the record: page 3 is two bytes
    // after the first.
    EXPECT_EQ(e.code, image[c.first + static_cast<size_t>(c.page) - 1]);
  }
}

// Every item that a menu offers is reported with its own label, on its own
// page: the decoder and the menus cannot drift apart.
TEST(Decode, EveryItemOfEveryMenuReadsBack) {
  for (size_t i = 0; i < SETTING_COUNT;) {
    const Setting& s = SETTINGS[i];
    const auto chain = pages_of(s);
    // Skips the whole chain, so that the loop meets each setting once, at its first page.
    i += chain.size();
    for (size_t page = 0; page < chain.size(); ++page)
      for (const MenuItem& item : chain[page].menu->items) {
        // MORE leads to the next page and is not a value to report. On a menu without a next page,
        // the same row would be an ordinary item.
        if (chain[page].menu->has_more && item.row == MORE_ROW) continue;
        std::vector<uint8_t> image = default_image();
        // Every earlier page has to hold MORE, or the decoder would stop there and name that
        // page's item instead.
        for (size_t p = 0; p < page; ++p) image[chain[p].field] = MORE_ROW;
        image[chain[page].field] = static_cast<uint8_t>(item.row);
        SCOPED_TRACE(std::string(s.name) + " " + item.label);
        ASSERT_EQ(check_image(image), "");
        const Entry e = entry_of(decode(record_of(image)), s.field);
        EXPECT_EQ(e.value, trimmed(item.label));
        EXPECT_EQ(e.page, s.kind == SettingKind::page ? static_cast<int>(page) + 1 : 0);
      }
  }
}

TEST(Check, NamesTheByteAndWhatIsWrong) {
  EXPECT_EQ(check_image(with({{line_spacing, 7}})),
            "byte 25 (line_spacing) holds 7, which is not a code of its menu (2, 4, 6, 8, 10, 12)");
  // 18 is a good code on the first two font pages, so the message explains why it is wrong on the
  // last one.
  EXPECT_EQ(check_image(with({{font_page3, 18}})),
            "byte 8 (font_page3) holds 18, but it is the last page of LQ/SLQ FONT, which has no MORE item: "
            "its codes are 2, 4, 6, 8, 10, 12, 14");
  EXPECT_EQ(check_image(with({{33, 1}})), "byte 33 (reserved) holds 1, not 0");
  std::vector<uint8_t> longer = default_image();
  longer.push_back(0);
  EXPECT_EQ(check_image(longer), "is 36 bytes long, not 35");
  // The message says "1 byte", not "1 bytes".
  EXPECT_EQ(check_image(std::vector<uint8_t>{2}), "is 1 byte long, not 35");
  // The first fault is the one reported.
  EXPECT_EQ(check_image(with({{3, 0}, {20, 0}})).substr(0, 20), "byte 3 (quiet_mode) ");
}

// Bad files through the whole program: status 1, nothing on stdout, one line
// on stderr that names the file and, where there is one, the byte.
TEST(Program, RejectsABadFileInOneLine) {
  // `what` is more than a label: the loop below compares it with fixed words such as "folder" and
  // "FIFO" to decide what to create, so the spelling must match there.
  struct Case {
    const char* what;
    std::vector<uint8_t> image;  // only for the files of bytes
    const char* says;
  };
  // One byte too few and one too many, the two lengths closest to a good record.
  std::vector<uint8_t> short_one = default_image();
  short_one.pop_back();
  std::vector<uint8_t> long_one = default_image();
  long_one.push_back(0);
  const Case cases[] = {
      {"34 bytes", short_one, ": is 34 bytes long, not 35"},
      {"36 bytes", long_one, ": is 36 bytes long, not 35"},
      {"empty", {}, ": is 0 bytes long, not 35"},
      {"code 0", with({{emulation, 0}}),
       ": byte 0 (emulation) holds 0, which is not a code of its menu (2, 4)"},
      {"code 1", with({{ram_usage, 1}}),
       ": byte 1 (ram_usage) holds 1, which is not a code of its menu (2, 4, 6)"},
      {"code 3", with({{quiet_mode, 3}}), ": byte 3 (quiet_mode) holds 3, which"},
      {"code 20", with({{print_pitch, 20}}), ": byte 16 (print_pitch) holds 20, which"},
      {"code 255", with({{page_length_page2, 255}}), ": byte 31 (page_length_page2) holds 255, which"},
      {"MORE on font page 3", with({{font_page3, 18}}),
       ": byte 8 (font_page3) holds 18, but it is the last page of"},
      {"MORE on set page 3", with({{intl_set_page3, 18}}),
       ": byte 14 (intl_set_page3) holds 18, but it is the last"},
      {"MORE on length page 2", with({{page_length_page2, 18}}),
       ": byte 31 (page_length_page2) holds 18, but it"},
      {"byte 32", with({{32, 2}}), ": byte 32 (reserved) holds 2, not 0"},
      {"byte 33", with({{33, 255}}), ": byte 33 (reserved) holds 255, not 0"},
      {"byte 34", with({{34, 1}}), ": byte 34 (reserved) holds 1, not 0"},
#ifndef _WIN32
      {"endless device", {}, ": cannot be read: a character device, not a regular file"},
      {"empty device", {}, ": cannot be read: a character device, not a regular file"},
      // Without a writer: opening it must not wait for one.
      {"FIFO", {}, ": cannot be read: a FIFO, not a regular file"},
#endif
      // Read in text mode (Windows' default) CR LF would be one byte and 0x1A the end of the file.
      {"CR LF and 0x1A", with({{emulation, 0x0D}, {ram_usage, 0x0A}, {graphic_dir, 0x1A}}),
       ": byte 0 (emulation) holds 13, which is not a code of its menu (2, 4)"},
      {"missing", {}, ": cannot be read: No such file or directory"},
      {"folder", {}, ": cannot be read: Is a directory"},
  };
  InTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef _WIN32
    if (std::string_view(c.what) == "endless device") continue;  // no /dev/zero, no symbolic links
#endif
    // Clears whatever the previous case left, be it a file, a folder, a link or a FIFO. A link is
    // removed itself and its target is not followed.
    fs::remove_all(HANDOFF_FILE);
    const std::string_view what = c.what;
    if (what == "folder") {
      fs::create_directory(HANDOFF_FILE);
#ifndef _WIN32
    } else if (what == "endless device") {
      // Reading this device has no end, so the program must refuse it by its kind and not try to
      // find its length.
      fs::create_symlink("/dev/zero", HANDOFF_FILE);
    } else if (what == "empty device") {
      fs::create_symlink("/dev/null", HANDOFF_FILE);
    } else if (what == "FIFO") {
      ASSERT_EQ(mkfifo(HANDOFF_FILE, 0600), 0);
#endif
    } else if (what != "missing") {
      // Every case but "missing" that was not handled above is a plain file; "missing" leaves no
      // file at all.
      write_bytes(HANDOFF_FILE, c.image);
    }
    const Ran r = run_with({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 tries the start of the string alone, which makes this a test for a
    // prefix.
    EXPECT_EQ(r.err.rfind(std::string("WRTSET.EXE: TEMP.FIL") + c.says, 0), 0U) << r.err;
    // The first line break is also the last character, so there is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

// Bytes that a text-mode read would take for an end of file (0x1A) or fold
// into one (CR LF) are read as they are. No good record holds 0x1A or 0x0D
// (codes are even), so the raw read is checked, then a good record with
// LF bytes through the whole loader.
TEST(ReadFile, TakesTheBytesExactlyAsTheyAre) {
  InTempDir dir;
  const std::vector<uint8_t> odd =
      with({{std_table, 0x1A}, {ibm_table, 0x0D}, {code_page, 0x0A}, {31, 0x0D}});
  write_bytes(HANDOFF_FILE, odd);
  // FileImage keeps the leading bytes in `head` and the file's full length in `size`, so both are
  // checked.
  FileImage image;
  ASSERT_EQ(read_file(HANDOFF_FILE, image), "");
  EXPECT_EQ(image.head, odd);
  EXPECT_EQ(image.size, RECORD_SIZE);
  // 0x1A is 26. Byte 9 is the first of the four odd bytes and therefore the one reported.
  EXPECT_EQ(check_file(image), "byte 9 (std_table) holds 26, which is not a code of its menu (2, 4)");

  // 0x0A is 10, a legal code for each of these three settings, so the record passes the check and
  // still holds bytes that a text-mode read might alter.
  const std::vector<uint8_t> good = with({{print_pitch, 0x0A}, {font_page1, 0x0A}, {line_spacing, 0x0A}});
  ASSERT_EQ(check_image(good), "");
  write_bytes("good.fil", good);
  // Filled with the defaults first. The font byte of `good` differs from them, so a loader that
  // reported success without storing anything would fail the comparison.
  SettingsRecord loaded = DEFAULT_SETTINGS;
  EXPECT_EQ(load_record_file("good.fil", loaded), "");
  EXPECT_EQ(loaded, record_of(good));

  // A bad file leaves the record as it was.
  SettingsRecord kept = DEFAULT_SETTINGS;
  // HANDOFF_FILE still holds the odd bytes from above.
  EXPECT_EQ(load_record_file(HANDOFF_FILE, kept).substr(0, 8), "byte 9 (");
  EXPECT_EQ(kept, DEFAULT_SETTINGS);
  // A file that cannot be opened must leave the record alone too, not just one with bad contents.
  EXPECT_EQ(load_record_file("missing.fil", kept), "cannot be read: No such file or directory");
  EXPECT_EQ(kept, DEFAULT_SETTINGS);
}

#ifdef __linux__
// The system gives a file of /proc no size: its length is what reading it
// to the end finds, not one byte past the record.
TEST(ReadFile, CountsAFileOfUnknownSizeToItsEnd) {
  // Read up to the end of the stream, without asking for a size first.
  std::ifstream in("/proc/version", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The text must be longer than 36 bytes. Otherwise a reader that stopped one byte past a record
  // would report the same length as one that counted to the end.
  ASSERT_GT(text.size(), RECORD_SIZE + 1);
  FileImage image;
  ASSERT_EQ(read_file("/proc/version", image), "");
  EXPECT_EQ(image.size, text.size());
  EXPECT_EQ(check_file(image), "is " + std::to_string(text.size()) + " bytes long, not 35");
}
#endif

TEST(Program, ReadsTheFileItIsGiven) {
  InTempDir dir;
  // The default file is made bad on purpose: a program that read it instead of the named one would
  // end with status 1.
  write_bytes(HANDOFF_FILE, with({{emulation, 0}}));
  fs::create_directory("saved");
  write_bytes("saved/printer.fil", with({{emulation, 4}}));
  // A name that looks like an option; it can be given after "--", as below.
  write_bytes("-odd", default_image());

  Ran r = run_with({"saved/printer.fil"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\n  EMULATION     IBM\n"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("\nSettings read from saved/printer.fil.\n")) << r.out;

  r = run_with({"--", "-odd"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with("\nSettings read from -odd.\n")) << r.out;

  // A name with a line break still gives one line.
  r = run_with({"two\nlines"});
  EXPECT_EQ(r.status, 1);
#ifdef _WIN32
  // Windows refuses such a name outright.
  EXPECT_EQ(r.err, "WRTSET.EXE: two\\nlines: cannot be read: Invalid argument\n");
#else
  // The break appears as a backslash and an n, two characters, which keeps the message on one
  // line.
  EXPECT_EQ(r.err, "WRTSET.EXE: two\\nlines: cannot be read: No such file or directory\n");
#endif
}

TEST(Program, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out_starts;
    const char* err_starts;
  };
  // Help wins over unknown options and surplus files, before or after them. After "--" the word
  // --help is a FILE like any other, so it fails with status 1 as a missing file and not with 2.
  const Case cases[] = {
      {{"--help"}, 0, "Usage: WRTSET.EXE [--json] [FILE]\n", ""},
      {{"-h", "--bogus"}, 0, "Usage: WRTSET.EXE [--json] [FILE]\n", ""},
      {{"--bogus"}, 2, "", "WRTSET.EXE: unknown option '--bogus'\nTry 'WRTSET.EXE --help'"},
      {{"-x", "--help"}, 0, "Usage: WRTSET.EXE [--json] [FILE]\n", ""},
      {{"a", "b", "--he"}, 0, "Usage: WRTSET.EXE [--json] [FILE]\n", ""},
      {{"--", "--help"}, 1, "", "WRTSET.EXE: --help: cannot be read: "},
      {{"--version"}, 0, "WRTSET.EXE (vswsetup) ", ""},
      {{"--js", "--vers"}, 0, "WRTSET.EXE (vswsetup) ", ""},
      {{"-x"}, 2, "", "WRTSET.EXE: unknown option '-x'\n"},
      {{"--\x9b"}, 2, "", "WRTSET.EXE: unknown option '--\\x9b'\n"},
      {{"a", "b"}, 2, "", "WRTSET.EXE: one FILE at most; 'b' is one too many\n"},
      {{""}, 2, "", "WRTSET.EXE: the FILE name is empty\n"},
  };
  InTempDir dir;
  // With a good record in place, a status other than 0 can come only from the arguments.
  write_bytes(HANDOFF_FILE, default_image());
  for (const Case& c : cases) {
    // Takes the first argument as the label, so every case needs at least one.
    SCOPED_TRACE(c.args.front());
    const Ran r = run_with(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.out.starts_with(c.out_starts)) << r.out;
    EXPECT_TRUE(r.err.starts_with(c.err_starts)) << r.err;
    // A usage error is one line and where to look; a bad file one line.
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
      // The status doubles as the number of lines: 1 for a bad file, 2 for a usage error and its
      // pointer to --help.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(Json, NamesTheSameValuesAsTheReport) {
  InTempDir dir;
  // These bytes give a paged value, CINEMA on page 2, and a bottom margin whose inch mark needs an
  // escape in JSON.
  write_bytes(HANDOFF_FILE, with({{font_page1, 18}, {font_page2, 4}, {bottom_margin, 8}}));
  const Ran r = run_with({"--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const Json doc = parse_json(r.out);
  // Two members, "file" and "settings"; a third would fail here.
  EXPECT_EQ(doc.object().size(), 2U);
  EXPECT_EQ(doc["file"].str(), "TEMP.FIL");

  // Decoded from the same bytes without going through the file or the JSON, to have something to
  // compare each member with.
  const std::vector<Entry> entries =
      decode(record_of(with({{font_page1, 18}, {font_page2, 4}, {bottom_margin, 8}})));
  const JsonArray& settings = doc["settings"].array();
  ASSERT_EQ(settings.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const Json& j = settings[i];
    SCOPED_TRACE(std::string(e.setting));
    EXPECT_EQ(j["category"].str(), e.category->menu->title);
    EXPECT_EQ(j["setting"].str(), e.setting);
    EXPECT_EQ(j["field"].str(), e.field);
    EXPECT_EQ(j["code"].num(), e.code);
    EXPECT_EQ(j["value"].str(), e.value);
    const JsonArray& bytes = j["bytes"].array();
    // Stops the test before the loop below could index past the shorter list.
    ASSERT_EQ(bytes.size(), e.bytes.size());
    for (size_t b = 0; b < bytes.size(); ++b) EXPECT_EQ(bytes[b].num(), e.bytes[b].field);
    // A plain setting has no "page" member at all, rather than one that holds 0.
    EXPECT_EQ(j.object().count("page"), e.page != 0 ? 1U : 0U);
    if (e.page != 0) {
      EXPECT_EQ(j["page"].num(), e.page);
    }
  }
  EXPECT_EQ(settings[0]["value"].str(), "STD/EPSON");
  // Entries follow the menus: five of COMMAND are 0 to 4, ZERO STYLE is 5, so the font is 6.
  // Counting on in the same way, BOTTOM MGN. is 20.
  const Json& font = settings[6];
  EXPECT_EQ(font["setting"].str(), "LQ/SLQ FONT");
  EXPECT_EQ(font["field"].str(), "font");
  EXPECT_EQ(font["page"].num(), 2);
  EXPECT_EQ(font["code"].num(), 4);
  EXPECT_EQ(font["value"].str(), "CINEMA");
  EXPECT_EQ(settings[20]["value"].str(), "4/6\"");
  // Looks at the raw output, as the parser has already undone the escape in the value checked
  // above.
  EXPECT_NE(r.out.find(R"("value": "4/6\"")"), std::string::npos);
}

TEST(Json, FileNamesOfAnyBytesStayValid) {
  const std::vector<Entry> entries = decode(DEFAULT_SETTINGS);
  // In the last case each byte that is not part of valid UTF-8 becomes one replacement character,
  // EF BF BD: one for FF, one for the lone C3, three for ED A0 80 and two for C0 AF. Valid text,
  // controls included, must come back unchanged.
  const struct {
    std::string name;
    std::string reads_back;
  } cases[] = {
      {"a \"quoted\" \\ name", "a \"quoted\" \\ name"},
      {"line\nbreak\ttab\x01\x7f", "line\nbreak\ttab\x01\x7f"},
      {"csi \xc2\x9b \xc2\xa0", "csi \xc2\x9b \xc2\xa0"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xa8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xa8"},
      {"bad \xff \xc3 \xed\xa0\x80 \xc0\xaf.",
       "bad \xef\xbf\xbd \xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd "
       "\xef\xbf\xbd\xef\xbf\xbd."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared outside the macro, which runs its statement in a block of its own.
    Json doc;
    ASSERT_NO_THROW(doc = parse_json(to_json(entries, c.name)));
    EXPECT_EQ(doc["file"].str(), c.reads_back);
  }
  // C1 controls as escapes, like C0 ones: the bytes could reach a terminal.
  EXPECT_NE(to_json(entries, "\xc2\x9b\x1b").find(R"("file": "\u009b\u001b")"), std::string::npos);
}

}  // namespace
}  // namespace vsw::wrtset

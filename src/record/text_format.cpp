/*
 * Writes a settings record as commented "name = value" lines and parses such text back. Both
 * directions share format_line for the first line and take names, labels and values from the named
 * settings. The reader works through the text line by line, changing a private copy of the
 * defaults, and stops at the first problem with that line's number.
 */
#include "record/text_format.h"

#include <vector>

#include "record/names.h"
#include "screen/utf8.h"

namespace vsw::record {
namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";

std::string format_line() {
  return std::string(TEXT_FORMAT_NAME) + " " + std::to_string(TEXT_FORMAT_VERSION);
}

// A carriage return is dropped only at the end, which is where CR LF input leaves it once the text
// is split at LF. The result is a view into the caller's text.
std::string_view stripped(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A fresh decoder for each line is enough, since the LF that splits lines is never part of a
// multi-byte sequence. A NUL is refused too, and so is a sequence still unfinished at the end.
bool well_formed_utf8(std::string_view s) {
  Utf8Decoder decoder;
  for (const char c : s) {
    const Utf8Step step = decoder.feed(static_cast<uint8_t>(c));
    if (step == Utf8Step::invalid || step == Utf8Step::interrupted) return false;
    if (step == Utf8Step::character && (decoder.code_point() == 0)) return false;
  }
  return !decoder.pending();
}

std::string comment_for(const NamedSetting& s) {
  return "# " + std::string(s.label) + " (" + s.category->menu->title + " menu). One of: " + values_list(s) +
         ". Default: " + std::string(value_in(s, DEFAULT_SETTINGS).label) + ".\n";
}

}  // namespace

std::string_view without_bom(std::string_view text) {
  if (text.starts_with(BOM)) text.remove_prefix(BOM.size());
  return text;
}

std::string write_text(const SettingsRecord& record, bool changed_only) {
  std::string out = format_line() + "\n";
  out +=
      "# The printer's VSW settings, one \"name = value\" a line; a setting that is\n"
      "# not named takes its default. Names and values match whatever their case,\n"
      "# blanks, dots, hyphens, underscores and inch marks.\n";
  // When `changed_only` finds no difference from the defaults, the text is just the header, which
  // reads back as the defaults.
  for (const NamedSetting* s : exported_settings(record, changed_only)) {
    out += "\n" + comment_for(*s);
    out += std::string(s->name) + " = " + std::string(value_in(*s, record).label) + "\n";
  }
  return out;
}

ReadProblem read_text(std::string_view text, SettingsRecord& out) {
  if (text.size() > MAX_TEXT_SIZE)
    return {0, "is longer than " + std::to_string(MAX_TEXT_SIZE) + " bytes, more than a settings text"};
  text = without_bom(text);
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    return {0, "is empty, not a settings text"};

  SettingsRecord record = DEFAULT_SETTINGS;
  // The line each setting was named on; 0 means not yet, as lines count from 1.
  std::vector<size_t> named_on(named_settings().size(), 0);
  size_t number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // A last line without LF gives npos and takes all that is left. For "a\nb" the first pass
    // removes two bytes and the second the remaining one.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    // Measured before stripping, so blanks and the CR count towards the limit.
    if (raw.size() > MAX_LINE_LENGTH)
      return {number, "the line is longer than " + std::to_string(MAX_LINE_LENGTH) + " bytes"};
    if (!well_formed_utf8(raw)) return {number, "the line is not UTF-8 text"};
    const std::string_view line = stripped(raw);
    if (number == 1) {
      if (line == format_line()) continue;
      // "vswsetup settings 2" gets the version message, quoting "2"; "vswsetup settings2" lacks
      // the space and gets the general one below.
      if (line.starts_with(TEXT_FORMAT_NAME) && line.size() > TEXT_FORMAT_NAME.size() &&
          line[TEXT_FORMAT_NAME.size()] == ' ')
        return {number, "the text is of format version " +
                            record::quoted(line.substr(TEXT_FORMAT_NAME.size() + 1)) +
                            "; this program reads version " + std::to_string(TEXT_FORMAT_VERSION)};
      return {number, "the first line is " + record::quoted(line) + ", not '" + format_line() + "'"};
    }
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      return {number, record::quoted(line) + " is not of the form 'name = value'"};
    const std::string_view name = stripped(line.substr(0, equals));
    const std::string_view typed = stripped(line.substr(equals + 1));
    const NamedSetting* s = find_setting(name);
    if (s == nullptr) return {number, no_such_setting(name)};
    // This needs find_setting to return a pointer into named_settings(), not to a copy.
    const size_t index = static_cast<size_t>(s - named_settings().data());
    if (named_on[index] != 0)
      return {number,
              std::string(s->label) + " is given twice, here and on line " + std::to_string(named_on[index])};
    named_on[index] = number;
    const std::optional<Value> v = find_value(*s, typed);
    if (!v) return {number, no_such_value(*s, typed)};
    put_value(*s, *v, record);
  }
  // The only write to `out`: each return above leaves the caller's record untouched.
  out = record;
  return {};
}

}  // namespace vsw::record

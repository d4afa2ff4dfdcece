/*
 * Turns a settings record into JSON text and such text back into a record. Writing goes from the
 * record through JsonSetting to an ordered object, which is then printed on one line with its
 * control characters escaped. Reading refuses repeated keys while it parses, checks the outer
 * object, and then has each entry resolved and cross-checked before its value is stored. The
 * reader derives the code and page it expects with the same function the writer uses, so the two
 * can't drift apart.
 */
#include "record/json_format.h"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "record/names.h"

namespace vsw::record {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::string_view TOP_FIELDS[] = {"file", "settings"};
// Has to list every key write_json gives an entry: one written there but absent here would make
// read_json refuse the program's own output.
constexpr std::string_view SETTING_FIELDS[] = {"category", "setting", "field", "bytes",
                                               "page",     "code",    "value"};

template <size_t N>
bool one_of(const std::string& key, const std::string_view (&names)[N]) {
  for (std::string_view n : names)
    if (n == key) return true;
  return false;
}

// A name twice in one object: nlohmann keeps the last, silently.
struct DuplicateKey {
  // The repeated name, for the message. The type doesn't derive from json::exception, so read_json
  // needs a separate catch for it.
  std::string key;
};

// The page becomes 1-based here: CINEMA is on page index 1 and reported as 2. Nothing in the
// result refers to `record`; its views point at the names and menu tables, so it may outlive the
// record, which read_entry relies on.
JsonSetting json_setting(const NamedSetting& s, const SettingsRecord& record) {
  const Value v = value_in(s, record);
  return {.category = s.category->menu->title,
          .setting = s.label,
          .field = s.name,
          .bytes = s.bytes,
          .page = s.bytes.size() > 1 ? static_cast<int>(v.page) + 1 : 0,
          .code = v.code,
          .value = v.label};
}

// `i` stays 0-based, as in the array. The label is added once the setting is known, as in
// "settings[1] (LINE SPACING): ".
std::string where(size_t i, const NamedSetting* s) {
  std::string out = "settings[" + std::to_string(i) + "]";
  if (s != nullptr) out += " (" + std::string(s->label) + ")";
  return out + ": ";
}

// The problem with entry `i`, or empty; on success `s` and `v` are set.
std::string read_entry(const json& e, size_t i, const NamedSetting*& s, Value& v) {
  if (!e.is_object()) return where(i, nullptr) + "is not an object";
  // A misspelt field is refused rather than skipped, or the user would never learn that it had no
  // effect.
  for (const auto& [key, item] : e.items())
    if (!one_of(key, SETTING_FIELDS))
      return where(i, nullptr) + "has an unknown field " + record::quoted(key);
  // Gives null both for an absent field and for one that isn't a string. The loop below refuses
  // the second kind, so after it null means absent. The pointer leads into `e`.
  const auto text = [&](const char* key) -> const std::string* {
    const auto it = e.find(key);
    return it != e.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
  };
  for (const char* key : {"category", "setting", "field", "value"})
    if (e.contains(key) && text(key) == nullptr) return where(i, nullptr) + "'" + key + "' is not a string";
  const std::string* field = text("field");
  const std::string* setting = text("setting");
  if (field == nullptr && setting == nullptr)
    return where(i, nullptr) + "names no setting: it has no 'field'";
  // find_setting takes names and labels alike, so either field may hold either spelling. 'field'
  // decides when both are given.
  s = find_setting(field != nullptr ? *field : *setting);
  if (s == nullptr) return where(i, nullptr) + no_such_setting(field != nullptr ? *field : *setting);
  // Pointers can be compared because find_setting returns entries of one static table. A 'setting'
  // that names nothing gives null and is refused here too.
  if (setting != nullptr && find_setting(*setting) != s)
    return where(i, s) + "'setting' is " + record::quoted(*setting) + ", another setting than 'field' names";
  if (const std::string* c = text("category"); c != nullptr && folded(*c) != folded(s->category->menu->title))
    return where(i, s) + "'category' is " + record::quoted(*c) + ", not " + s->category->menu->title;
  const std::string* value = text("value");
  if (value == nullptr) return where(i, s) + "has no 'value'";
  // The value's text alone decides page and code; the fields checked below can only confirm them.
  const std::optional<Value> found = find_value(*s, *value);
  if (!found) return where(i, s) + no_such_value(*s, *value);
  v = *found;
  // Stores the value in a copy of the defaults and describes that as the writer would: "8 LPI"
  // gives code 12 and no page, CINEMA gives page 2 and code 4.
  const JsonSetting expected = json_setting(*s, [&] {
    SettingsRecord r = DEFAULT_SETTINGS;
    put_value(*s, v, r);
    return r;
  }());
  // The integer test comes first because nlohmann compares numbers across types, and 12.0 would
  // equal 12.
  if (e.contains("code") && !(e["code"].is_number_integer() && e["code"] == expected.code))
    return where(i, s) + "'code' is " + shown(e["code"].dump(), 60) + ", but " + record::quoted(*value) +
           " is code " + std::to_string(expected.code);
  // A setting without pages expects 0, and then a 'page' of whatever value is refused, 0 included.
  if (e.contains("page") &&
      !(expected.page != 0 && e["page"].is_number_integer() && e["page"] == expected.page))
    return where(i, s) + "'page' is " + shown(e["page"].dump(), 60) + ", but " + record::quoted(*value) +
           (expected.page != 0 ? " is on page " + std::to_string(expected.page)
                               : std::string(" has no pages"));
  // Compared as a whole list, so order and length count: for the font [6, 7, 8] passes and [6, 8,
  // 7] doesn't.
  if (e.contains("bytes")) {
    json bytes = json::array();
    for (const Setting& b : s->bytes) bytes.push_back(static_cast<int>(b.field));
    if (e["bytes"] != bytes)
      return where(i, s) + "'bytes' is " + shown(e["bytes"].dump(), 60) + ", not " + bytes.dump();
  }
  return {};
}

// C1 controls escaped like C0 ones: the output may well go to a terminal,
// and one that honours them would act on U+009B as on ESC [. In a dump these
// bytes stand only inside strings, where \u00HH means the same character.
std::string without_c1(const std::string& dumped) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(dumped.size());
  for (size_t i = 0; i < dumped.size(); ++i) {
    // At the last byte there is no next one; 0 fails the range test below, so that byte is copied
    // as it is.
    const auto next = i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0;
    if (static_cast<unsigned char>(dumped[i]) == 0xc2 && next >= 0x80 && next < 0xa0) {
      out += "\\u00";
      out += HEX[next >> 4];
      out += HEX[next & 0xf];
      // Skips the second byte of the pair, on top of the loop's own step.
      ++i;
    } else {
      out += dumped[i];
    }
  }
  return out;
}

// One value on one line, with a blank after each ',' and ':' as people
// write JSON by hand. File names are bytes, not text: a byte that is not part
// of well-formed UTF-8 becomes U+FFFD.
std::string one_line(const ordered_json& j) {
  if (j.is_object()) {
    std::string out = "{";
    for (const auto& [key, item] : j.items()) {
      // More than the opening brace means that a member has already been written.
      if (out.size() > 1) out += ", ";
      out += ordered_json(key).dump() + ": " + one_line(item);
    }
    return out + "}";
  }
  if (j.is_array()) {
    std::string out = "[";
    for (const ordered_json& item : j) out += (out.size() > 1 ? ", " : "") + one_line(item);
    return out + "]";
  }
  // -1 asks for no line breaks and `false` keeps non-ASCII characters as UTF-8. Without the
  // replace handler dump() would throw on a malformed byte.
  return without_c1(j.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

}  // namespace

std::string write_json(std::span<const JsonSetting> settings, std::string_view file) {
  // One setting a line, as WRTSET.EXE has always laid its report out.
  std::string out = "{\"file\": " + one_line(std::string(file)) + ", \"settings\": [";
  for (const JsonSetting& s : settings) {
    // Keeps the keys in the order they are added; plain json would sort them by name.
    ordered_json e;
    e["category"] = s.category;
    e["setting"] = s.setting;
    e["field"] = s.field;
    e["bytes"] = ordered_json::array();
    for (const Setting& b : s.bytes) e["bytes"].push_back(static_cast<int>(b.field));
    if (s.page != 0) e["page"] = s.page;
    e["code"] = s.code;
    e["value"] = s.value;
    // The first element is recognised by its address and gets no comma before it.
    out += (&s == settings.data() ? "\n  " : ",\n  ") + one_line(e);
  }
  // With no settings this still closes a valid object with an empty array.
  return out + "\n]}\n";
}

std::string write_json(const SettingsRecord& record, std::string_view file, bool changed_only) {
  std::vector<JsonSetting> settings;
  for (const NamedSetting* s : exported_settings(record, changed_only))
    settings.push_back(json_setting(*s, record));
  return write_json(settings, file);
}

ReadProblem read_json(std::string_view text, SettingsRecord& out) {
  // Checked before parsing, so the size of the input bounds the parser's work. A byte order mark
  // counts towards it.
  if (text.size() > MAX_TEXT_SIZE)
    return {0, "is longer than " + std::to_string(MAX_TEXT_SIZE) + " bytes, more than a settings text"};
  text = without_bom(text);
  // A stack with one set of keys for each object still open. Two entries may both have a "value",
  // but one object may not have it twice.
  std::vector<std::set<std::string>> keys;
  const json::parser_callback_t check_keys = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) keys.emplace_back();
    if (event == json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
    if (event == json::parse_event_t::key && !keys.empty() &&
        !keys.back().insert(parsed.get<std::string>()).second)
      throw DuplicateKey{parsed.get<std::string>()};
    // Returning false would make the parser drop the element.
    return true;
  };
  json doc;
  try {
    doc = json::parse(text.begin(), text.end(), check_keys);
  } catch (const json::exception& e) {
    // A syntax error, or a number beyond a double: both a bad input.
    // Its text without the library's tag: "parse error at line 2, column 1: ...".
    std::string what = e.what();
    // The tag stands first, as in "[json.exception.parse_error.101] ", so the first "] " ends it;
    // the 2 removes those two characters as well.
    if (const size_t tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
    // It quotes the input it stopped at.
    return {0, "is not valid JSON: " + shown(what, 200)};
  } catch (const DuplicateKey& d) {
    return {0, "has the field " + record::quoted(d.key) + " twice in one object"};
  }
  if (!doc.is_object()) return {0, "is JSON, but not an object with \"settings\""};
  for (const auto& [key, item] : doc.items())
    if (!one_of(key, TOP_FIELDS)) return {0, "has an unknown field " + record::quoted(key)};
  // The contains test must come first: on a non-const json, operator[] would add a missing key.
  if (!doc.contains("settings") || !doc["settings"].is_array()) return {0, "has no \"settings\" array"};
  if (doc.contains("file") && !doc["file"].is_string()) return {0, "'file' is not a string"};

  SettingsRecord record = DEFAULT_SETTINGS;
  // For each setting, the index of the entry that gave it; SIZE_MAX marks one not given yet.
  std::vector<size_t> named_at(named_settings().size(), SIZE_MAX);
  const json& settings = doc["settings"];
  for (size_t i = 0; i < settings.size(); ++i) {
    const NamedSetting* s = nullptr;
    Value v;
    if (std::string problem = read_entry(settings[i], i, s, v); !problem.empty()) return {0, problem};
    // read_entry has set `s` to an entry of the named_settings() table, so the distance from its
    // start is the setting's index.
    const size_t index = static_cast<size_t>(s - named_settings().data());
    // Catches a setting repeated under another spelling, such as "line_spacing" and then "LINE
    // SPACING", which the key check can't see because the two are in different objects.
    if (named_at[index] != SIZE_MAX)
      return {0, where(i, s) + std::string(s->label) + " is given twice, here and in settings[" +
                     std::to_string(named_at[index]) + "]"};
    named_at[index] = i;
    put_value(*s, v, record);
  }
  // The one place that writes `out`, reached once every entry has passed.
  out = record;
  return {};
}

}  // namespace vsw::record

/*
 * Derives the list of named settings from the menu tables once, and answers lookups, messages and
 * record access from it. What the user typed is folded and compared with folded names, labels or
 * values; a miss leads to a message with the nearest names or the legal values. Values are read
 * from and stored in a record through the page helpers, so a chain of pages behaves as one
 * setting. The pointers and views handed out lead into static tables.
 */
#include "record/names.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "cli/visible.h"

namespace vsw::record {
namespace {

constexpr std::string_view FIRST_PAGE_SUFFIX = "_page1";

// Only trailing blanks are cut, and a label of nothing but blanks gives an empty view. The result
// points into the label's own text.
std::string_view trimmed(std::string_view label) {
  const size_t end = label.find_last_not_of(' ');
  return label.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// The settings in category order, a chain as its first page's entry.
std::vector<NamedSetting> make_settings() {
  std::vector<NamedSetting> out;
  for (const Category& c : CATEGORIES)
    for (const MenuItem& item : c.menu->items)
      for (const Setting& s : SETTINGS)
        if (s.category == c.menu && s.row == item.row) {
          std::string_view name = s.name;
          // "font_page1" becomes "font"; a plain setting would keep such an ending.
          if (s.kind == SettingKind::page && name.ends_with(FIRST_PAGE_SUFFIX))
            name.remove_suffix(FIRST_PAGE_SUFFIX.size());
          out.push_back({.name = name, .label = trimmed(item.label), .category = &c, .bytes = pages_of(s)});
          // Ends the search at the first match, so a menu item yields at most one entry.
          break;
        }
  return out;
}

// Edit distance, for "did you mean".
size_t distance(std::string_view a, std::string_view b) {
  // One row of the edit-distance table is enough: before pass i, row[j] is the cost of turning the
  // first i-1 characters of `a` into the first j of `b`. `diagonal` saves the old row[j-1], which
  // has been overwritten by then. "linespacng" to "linespacing" costs 1.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// The row alone doesn't decide: on a menu without a MORE item the same row would be an ordinary
// value.
bool is_more(const Setting& page, const MenuItem& item) {
  return page.menu->has_more && item.row == MORE_ROW;
}

}  // namespace

std::span<const NamedSetting> named_settings() {
  // Built on the first call and not changed afterwards, so pointers to its entries stay valid and
  // can serve as a setting's identity.
  static const std::vector<NamedSetting> settings = make_settings();
  return settings;
}

std::string folded(std::string_view typed) {
  std::string out;
  for (const char c : typed) {
    if (c == ' ' || c == '\t' || c == '.' || c == '-' || c == '_' || c == '"') continue;
    // The cast matters, as tolower is undefined for a negative char, which a byte above 0x7f can
    // be.
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

const NamedSetting* find_setting(std::string_view typed) {
  const std::string key = folded(typed);
  // Input such as "" or "--" folds to nothing and names no setting.
  if (key.empty()) return nullptr;
  for (const NamedSetting& s : named_settings())
    if (folded(s.name) == key || folded(s.label) == key) return &s;
  return nullptr;
}

std::vector<std::string_view> closest_names(std::string_view typed) {
  const std::string key = folded(typed);
  std::vector<std::pair<size_t, std::string_view>> ranked;
  for (const NamedSetting& s : named_settings()) {
    // The nearer of name and label counts, since users may type either.
    size_t d = std::min(distance(key, folded(s.name)), distance(key, folded(s.label)));
    // A name that contains what was typed, or is contained in it, is near.
    if (!key.empty() &&
        (folded(s.name).find(key) != std::string::npos || key.find(folded(s.name)) != std::string::npos))
      d = std::min<size_t>(d, 1);
    ranked.emplace_back(d, s.name);
  }
  // Stable, so names equally near stay in menu order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string_view> out;
  // Longer input may have more errors. "spacing" has 7 characters and so a limit of 3; its
  // distance to "linespacing" is 4, and only the containment rule above brings it in.
  const size_t limit = std::max<size_t>(2, key.size() / 2);
  for (const auto& [d, name] : ranked)
    if (d <= limit && out.size() < 3) out.push_back(name);
  return out;
}

// With limit 60, 59 letters and a two-byte character are 61 bytes: the cut starts at 60, finds a
// later byte there and moves to 59. It moves back three bytes at most, so a run of stray 10xxxxxx
// bytes can't pull it further.
std::string shown(std::string_view s, size_t limit) {
  // Cut before a character that would not fit whole: a UTF-8 sequence is at
  // most four bytes, its later bytes 10xxxxxx.
  size_t cut = std::min(s.size(), limit);
  while (cut < s.size() && cut + 3 > limit && (static_cast<unsigned char>(s[cut]) & 0xc0) == 0x80) --cut;
  return cli::visible(s.substr(0, cut)) + (cut < s.size() ? "..." : "");
}

std::string quoted(std::string_view s) { return "'" + shown(s, 60) + "'"; }

std::string no_such_setting(std::string_view typed) {
  std::string message = "no setting is named " + record::quoted(typed);
  const std::vector<std::string_view> near = closest_names(typed);
  // Two names read "a or b", three read "a, b or c".
  for (size_t i = 0; i < near.size(); ++i)
    message += (i == 0 ? "; did you mean " : i + 1 == near.size() ? " or " : ", ") + std::string(near[i]);
  if (!near.empty()) message += "?";
  return message;
}

std::string no_such_value(const NamedSetting& setting, std::string_view typed) {
  return std::string(setting.label) + " has no value " + record::quoted(typed) +
         "; one of: " + values_list(setting);
}

std::vector<Value> legal_values(const NamedSetting& setting) {
  std::vector<Value> out;
  for (size_t page = 0; page < setting.bytes.size(); ++page)
    for (const MenuItem& item : setting.bytes[page].menu->items)
      if (!is_more(setting.bytes[page], item))
        out.push_back({.page = page, .code = static_cast<uint8_t>(item.row), .label = trimmed(item.label)});
  return out;
}

std::optional<Value> find_value(const NamedSetting& setting, std::string_view typed) {
  const std::string key = folded(typed);
  // Without this, input of only blanks or marks would be compared as an empty key.
  if (key.empty()) return std::nullopt;
  for (const Value& v : legal_values(setting))
    if (folded(v.label) == key) return v;
  return std::nullopt;
}

std::string values_list(const NamedSetting& setting) {
  std::string out;
  for (const Value& v : legal_values(setting)) {
    if (!out.empty()) out += ", ";
    out += v.label;
  }
  return out;
}

Value value_in(const NamedSetting& setting, const SettingsRecord& record) {
  const size_t page = page_holding(setting.bytes, record);
  const Setting& s = setting.bytes[page];
  const uint8_t code = record[s.field];
  const char* label = label_of(*s.menu, code);
  // A code the menu doesn't list has no label and gets an empty one.
  return {.page = page, .code = code, .label = label != nullptr ? trimmed(label) : std::string_view{}};
}

void put_value(const NamedSetting& setting, const Value& value, SettingsRecord& record) {
  put_on_page(setting.bytes, value.page, value.code, record);
}

std::vector<Difference> differences(const SettingsRecord& from, const SettingsRecord& to) {
  std::vector<Difference> out;
  for (const NamedSetting& s : named_settings()) {
    const Value a = value_in(s, from);
    const Value b = value_in(s, to);
    // Compares page and code of the value in force, so a byte on a later page of a chain makes no
    // difference while an earlier page holds the value.
    if (!same_value(a, b)) out.push_back({&s, a, b});
  }
  return out;
}

std::vector<const NamedSetting*> exported_settings(const SettingsRecord& record, bool changed_only) {
  std::vector<const NamedSetting*> out;
  if (changed_only) {
    for (const Difference& d : changed_from_defaults(record)) out.push_back(d.setting);
  } else {
    for (const NamedSetting& s : named_settings()) out.push_back(&s);
  }
  return out;
}

}  // namespace vsw::record

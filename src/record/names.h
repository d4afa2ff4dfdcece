// Settings as people name them: one name for each of the 27 settings the
// category menus offer (a paged setting is one name over its pages), and its
// values as its value menus spell them. Everything here is worked out from
// the menu tables and the settings table; nothing is listed twice.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/settings_table.h"
#include "settings/settings_record.h"

namespace vsw::record {

// One setting of a category menu, with the record bytes it edits.
struct NamedSetting {
  std::string_view name;   // the record field's name, without "_page1": "font"
  std::string_view label;  // its category-menu label, blanks trimmed: "LQ/SLQ FONT"
  const Category* category;
  std::span<const Setting> bytes;  // its byte, or every page of its chain
};

// One value a setting can take: the item of one of its value menus.
struct Value {
  size_t page = 0;  // 0-based page of a chain; 0 for a plain setting
  uint8_t code = 0;
  std::string_view label;  // blanks trimmed, inch mark kept: "8 LPI", "11\""
};

inline bool same_value(const Value& a, const Value& b) { return a.page == b.page && a.code == b.code; }

// Every setting in the menus' order, which is also the record's byte order.
std::span<const NamedSetting> named_settings();

// A name or value as it is matched: lower case, without blanks, dots,
// hyphens, underscores and inch marks ("LINE SPACING", "line-spacing" and
// "Line_Spacing" are one; "11\"" and "11" too).
std::string folded(std::string_view typed);

// The setting a name or menu label stands for, or null.
const NamedSetting* find_setting(std::string_view typed);
// The canonical names nearest to an unknown one, nearest first (a few).
std::vector<std::string_view> closest_names(std::string_view typed);

// A piece of input as a message echoes it: at most `limit` bytes, cut on a
// character boundary and marked "...", as cli::visible shows it, so that no
// byte reaches the terminal as a control.
std::string shown(std::string_view input, size_t limit);
// A name or value so, in quotes, at most a line's worth.
std::string quoted(std::string_view typed);
// The messages for a name no setting has (with the nearest names) and for a
// value the setting's menus lack (with its legal values).
std::string no_such_setting(std::string_view typed);
std::string no_such_value(const NamedSetting& setting, std::string_view typed);

// Every value of a setting in menu order, page after page; MORE is none.
std::vector<Value> legal_values(const NamedSetting& setting);
std::optional<Value> find_value(const NamedSetting& setting, std::string_view typed);
// "8 LPI, 2 LPI, ..." for messages and the export's comments.
std::string values_list(const NamedSetting& setting);

// The value `record` holds, which must have passed the record check: on a
// chain, the first page whose byte is not MORE.
Value value_in(const NamedSetting& setting, const SettingsRecord& record);
// Stores `value` as choosing it in the menus does, through the menus' own
// put_on_page: on a chain the pages before it hold MORE, its page the code,
// and the later pages keep theirs.
void put_value(const NamedSetting& setting, const Value& value, SettingsRecord& record);

// A setting as two records hold it.
struct Difference {
  const NamedSetting* setting;
  Value from;
  Value to;
};
// The settings whose values differ, in menu order: what `export --changed`
// writes and the F2 box marks when `from` is the defaults.
std::vector<Difference> differences(const SettingsRecord& from, const SettingsRecord& to);
inline std::vector<Difference> changed_from_defaults(const SettingsRecord& record) {
  return differences(DEFAULT_SETTINGS, record);
}
// What an export writes: every setting, or with `changed_only` those of
// changed_from_defaults.
std::vector<const NamedSetting*> exported_settings(const SettingsRecord& record, bool changed_only);

}  // namespace vsw::record

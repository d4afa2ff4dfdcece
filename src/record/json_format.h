// The settings as JSON: the object WRTSET.EXE --json reports, which
// `vswctl export --json` writes too and `vswctl import` reads back.
//
//   {"file": "TEMP.FIL", "settings": [
//     {"category": "PAPER", "setting": "LINE SPACING", "field": "line_spacing",
//      "bytes": [25], "code": 12, "value": "8 LPI"}, ...]}
//
// A paged setting has "page" too, 1-based.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "record/settings_table.h"
#include "record/text_format.h"
#include "settings/settings_record.h"

namespace vsw::record {

// One setting's object, the one home of the fields' names.
struct JsonSetting {
  std::string_view category;  // its category menu's title
  std::string_view setting;   // its category-menu label, blanks trimmed
  std::string_view field;     // "font" for a chain
  std::span<const Setting> bytes;
  int page;  // 1-based; 0 for a setting without pages
  uint8_t code;
  std::string_view value;
};

// The report of `settings` read from `file`, whose name is bytes, not text:
// a byte that is not part of well-formed UTF-8 becomes U+FFFD.
std::string write_json(std::span<const JsonSetting> settings, std::string_view file);
// Every setting of `record`, or those that differ from the defaults.
std::string write_json(const SettingsRecord& record, std::string_view file, bool changed_only);

// Reads such an object into `out`, made from the defaults: every setting it
// does not list takes its default. "field" or "setting" names a setting,
// "value" gives its value; the other fields, where given, must agree with
// them. On a problem `out` is left as it was.
ReadProblem read_json(std::string_view text, SettingsRecord& out);

}  // namespace vsw::record

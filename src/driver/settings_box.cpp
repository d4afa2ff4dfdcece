/*
 * Turns a record into fixed-column text lines, marking changed settings, and wraps that work in a
 * callback for the box.
 */
#include "driver/settings_box.h"

#include <algorithm>

#include "record/names.h"

namespace vsw {

std::vector<std::string> settings_listing(const SettingsRecord& record) {
  const std::vector<record::Difference> changed = record::changed_from_defaults(record);
  std::vector<std::string> out;
  for (const record::NamedSetting& s : record::named_settings()) {
    const bool differs = std::any_of(changed.begin(), changed.end(),
                                     [&](const record::Difference& d) { return d.setting == &s; });
    std::string entry(1, differs ? CHANGED_MARK : ' ');
    entry += s.label;
    // Pads or cuts the label to 12 characters, so every value starts at index 14.
    entry.resize(1 + 12, ' ');
    entry += ' ';
    entry += record::value_in(s, record).label;
    out.push_back(std::move(entry));
  }
  return out;
}

Listing settings_box(const SettingsRecord& record) {
  // The record is captured by reference, so edits made after this call still show.
  return {.title = SETTINGS_BOX_TITLE, .entries = [&record] { return settings_listing(record); }};
}

}  // namespace vsw

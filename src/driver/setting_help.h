// What F1 says once the settings table is known: a category's row tells its
// setting's default besides what the setting controls.
#pragma once

#include <cstdint>
#include <string>

#include "menus/catalog.h"
#include "record/settings_table.h"

namespace vsw {

// The setting a category menu's row edits (a chain's first page), or null.
const Setting* setting_at(const Menu& category, int16_t row);
// The label, without its padding, of the value `record` holds for a setting;
// for a paged setting, on the page that holds it (MORE on a page means the
// value stands on a later one).
std::string default_label(const Setting& setting, const SettingsRecord& record = DEFAULT_SETTINGS);
// The item's text, and for a category's row a paragraph "Default: ..." too.
std::string setting_help(const Menu& menu, int16_t row);

}  // namespace vsw

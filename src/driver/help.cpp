/*
 * Builds the help text for a menu row, matching a category row to its setting and adding the
 * default's label, found by following the setting's pages.
 */
#include "driver/help.h"

#include <span>
#include <string_view>

#include "menus/help.h"

namespace vsw {

const Setting* setting_at(const Menu& category, int16_t row) {
  for (const Setting& s : SETTINGS)
    if (s.category == &category && s.row == row) return &s;  // a chain's first page comes first
  return nullptr;
}

std::string default_label(const Setting& setting, const SettingsRecord& record) {
  const std::span<const Setting> pages =
      setting.kind == SettingKind::page ? chain_of(setting) : std::span<const Setting>(&setting, 1);
  for (const Setting& page : pages) {
    const uint8_t value = record[page.field];
    // MORE in a page's byte sends the search on: with 18 (MORE) for font page 1 and 4 for page 2,
    // the label is CINEMA.
    if (page.menu->has_more && value == MORE_ROW && &page != &pages.back()) continue;
    const char* label = label_of(*page.menu, value);
    // A value without a label gives an empty string, as a string_view must not be built from null.
    std::string_view s = label != nullptr ? label : "";
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
  }
  return {};
}

std::string setting_help(const Menu& menu, int16_t row) {
  std::string text = item_help(menu, row);
  if (menu.kind != MenuKind::category) return text;
  const Setting* s = setting_at(menu, row);
  if (s == nullptr) return text;
  return text + "\nDefault: " + default_label(*s);
}

}  // namespace vsw

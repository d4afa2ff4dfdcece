/*
 * Builds the F1 text by finding the table entry for a category's row and appending the label that
 * its value has in the default record.
 */
#include "driver/setting_help.h"

#include "menus/help.h"

namespace vsw {

const Setting* setting_at(const Menu& category, int16_t row) {
  for (const Setting& s : SETTINGS)
    if (s.category == &category && s.row == row) return &s;  // a chain's first page comes first
  return nullptr;
}

std::string default_label(const Setting& setting, const SettingsRecord& record) {
  const std::span<const Setting> pages = pages_of(setting);
  // With font_page1 and font_page2 on MORE and font_page3 at 8, this is the third page, giving
  // "SLQ TMS-ROMN".
  const Setting& page = pages[page_holding(pages, record)];
  return std::string(trimmed_label(*page.menu, record[page.field]));
}

std::string setting_help(const Menu& menu, int16_t row) {
  std::string text = item_help(menu, row);
  if (menu.kind != MenuKind::category) return text;
  const Setting* s = setting_at(menu, row);
  if (s == nullptr) return text;
  return text + "\nDefault: " + default_label(*s);
}

}  // namespace vsw

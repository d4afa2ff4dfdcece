// Which menu edits which byte of the record, from which category: the one
// place that ties the menus to the record, and the paged settings' chains.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "menus/catalog.h"
#include "settings/settings_record.h"

namespace vsw {

enum class SettingKind : uint8_t {
  plain,   // a value menu that closes itself and repaints its category
  off_on,  // the shared OFF/ON menu: the category loop closes it
  page,    // one page of a paged chain
};

struct Setting {
  Field field;       // the record byte it edits
  const char* name;  // that byte's name, as Field spells it
  const Menu* category;
  int16_t row;  // the setting's row in its category menu
  SettingKind kind;
  const Menu* menu;  // the value menu, or this page of the chain
};

// A setting's field and its name, from one spelling.
#define VSW_FIELD(f) .field = (f), .name = #f

struct Category {
  int16_t main_row;  // its row in the main menu, and the row resumed there
  const Menu* menu;
};

inline constexpr Category CATEGORIES[] = {
    {.main_row = COMMAND_ROW, .menu = &COMMAND_MENU},     {.main_row = FONT_ROW, .menu = &FONT_MENU},
    {.main_row = CHARACTER_ROW, .menu = &CHARACTER_MENU}, {.main_row = PRINT_ROW, .menu = &PRINT_MENU},
    {.main_row = PAPER_ROW, .menu = &PAPER_MENU},         {.main_row = FORM_ROW, .menu = &FORM_MENU},
};

// One setting a line, in byte order.
// clang-format off
inline constexpr Setting SETTINGS[] = {
    {VSW_FIELD(emulation), .category = &COMMAND_MENU, .row = 4, .kind = SettingKind::plain, .menu = &EMULATION_MENU},
    {VSW_FIELD(ram_usage), .category = &COMMAND_MENU, .row = 6, .kind = SettingKind::plain, .menu = &RAM_USAGE_MENU},
    {VSW_FIELD(graphic_dir), .category = &COMMAND_MENU, .row = 8, .kind = SettingKind::plain, .menu = &GRAPHIC_DIR_MENU},
    {VSW_FIELD(quiet_mode), .category = &COMMAND_MENU, .row = 10, .kind = SettingKind::off_on, .menu = &OFF_ON_MENU},
    {VSW_FIELD(auto_online), .category = &COMMAND_MENU, .row = 12, .kind = SettingKind::plain, .menu = &AUTO_ONLINE_MENU},
    {VSW_FIELD(zero_style), .category = &FONT_MENU, .row = 4, .kind = SettingKind::plain, .menu = &ZERO_STYLE_MENU},
    {VSW_FIELD(font_page1), .category = &FONT_MENU, .row = 6, .kind = SettingKind::page, .menu = &FONT_PAGE1_MENU},
    {VSW_FIELD(font_page2), .category = &FONT_MENU, .row = 6, .kind = SettingKind::page, .menu = &FONT_PAGE2_MENU},
    {VSW_FIELD(font_page3), .category = &FONT_MENU, .row = 6, .kind = SettingKind::page, .menu = &FONT_PAGE3_MENU},
    {VSW_FIELD(std_table), .category = &CHARACTER_MENU, .row = 4, .kind = SettingKind::plain, .menu = &STD_TABLE_MENU},
    {VSW_FIELD(ibm_table), .category = &CHARACTER_MENU, .row = 6, .kind = SettingKind::plain, .menu = &IBM_TABLE_MENU},
    {VSW_FIELD(code_page), .category = &CHARACTER_MENU, .row = 8, .kind = SettingKind::plain, .menu = &CODE_PAGE_MENU},
    {VSW_FIELD(intl_set_page1), .category = &CHARACTER_MENU, .row = 10, .kind = SettingKind::page, .menu = &INTL_SET_PAGE1_MENU},
    {VSW_FIELD(intl_set_page2), .category = &CHARACTER_MENU, .row = 10, .kind = SettingKind::page, .menu = &INTL_SET_PAGE2_MENU},
    {VSW_FIELD(intl_set_page3), .category = &CHARACTER_MENU, .row = 10, .kind = SettingKind::page, .menu = &INTL_SET_PAGE3_MENU},
    {VSW_FIELD(print_quality), .category = &PRINT_MENU, .row = 4, .kind = SettingKind::plain, .menu = &PRINT_QUALITY_MENU},
    {VSW_FIELD(print_pitch), .category = &PRINT_MENU, .row = 6, .kind = SettingKind::plain, .menu = &PRINT_PITCH_MENU},
    {VSW_FIELD(italics_mode), .category = &PRINT_MENU, .row = 8, .kind = SettingKind::off_on, .menu = &OFF_ON_MENU},
    {VSW_FIELD(multi_part), .category = &PAPER_MENU, .row = 4, .kind = SettingKind::off_on, .menu = &OFF_ON_MENU},
    {VSW_FIELD(paper_out), .category = &PAPER_MENU, .row = 6, .kind = SettingKind::off_on, .menu = &OFF_ON_MENU},
    {VSW_FIELD(asf_mode), .category = &PAPER_MENU, .row = 8, .kind = SettingKind::plain, .menu = &ASF_MODE_MENU},
    {VSW_FIELD(top_margin_cut), .category = &PAPER_MENU, .row = 10, .kind = SettingKind::plain, .menu = &MARGIN_MENU},
    {VSW_FIELD(top_margin_asf), .category = &PAPER_MENU, .row = 12, .kind = SettingKind::plain, .menu = &MARGIN_MENU},
    {VSW_FIELD(top_margin_trc), .category = &PAPER_MENU, .row = 14, .kind = SettingKind::plain, .menu = &MARGIN_MENU},
    {VSW_FIELD(bottom_margin), .category = &PAPER_MENU, .row = 16, .kind = SettingKind::plain, .menu = &MARGIN_MENU},
    {VSW_FIELD(line_spacing), .category = &PAPER_MENU, .row = 18, .kind = SettingKind::plain, .menu = &LINE_SPACING_MENU},
    {VSW_FIELD(tear_off), .category = &FORM_MENU, .row = 4, .kind = SettingKind::off_on, .menu = &OFF_ON_MENU},
    {VSW_FIELD(auto_lf), .category = &FORM_MENU, .row = 6, .kind = SettingKind::off_on, .menu = &OFF_ON_MENU},
    {VSW_FIELD(auto_cr), .category = &FORM_MENU, .row = 8, .kind = SettingKind::off_on, .menu = &OFF_ON_MENU},
    {VSW_FIELD(skip_perf), .category = &FORM_MENU, .row = 10, .kind = SettingKind::off_on, .menu = &OFF_ON_MENU},
    {VSW_FIELD(page_length_page1), .category = &FORM_MENU, .row = 12, .kind = SettingKind::page, .menu = &PAGE_LENGTH_PAGE1_MENU},
    {VSW_FIELD(page_length_page2), .category = &FORM_MENU, .row = 12, .kind = SettingKind::page, .menu = &PAGE_LENGTH_PAGE2_MENU},
};
// clang-format on

// The table is in byte order, each setting on a row its category offers, and
// the pages of a chain follow each other.
constexpr bool settings_table_sound() {
  if (std::size(SETTINGS) != SETTING_COUNT) return false;
  for (size_t i = 0; i < std::size(SETTINGS); ++i) {
    const Setting& s = SETTINGS[i];
    if (s.field != i || label_of(*s.category, s.row) == nullptr) return false;
    if (s.kind == SettingKind::page && i > 0 && SETTINGS[i - 1].kind == SettingKind::page &&
        SETTINGS[i - 1].row == s.row && SETTINGS[i - 1].category == s.category &&
        !SETTINGS[i - 1].menu->has_more)
      return false;
  }
  return true;
}
static_assert(settings_table_sound());

// Every choice leads somewhere: each row of the main menu is SAVE, EXIT or a
// category's, and each row of a category edits a setting.
constexpr bool every_row_leads_somewhere() {
  for (const MenuItem& i : MAIN_MENU.items) {
    bool found = i.row == SAVE_ROW || i.row == EXIT_ROW;
    for (const Category& c : CATEGORIES) found = found || c.main_row == i.row;
    if (!found) return false;
  }
  for (const Category& c : CATEGORIES)
    for (const MenuItem& i : c.menu->items) {
      bool found = false;
      // By name: GCC does not compare the addresses of two inline variables
      // in a constant expression.
      for (const Setting& s : SETTINGS)
        found = found || (std::string_view(s.category->name) == c.menu->name && s.row == i.row);
      if (!found) return false;
    }
  return true;
}
static_assert(every_row_leads_somewhere(), "a menu row leads nowhere");

// The pages of a paged setting, in page order, from its first page's entry.
constexpr std::span<const Setting> chain_of(const Setting& first) {
  const Setting* end = &first + 1;
  while (end < std::end(SETTINGS) && end->kind == SettingKind::page && end->row == first.row &&
         end->category == first.category && (end - 1)->menu->has_more)
    ++end;
  return {&first, end};
}

// The pages of a setting: a paged setting's chain from its first page, any
// other setting alone.
constexpr std::span<const Setting> pages_of(const Setting& setting) {
  return setting.kind == SettingKind::page ? chain_of(setting) : std::span<const Setting>(&setting, 1);
}

// Which of a setting's `pages` holds the value `record` gives it: MORE in a
// page's byte means that the value stands on a later page.
constexpr size_t page_holding(std::span<const Setting> pages, const SettingsRecord& record) {
  size_t page = 0;
  while (page + 1 < pages.size() && record[pages[page].field] == MORE_ROW) ++page;
  return page;
}

// Stores `code` as the value a setting's `pages` hold on page `page`, as Left
// on that page stores it: the pages before hold MORE, since the value stands
// on a later page, and the later pages keep their bytes. The category loop's
// commit and vswctl's `set` both write through here.
inline void put_on_page(std::span<const Setting> pages, size_t page, uint8_t code, SettingsRecord& record) {
  for (size_t before = 0; before < page; ++before) record[pages[before].field] = MORE_ROW;
  record[pages[page].field] = code;
}

static_assert(chain_of(SETTINGS[font_page1]).size() == 3);
static_assert(chain_of(SETTINGS[intl_set_page1]).size() == 3);
static_assert(chain_of(SETTINGS[page_length_page1]).size() == 2);

#undef VSW_FIELD

}  // namespace vsw

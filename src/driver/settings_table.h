// Which menu edits which byte of the record, from which category: the one
// place that ties the menus to the record.
#pragma once

#include <cstdint>
#include <span>

#include "menus/catalog.h"
#include "settings/settings_record.h"

namespace vsw {

enum class SettingKind : uint8_t {
  plain,   // a value menu that closes itself and repaints its category
  off_on,  // the shared OFF/ON menu: the category loop closes it
  page,    // one page of a paged chain
};

struct Setting {
  Field byte;
  const char* field;
  const Menu* category;
  int16_t row;  // the setting's row in its category menu
  SettingKind kind;
  const Menu* menu;
};

struct Category {
  int16_t main_row;  // its row in the main menu, and the row resumed there
  const Menu* menu;
};

inline constexpr Category CATEGORIES[] = {
    {4, &COMMAND_MENU}, {6, &FONT_MENU},   {8, &CHARACTER_MENU},
    {10, &PRINT_MENU},  {12, &PAPER_MENU}, {14, &FORM_MENU},
};

inline constexpr Setting SETTINGS[] = {
    {emulation, "emulation", &COMMAND_MENU, 4, SettingKind::plain, &EMULATION_MENU},
    {ram_usage, "ram_usage", &COMMAND_MENU, 6, SettingKind::plain, &RAM_USAGE_MENU},
    {graphic_dir, "graphic_dir", &COMMAND_MENU, 8, SettingKind::plain, &GRAPHIC_DIR_MENU},
    {quiet_mode, "quiet_mode", &COMMAND_MENU, 10, SettingKind::off_on, &OFF_ON_MENU},
    {auto_online, "auto_online", &COMMAND_MENU, 12, SettingKind::plain, &AUTO_ONLINE_MENU},
    {zero_style, "zero_style", &FONT_MENU, 4, SettingKind::plain, &ZERO_STYLE_MENU},
    {font_page1, "font_page1", &FONT_MENU, 6, SettingKind::page, &FONT_PAGE1_MENU},
    {font_page2, "font_page2", &FONT_MENU, 6, SettingKind::page, &FONT_PAGE2_MENU},
    {font_page3, "font_page3", &FONT_MENU, 6, SettingKind::page, &FONT_PAGE3_MENU},
    {std_table, "std_table", &CHARACTER_MENU, 4, SettingKind::plain, &STD_TABLE_MENU},
    {ibm_table, "ibm_table", &CHARACTER_MENU, 6, SettingKind::plain, &IBM_TABLE_MENU},
    {code_page, "code_page", &CHARACTER_MENU, 8, SettingKind::plain, &CODE_PAGE_MENU},
    {intl_set_page1, "intl_set_page1", &CHARACTER_MENU, 10, SettingKind::page, &INTL_SET_PAGE1_MENU},
    {intl_set_page2, "intl_set_page2", &CHARACTER_MENU, 10, SettingKind::page, &INTL_SET_PAGE2_MENU},
    {intl_set_page3, "intl_set_page3", &CHARACTER_MENU, 10, SettingKind::page, &INTL_SET_PAGE3_MENU},
    {print_quality, "print_quality", &PRINT_MENU, 4, SettingKind::plain, &PRINT_QUALITY_MENU},
    {print_pitch, "print_pitch", &PRINT_MENU, 6, SettingKind::plain, &PRINT_PITCH_MENU},
    {italics_mode, "italics_mode", &PRINT_MENU, 8, SettingKind::off_on, &OFF_ON_MENU},
    {multi_part, "multi_part", &PAPER_MENU, 4, SettingKind::off_on, &OFF_ON_MENU},
    {paper_out, "paper_out", &PAPER_MENU, 6, SettingKind::off_on, &OFF_ON_MENU},
    {asf_mode, "asf_mode", &PAPER_MENU, 8, SettingKind::plain, &ASF_MODE_MENU},
    {top_margin_cut, "top_margin_cut", &PAPER_MENU, 10, SettingKind::plain, &MARGIN_MENU},
    {top_margin_asf, "top_margin_asf", &PAPER_MENU, 12, SettingKind::plain, &MARGIN_MENU},
    {top_margin_trc, "top_margin_trc", &PAPER_MENU, 14, SettingKind::plain, &MARGIN_MENU},
    {bottom_margin, "bottom_margin", &PAPER_MENU, 16, SettingKind::plain, &MARGIN_MENU},
    {line_spacing, "line_spacing", &PAPER_MENU, 18, SettingKind::plain, &LINE_SPACING_MENU},
    {tear_off, "tear_off", &FORM_MENU, 4, SettingKind::off_on, &OFF_ON_MENU},
    {auto_lf, "auto_lf", &FORM_MENU, 6, SettingKind::off_on, &OFF_ON_MENU},
    {auto_cr, "auto_cr", &FORM_MENU, 8, SettingKind::off_on, &OFF_ON_MENU},
    {skip_perf, "skip_perf", &FORM_MENU, 10, SettingKind::off_on, &OFF_ON_MENU},
    {page_length_page1, "page_length_page1", &FORM_MENU, 12, SettingKind::page, &PAGE_LENGTH_PAGE1_MENU},
    {page_length_page2, "page_length_page2", &FORM_MENU, 12, SettingKind::page, &PAGE_LENGTH_PAGE2_MENU},
};

// The table is in byte order, each setting on a row its category offers, and
// the pages of a chain follow each other.
constexpr bool settings_table_sound() {
  if (std::size(SETTINGS) != SETTING_COUNT) return false;
  for (size_t i = 0; i < std::size(SETTINGS); ++i) {
    const Setting& s = SETTINGS[i];
    if (s.byte != i || label_of(*s.category, s.row) == nullptr) return false;
    if (s.kind == SettingKind::page && i > 0 && SETTINGS[i - 1].kind == SettingKind::page &&
        SETTINGS[i - 1].row == s.row && SETTINGS[i - 1].category == s.category &&
        !SETTINGS[i - 1].menu->has_more)
      return false;
  }
  return true;
}
static_assert(settings_table_sound());

// The pages of a paged setting, in page order, from its first page's entry.
constexpr std::span<const Setting> chain_of(const Setting& first) {
  const Setting* end = &first + 1;
  while (end < std::end(SETTINGS) && end->kind == SettingKind::page && end->row == first.row &&
         end->category == first.category && (end - 1)->menu->has_more)
    ++end;
  return {&first, end};
}

static_assert(chain_of(SETTINGS[font_page1]).size() == 3);
static_assert(chain_of(SETTINGS[intl_set_page1]).size() == 3);
static_assert(chain_of(SETTINGS[page_length_page1]).size() == 2);

}  // namespace vsw

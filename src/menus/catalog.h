// The menu catalogue: one table per menu, the single source of its place,
// title and labels. Painters, navigators and the sibling program's decoder
// all read these tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "screen/console.h"

namespace vsw {

// Navigator results besides row codes.
inline constexpr int16_t PREVIOUS_MENU = 50;
inline constexpr int16_t MORE_ROW = 18;

// Rows, counted inside a box: the first item stands under the title and its
// underline, or at the top of a box without a title.
inline constexpr int16_t FIRST_TITLED_ROW = 4;
inline constexpr int16_t FIRST_VALUE_ROW = 2;
inline constexpr int16_t LAST_ROW = 18;
// The column, inside every box, at which labels stand.
inline constexpr int16_t LABEL_COLUMN = 3;

// The main menu's rows: one per category, then SAVE and EXIT.
inline constexpr int16_t COMMAND_ROW = 4;
inline constexpr int16_t FONT_ROW = 6;
inline constexpr int16_t CHARACTER_ROW = 8;
inline constexpr int16_t PRINT_ROW = 10;
inline constexpr int16_t PAPER_ROW = 12;
inline constexpr int16_t FORM_ROW = 14;
inline constexpr int16_t SAVE_ROW = 16;
inline constexpr int16_t EXIT_ROW = 18;

// Screen columns of the boxes' left edges, from the main menu rightwards.
inline constexpr int16_t MAIN_COLUMN = 5;
inline constexpr int16_t CATEGORY_COLUMN = 19;
inline constexpr int16_t VALUE_COLUMN = 33;
inline constexpr int16_t SECOND_PAGE_COLUMN = 47;
inline constexpr int16_t THIRD_PAGE_COLUMN = 61;

// What Left clears in blue as it closes a menu: a category takes the value
// box beside it along; a value menu's area reaches a little left of its box.
inline constexpr Window CATEGORY_ERASE = {19, 4, 45, 23};
inline constexpr Window VALUE_ERASE = {32, 4, 55, 23};
inline constexpr Window SECOND_PAGE_ERASE = {47, 4, 65, 23};
inline constexpr Window THIRD_PAGE_ERASE = {63, 4, 76, 23};

struct MenuItem {
  int16_t row;
  const char* label;
};

// Labels are always 12 characters, padded with blanks, so that painting one
// over another erases it; a label of any other length does not compile.
template <size_t N>
consteval MenuItem item(int16_t row, const char (&label)[N]) {
  static_assert(N == 13, "every menu label is exactly 12 characters");
  return {.row = row, .label = label};
}

enum class MenuKind : uint8_t {
  main,      // Enter and Right choose; Left and "~" do nothing
  category,  // Enter and Right choose; Left closes the menu
  value,     // Left commits through last_choice; "~" ends the program
};

struct Menu {
  // For people: test traces and reports.
  const char* name;
  MenuKind kind;
  // Screen column of the box's left edge.
  int16_t column;
  // On row 2 of main and category menus; value menus have none.
  const char* title = nullptr;
  std::span<const MenuItem> items;
  // The item on MORE_ROW opens the next page.
  bool has_more = false;
  // Cleared in blue when Left closes the menu; none: nothing is.
  std::optional<Window> erase = std::nullopt;
  // Repainted when Left closes the menu; null: the caller does it.
  const Menu* below = nullptr;
};

// One item a line, as the menu reads on the screen.
// clang-format off
inline constexpr MenuItem MAIN_ITEMS[] = {
    item(COMMAND_ROW, "COMMAND     "),
    item(FONT_ROW, "FONT        "),
    item(CHARACTER_ROW, "CHARACTER   "),
    item(PRINT_ROW, "PRINT       "),
    item(PAPER_ROW, "PAPER       "),
    item(FORM_ROW, "FORM        "),
    item(SAVE_ROW, "SAVE        "),
    item(EXIT_ROW, "EXIT        "),
};
inline constexpr Menu MAIN_MENU = {
    .name = "main",
    .kind = MenuKind::main,
    .column = MAIN_COLUMN,
    .title = "MAIN MENU   ",
    .items = MAIN_ITEMS,
};

inline constexpr MenuItem COMMAND_ITEMS[] = {
    item(4, "EMULATION   "),
    item(6, "RAM USAGE   "),
    item(8, "GRAPHIC DIR."),
    item(10, "QUIET MODE  "),
    item(12, "AUTO ON-LINE"),
};
inline constexpr Menu COMMAND_MENU = {
    .name = "command",
    .kind = MenuKind::category,
    .column = CATEGORY_COLUMN,
    .title = "COMMAND",
    .items = COMMAND_ITEMS,
    .erase = CATEGORY_ERASE,
    .below = &MAIN_MENU,
};

inline constexpr MenuItem FONT_ITEMS[] = {
    item(4, "ZERO STYLE  "),
    item(6, "LQ/SLQ FONT "),
};
inline constexpr Menu FONT_MENU = {
    .name = "font",
    .kind = MenuKind::category,
    .column = CATEGORY_COLUMN,
    .title = "FONT",
    .items = FONT_ITEMS,
    .erase = CATEGORY_ERASE,
    .below = &MAIN_MENU,
};

inline constexpr MenuItem CHARACTER_ITEMS[] = {
    item(4, "STD TABLE   "),
    item(6, "IBM TABLE   "),
    item(8, "CODE PAGE   "),
    item(10, "INTL. SET   "),
};
inline constexpr Menu CHARACTER_MENU = {
    .name = "character",
    .kind = MenuKind::category,
    .column = CATEGORY_COLUMN,
    .title = "CHARACTER",
    .items = CHARACTER_ITEMS,
    .erase = CATEGORY_ERASE,
    .below = &MAIN_MENU,
};

inline constexpr MenuItem PRINT_ITEMS[] = {
    item(4, "PRINT QUAL. "),
    item(6, "PRINT PITCH "),
    item(8, "ITALICS MODE"),
};
inline constexpr Menu PRINT_MENU = {
    .name = "print",
    .kind = MenuKind::category,
    .column = CATEGORY_COLUMN,
    .title = "PRINT",
    .items = PRINT_ITEMS,
    .erase = CATEGORY_ERASE,
    .below = &MAIN_MENU,
};

inline constexpr MenuItem PAPER_ITEMS[] = {
    item(4, "MULTI-PART  "),
    item(6, "PAPER-OUT   "),
    item(8, "ASF MODE    "),
    item(10, "TOP MGN. CUT"),
    item(12, "TOP MGN. ASF"),
    item(14, "TOP MGN. TRC"),
    item(16, "BOTTOM MGN. "),
    item(18, "LINE SPACING"),
};
inline constexpr Menu PAPER_MENU = {
    .name = "paper",
    .kind = MenuKind::category,
    .column = CATEGORY_COLUMN,
    .title = "PAPER",
    .items = PAPER_ITEMS,
    .erase = CATEGORY_ERASE,
    .below = &MAIN_MENU,
};

inline constexpr MenuItem FORM_ITEMS[] = {
    item(4, "TEAR-OFF    "),
    item(6, "AUTO-LF     "),
    item(8, "AUTO-CR     "),
    item(10, "SKIP PERF.  "),
    item(12, "PAGE LENGTH "),
};
inline constexpr Menu FORM_MENU = {
    .name = "form",
    .kind = MenuKind::category,
    .column = CATEGORY_COLUMN,
    .title = "FORM",
    .items = FORM_ITEMS,
    .erase = CATEGORY_ERASE,
    .below = &MAIN_MENU,
};

inline constexpr MenuItem EMULATION_ITEMS[] = {
    item(2, "STD/EPSON   "),
    item(4, "IBM         "),
};
inline constexpr Menu EMULATION_MENU = {
    .name = "emulation",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = EMULATION_ITEMS,
    .erase = VALUE_ERASE,
    .below = &COMMAND_MENU,
};

inline constexpr MenuItem RAM_USAGE_ITEMS[] = {
    item(2, "BUFFER      "),
    item(4, "DOWNLOAD    "),
    item(6, "1 LINE      "),
};
inline constexpr Menu RAM_USAGE_MENU = {
    .name = "ram_usage",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = RAM_USAGE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &COMMAND_MENU,
};

inline constexpr MenuItem GRAPHIC_DIR_ITEMS[] = {
    item(2, "BI-DIRECT   "),
    item(4, "UNI-DIRECT  "),
};
inline constexpr Menu GRAPHIC_DIR_MENU = {
    .name = "graphic_dir",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = GRAPHIC_DIR_ITEMS,
    .erase = VALUE_ERASE,
    .below = &COMMAND_MENU,
};

inline constexpr MenuItem OFF_ON_ITEMS[] = {
    item(2, "OFF         "),
    item(4, "ON          "),
};
inline constexpr Menu OFF_ON_MENU = {
    .name = "off_on",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = OFF_ON_ITEMS,
};

inline constexpr MenuItem AUTO_ONLINE_ITEMS[] = {
    item(2, "NO          "),
    item(4, "YES         "),
};
inline constexpr Menu AUTO_ONLINE_MENU = {
    .name = "auto_online",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = AUTO_ONLINE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &COMMAND_MENU,
};

inline constexpr MenuItem ZERO_STYLE_ITEMS[] = {
    item(2, "NORMAL      "),
    item(4, "SLASHED     "),
};
inline constexpr Menu ZERO_STYLE_MENU = {
    .name = "zero_style",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = ZERO_STYLE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &FONT_MENU,
};

inline constexpr MenuItem FONT_PAGE1_ITEMS[] = {
    item(2, "TMS-ROMN    "),
    item(4, "SANSERIF    "),
    item(6, "COURIER     "),
    item(8, "PRESTIGE    "),
    item(10, "SCRIPT      "),
    item(12, "ORATOR      "),
    item(14, "HELVET      "),
    item(16, "ORATOR-2    "),
    item(18, "MORE        "),
};
inline constexpr Menu FONT_PAGE1_MENU = {
    .name = "font_page1",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = FONT_PAGE1_ITEMS,
    .has_more = true,
    .erase = VALUE_ERASE,
    .below = &FONT_MENU,
};

inline constexpr MenuItem FONT_PAGE2_ITEMS[] = {
    item(2, "BLIPPO      "),
    item(4, "CINEMA      "),
    item(6, "L-GOTHIC    "),
    item(8, "CODE 39     "),
    item(10, "UPC/EAN     "),
    item(12, "OCR-A       "),
    item(14, "OCR-B       "),
    item(16, "TW-LIGHT    "),
    item(18, "MORE        "),
};
inline constexpr Menu FONT_PAGE2_MENU = {
    .name = "font_page2",
    .kind = MenuKind::value,
    .column = SECOND_PAGE_COLUMN,
    .items = FONT_PAGE2_ITEMS,
    .has_more = true,
    .erase = SECOND_PAGE_ERASE,
    .below = &FONT_PAGE1_MENU,
};

inline constexpr MenuItem FONT_PAGE3_ITEMS[] = {
    item(2, "OPTIMO      "),
    item(4, "OLD STYLE   "),
    item(6, "FIRENZE     "),
    item(8, "SLQ TMS-ROMN"),
    item(10, "SLQ TW-LIGHT"),
    item(12, "SLQ SCRIPT  "),
    item(14, "OPTION      "),
};
inline constexpr Menu FONT_PAGE3_MENU = {
    .name = "font_page3",
    .kind = MenuKind::value,
    .column = THIRD_PAGE_COLUMN,
    .items = FONT_PAGE3_ITEMS,
    .erase = THIRD_PAGE_ERASE,
    .below = &FONT_PAGE2_MENU,
};

inline constexpr MenuItem STD_TABLE_ITEMS[] = {
    item(2, "GRAPHICS    "),
    item(4, "ITALICS     "),
};
inline constexpr Menu STD_TABLE_MENU = {
    .name = "std_table",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = STD_TABLE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &CHARACTER_MENU,
};

inline constexpr MenuItem IBM_TABLE_ITEMS[] = {
    item(2, "IBM #2      "),
    item(4, "IBM #1      "),
};
inline constexpr Menu IBM_TABLE_MENU = {
    .name = "ibm_table",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = IBM_TABLE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &CHARACTER_MENU,
};

inline constexpr MenuItem CODE_PAGE_ITEMS[] = {
    item(2, "#437        "),
    item(4, "#850        "),
    item(6, "#860        "),
    item(8, "#861        "),
    item(10, "#863        "),
    item(12, "#865        "),
    item(14, "OPTION      "),
};
inline constexpr Menu CODE_PAGE_MENU = {
    .name = "code_page",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = CODE_PAGE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &CHARACTER_MENU,
};

inline constexpr MenuItem INTL_SET_PAGE1_ITEMS[] = {
    item(2, "U.S.A.      "),
    item(4, "FRANCE      "),
    item(6, "GERMANY     "),
    item(8, "ENGLAND     "),
    item(10, "DENMARK-1   "),
    item(12, "SWEDEN      "),
    item(14, "ITALY       "),
    item(16, "SPAIN-1     "),
    item(18, "MORE SETS   "),
};
inline constexpr Menu INTL_SET_PAGE1_MENU = {
    .name = "intl_set_page1",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = INTL_SET_PAGE1_ITEMS,
    .has_more = true,
    .erase = VALUE_ERASE,
    .below = &CHARACTER_MENU,
};

inline constexpr MenuItem INTL_SET_PAGE2_ITEMS[] = {
    item(2, "JAPAN       "),
    item(4, "NORWAY      "),
    item(6, "DENMARK-2   "),
    item(8, "SPAIN-2     "),
    item(10, "LATIN AMER. "),
    item(12, "KOREA       "),
    item(14, "IRISH       "),
    item(16, "LEGAL       "),
    item(18, "MORE SETS   "),
};
inline constexpr Menu INTL_SET_PAGE2_MENU = {
    .name = "intl_set_page2",
    .kind = MenuKind::value,
    .column = SECOND_PAGE_COLUMN,
    .items = INTL_SET_PAGE2_ITEMS,
    .has_more = true,
    .erase = SECOND_PAGE_ERASE,
    .below = &INTL_SET_PAGE1_MENU,
};

inline constexpr MenuItem INTL_SET_PAGE3_ITEMS[] = {
    item(2, "OPTION 1    "),
    item(4, "OPTION 2    "),
    item(6, "OPTION 3    "),
};
inline constexpr Menu INTL_SET_PAGE3_MENU = {
    .name = "intl_set_page3",
    .kind = MenuKind::value,
    .column = THIRD_PAGE_COLUMN,
    .items = INTL_SET_PAGE3_ITEMS,
    .erase = THIRD_PAGE_ERASE,
    .below = &INTL_SET_PAGE2_MENU,
};

inline constexpr MenuItem PRINT_QUALITY_ITEMS[] = {
    item(2, "LQ/SLQ      "),
    item(4, "DRAFT       "),
    item(6, "HS-DRAFT    "),
};
inline constexpr Menu PRINT_QUALITY_MENU = {
    .name = "print_quality",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = PRINT_QUALITY_ITEMS,
    .erase = VALUE_ERASE,
    .below = &PRINT_MENU,
};

inline constexpr MenuItem PRINT_PITCH_ITEMS[] = {
    item(2, "10 CPI      "),
    item(4, "12 CPI      "),
    item(6, "15 CPI      "),
    item(8, "17 CPI      "),
    item(10, "20 CPI      "),
    item(12, "PROPORTIONAL"),
    item(14, "PROP & COND "),
};
inline constexpr Menu PRINT_PITCH_MENU = {
    .name = "print_pitch",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = PRINT_PITCH_ITEMS,
    .erase = VALUE_ERASE,
    .below = &PRINT_MENU,
};

inline constexpr MenuItem ASF_MODE_ITEMS[] = {
    item(2, "OFF         "),
    item(4, "SINGLE BIN  "),
    item(6, "DOUBLE BIN  "),
};
inline constexpr Menu ASF_MODE_MENU = {
    .name = "asf_mode",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = ASF_MODE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &PAPER_MENU,
};

inline constexpr MenuItem MARGIN_ITEMS[] = {
    item(2, "1/6\"        "),
    item(4, "2/6\"        "),
    item(6, "3/6\"        "),
    item(8, "4/6\"        "),
    item(10, "5/6\"        "),
    item(12, "6/6\"        "),
};
inline constexpr Menu MARGIN_MENU = {
    .name = "margin",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = MARGIN_ITEMS,
    .erase = VALUE_ERASE,
    .below = &PAPER_MENU,
};

inline constexpr MenuItem LINE_SPACING_ITEMS[] = {
    item(2, "1 LPI       "),
    item(4, "2 LPI       "),
    item(6, "3 LPI       "),
    item(8, "4 LPI       "),
    item(10, "6 LPI       "),
    item(12, "8 LPI       "),
};
inline constexpr Menu LINE_SPACING_MENU = {
    .name = "line_spacing",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = LINE_SPACING_ITEMS,
    .erase = VALUE_ERASE,
    .below = &PAPER_MENU,
};

inline constexpr MenuItem PAGE_LENGTH_PAGE1_ITEMS[] = {
    item(2, "14\"         "),
    item(4, "12\"         "),
    item(6, "A4 SIZE     "),
    item(8, "11\"         "),
    item(10, "10\"         "),
    item(12, "9\"          "),
    item(14, "8.5\"        "),
    item(16, "8\"          "),
    item(18, "MORE        "),
};
inline constexpr Menu PAGE_LENGTH_PAGE1_MENU = {
    .name = "page_length_page1",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = PAGE_LENGTH_PAGE1_ITEMS,
    .has_more = true,
    .erase = VALUE_ERASE,
    .below = &FORM_MENU,
};

inline constexpr MenuItem PAGE_LENGTH_PAGE2_ITEMS[] = {
    item(2, "7\"          "),
    item(4, "6\"          "),
    item(6, "5.5\"        "),
    item(8, "5\"          "),
    item(10, "4.5\"        "),
    item(12, "4\"          "),
    item(14, "3.5\"        "),
    item(16, "3\"          "),
};
inline constexpr Menu PAGE_LENGTH_PAGE2_MENU = {
    .name = "page_length_page2",
    .kind = MenuKind::value,
    .column = SECOND_PAGE_COLUMN,
    .items = PAGE_LENGTH_PAGE2_ITEMS,
    .erase = SECOND_PAGE_ERASE,
    .below = &PAGE_LENGTH_PAGE1_MENU,
};

// clang-format on

// Every menu, the main menu first, for code that walks them all.
inline constexpr const Menu* MENUS[] = {
    &MAIN_MENU,
    &COMMAND_MENU,
    &FONT_MENU,
    &CHARACTER_MENU,
    &PRINT_MENU,
    &PAPER_MENU,
    &FORM_MENU,
    &EMULATION_MENU,
    &RAM_USAGE_MENU,
    &GRAPHIC_DIR_MENU,
    &OFF_ON_MENU,
    &AUTO_ONLINE_MENU,
    &ZERO_STYLE_MENU,
    &FONT_PAGE1_MENU,
    &FONT_PAGE2_MENU,
    &FONT_PAGE3_MENU,
    &STD_TABLE_MENU,
    &IBM_TABLE_MENU,
    &CODE_PAGE_MENU,
    &INTL_SET_PAGE1_MENU,
    &INTL_SET_PAGE2_MENU,
    &INTL_SET_PAGE3_MENU,
    &PRINT_QUALITY_MENU,
    &PRINT_PITCH_MENU,
    &ASF_MODE_MENU,
    &MARGIN_MENU,
    &LINE_SPACING_MENU,
    &PAGE_LENGTH_PAGE1_MENU,
    &PAGE_LENGTH_PAGE2_MENU,
};

// A well-formed menu has its items two rows apart from its first row, inside
// the box, and MORE on the last row of a page.
constexpr bool well_formed(const Menu& menu) {
  const int first = menu.title != nullptr ? FIRST_TITLED_ROW : FIRST_VALUE_ROW;
  if (menu.items.empty() || menu.items.size() > 9) return false;
  for (size_t i = 0; i < menu.items.size(); ++i)
    if (menu.items[i].row != first + 2 * static_cast<int>(i)) return false;
  if (menu.items.back().row > LAST_ROW) return false;
  if (menu.has_more && menu.items.back().row != MORE_ROW) return false;
  if ((menu.kind == MenuKind::value) == (menu.title != nullptr)) return false;
  return true;
}

constexpr bool catalogue_well_formed() {
  for (const Menu* menu : MENUS)
    if (!well_formed(*menu)) return false;
  return true;
}
static_assert(catalogue_well_formed(), "a menu of the catalogue is ill-formed");

// The label of an item by its row code, or null if the menu has no such row.
constexpr const char* label_of(const Menu& menu, int row) {
  for (const MenuItem& i : menu.items)
    if (i.row == row) return i.label;
  return nullptr;
}

}  // namespace vsw

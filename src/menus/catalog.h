// The menu catalogue: one table per menu, the single source of its place,
// title and labels. Painters, navigators and the sibling program's decoder
// all read these tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vsw {

// Navigator results besides row codes.
inline constexpr int16_t PREVIOUS_MENU = 50;
inline constexpr int16_t MORE_ROW = 18;
// The column, inside every box, at which labels stand.
inline constexpr int16_t LABEL_COLUMN = 3;

struct MenuItem {
  int16_t row;
  const char* label;
};

// Labels are always 12 characters, padded with blanks, so that painting one
// over another erases it; a label of any other length does not compile.
template <size_t N>
consteval MenuItem item(int16_t row, const char (&label)[N]) {
  static_assert(N == 13, "every menu label is exactly 12 characters");
  return {row, label};
}

struct Rect {
  int16_t left, top, right, bottom;
};

enum class MenuKind : uint8_t {
  main,      // Enter and Right choose; Left and "~" do nothing
  category,  // Enter and Right choose; Left closes the menu
  value,     // Left commits through last_choice; "~" ends the program
};

struct Menu {
  const char* name;  // the <menu> of draw_<menu>_menu
  MenuKind kind;
  int16_t column;     // screen column of the box's left edge
  const char* title;  // on row 2 of main and category menus; none on value menus
  std::span<const MenuItem> items;
  bool has_more;      // the item on MORE_ROW opens the next page
  Rect erase;         // cleared in blue when Left closes the menu
  const Menu* below;  // repainted when Left closes the menu; null: the caller does it
};

inline constexpr Rect NO_ERASE = {0, 0, 0, 0};
inline constexpr Rect CATEGORY_ERASE = {19, 4, 45, 23};

// clang-format off
inline constexpr MenuItem MAIN_ITEMS[] = {
    item(4, "COMMAND     "),
    item(6, "FONT        "),
    item(8, "CHARACTER   "),
    item(10, "PRINT       "),
    item(12, "PAPER       "),
    item(14, "FORM        "),
    item(16, "SAVE        "),
    item(18, "EXIT        "),
};
inline constexpr Menu MAIN_MENU = {"main", MenuKind::main, 5, "MAIN MENU   ", MAIN_ITEMS, false, NO_ERASE, nullptr};

inline constexpr MenuItem COMMAND_ITEMS[] = {
    item(4, "EMULATION   "),
    item(6, "RAM USAGE   "),
    item(8, "GRAPHIC DIR."),
    item(10, "QUIET MODE  "),
    item(12, "AUTO ON-LINE"),
};
inline constexpr Menu COMMAND_MENU = {"command", MenuKind::category, 19, "COMMAND", COMMAND_ITEMS, false, CATEGORY_ERASE, &MAIN_MENU};

inline constexpr MenuItem FONT_ITEMS[] = {
    item(4, "ZERO STYLE  "),
    item(6, "LQ/SLQ FONT "),
};
inline constexpr Menu FONT_MENU = {"font", MenuKind::category, 19, "FONT", FONT_ITEMS, false, CATEGORY_ERASE, &MAIN_MENU};

inline constexpr MenuItem CHARACTER_ITEMS[] = {
    item(4, "STD TABLE   "),
    item(6, "IBM TABLE   "),
    item(8, "CODE PAGE   "),
    item(10, "INTL. SET   "),
};
inline constexpr Menu CHARACTER_MENU = {"character", MenuKind::category, 19, "CHARACTER", CHARACTER_ITEMS, false, CATEGORY_ERASE, &MAIN_MENU};

inline constexpr MenuItem PRINT_ITEMS[] = {
    item(4, "PRINT QUAL. "),
    item(6, "PRINT PITCH "),
    item(8, "ITALICS MODE"),
};
inline constexpr Menu PRINT_MENU = {"print", MenuKind::category, 19, "PRINT", PRINT_ITEMS, false, CATEGORY_ERASE, &MAIN_MENU};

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
inline constexpr Menu PAPER_MENU = {"paper", MenuKind::category, 19, "PAPER", PAPER_ITEMS, false, CATEGORY_ERASE, &MAIN_MENU};

inline constexpr MenuItem FORM_ITEMS[] = {
    item(4, "TEAR-OFF    "),
    item(6, "AUTO-LF     "),
    item(8, "AUTO-CR     "),
    item(10, "SKIP PERF.  "),
    item(12, "PAGE LENGTH "),
};
inline constexpr Menu FORM_MENU = {"form", MenuKind::category, 19, "FORM", FORM_ITEMS, false, CATEGORY_ERASE, &MAIN_MENU};

inline constexpr MenuItem EMULATION_ITEMS[] = {
    item(2, "STD/EPSON   "),
    item(4, "IBM         "),
};
inline constexpr Menu EMULATION_MENU = {"emulation", MenuKind::value, 33, nullptr, EMULATION_ITEMS, false, Rect{32, 4, 55, 23}, &COMMAND_MENU};

inline constexpr MenuItem RAM_USAGE_ITEMS[] = {
    item(2, "BUFFER      "),
    item(4, "DOWNLOAD    "),
    item(6, "1 LINE      "),
};
inline constexpr Menu RAM_USAGE_MENU = {"ram_usage", MenuKind::value, 33, nullptr, RAM_USAGE_ITEMS, false, Rect{32, 4, 55, 23}, &COMMAND_MENU};

inline constexpr MenuItem GRAPHIC_DIR_ITEMS[] = {
    item(2, "BI-DIRECT   "),
    item(4, "UNI-DIRECT  "),
};
inline constexpr Menu GRAPHIC_DIR_MENU = {"graphic_dir", MenuKind::value, 33, nullptr, GRAPHIC_DIR_ITEMS, false, Rect{32, 4, 55, 23}, &COMMAND_MENU};

inline constexpr MenuItem OFF_ON_ITEMS[] = {
    item(2, "OFF         "),
    item(4, "ON          "),
};
inline constexpr Menu OFF_ON_MENU = {"off_on", MenuKind::value, 33, nullptr, OFF_ON_ITEMS, false, NO_ERASE, nullptr};

inline constexpr MenuItem AUTO_ONLINE_ITEMS[] = {
    item(2, "NO          "),
    item(4, "YES         "),
};
inline constexpr Menu AUTO_ONLINE_MENU = {"auto_online", MenuKind::value, 33, nullptr, AUTO_ONLINE_ITEMS, false, Rect{32, 4, 55, 23}, &COMMAND_MENU};

inline constexpr MenuItem ZERO_STYLE_ITEMS[] = {
    item(2, "NORMAL      "),
    item(4, "SLASHED     "),
};
inline constexpr Menu ZERO_STYLE_MENU = {"zero_style", MenuKind::value, 33, nullptr, ZERO_STYLE_ITEMS, false, Rect{32, 4, 55, 23}, &FONT_MENU};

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
inline constexpr Menu FONT_PAGE1_MENU = {"font_page1", MenuKind::value, 33, nullptr, FONT_PAGE1_ITEMS, true, Rect{32, 4, 55, 23}, &FONT_MENU};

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
inline constexpr Menu FONT_PAGE2_MENU = {"font_page2", MenuKind::value, 47, nullptr, FONT_PAGE2_ITEMS, true, Rect{47, 4, 65, 23}, &FONT_PAGE1_MENU};

inline constexpr MenuItem FONT_PAGE3_ITEMS[] = {
    item(2, "OPTIMO      "),
    item(4, "OLD STYLE   "),
    item(6, "FIRENZE     "),
    item(8, "SLQ TMS-ROMN"),
    item(10, "SLQ TW-LIGHT"),
    item(12, "SLQ SCRIPT  "),
    item(14, "OPTION      "),
};
inline constexpr Menu FONT_PAGE3_MENU = {"font_page3", MenuKind::value, 61, nullptr, FONT_PAGE3_ITEMS, false, Rect{63, 4, 76, 23}, &FONT_PAGE2_MENU};

inline constexpr MenuItem STD_TABLE_ITEMS[] = {
    item(2, "GRAPHICS    "),
    item(4, "ITALICS     "),
};
inline constexpr Menu STD_TABLE_MENU = {"std_table", MenuKind::value, 33, nullptr, STD_TABLE_ITEMS, false, Rect{32, 4, 55, 23}, &CHARACTER_MENU};

inline constexpr MenuItem IBM_TABLE_ITEMS[] = {
    item(2, "IBM #2      "),
    item(4, "IBM #1      "),
};
inline constexpr Menu IBM_TABLE_MENU = {"ibm_table", MenuKind::value, 33, nullptr, IBM_TABLE_ITEMS, false, Rect{32, 4, 55, 23}, &CHARACTER_MENU};

inline constexpr MenuItem CODE_PAGE_ITEMS[] = {
    item(2, "#437        "),
    item(4, "#850        "),
    item(6, "#860        "),
    item(8, "#861        "),
    item(10, "#863        "),
    item(12, "#865        "),
    item(14, "OPTION      "),
};
inline constexpr Menu CODE_PAGE_MENU = {"code_page", MenuKind::value, 33, nullptr, CODE_PAGE_ITEMS, false, Rect{32, 4, 55, 23}, &CHARACTER_MENU};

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
inline constexpr Menu INTL_SET_PAGE1_MENU = {"intl_set_page1", MenuKind::value, 33, nullptr, INTL_SET_PAGE1_ITEMS, true, Rect{32, 4, 55, 23}, &CHARACTER_MENU};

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
inline constexpr Menu INTL_SET_PAGE2_MENU = {"intl_set_page2", MenuKind::value, 47, nullptr, INTL_SET_PAGE2_ITEMS, true, Rect{47, 4, 65, 23}, &INTL_SET_PAGE1_MENU};

inline constexpr MenuItem INTL_SET_PAGE3_ITEMS[] = {
    item(2, "OPTION 1    "),
    item(4, "OPTION 2    "),
    item(6, "OPTION 3    "),
};
inline constexpr Menu INTL_SET_PAGE3_MENU = {"intl_set_page3", MenuKind::value, 61, nullptr, INTL_SET_PAGE3_ITEMS, false, Rect{63, 4, 76, 23}, &INTL_SET_PAGE2_MENU};

inline constexpr MenuItem PRINT_QUALITY_ITEMS[] = {
    item(2, "LQ/SLQ      "),
    item(4, "DRAFT       "),
    item(6, "HS-DRAFT    "),
};
inline constexpr Menu PRINT_QUALITY_MENU = {"print_quality", MenuKind::value, 33, nullptr, PRINT_QUALITY_ITEMS, false, Rect{32, 4, 55, 23}, &PRINT_MENU};

inline constexpr MenuItem PRINT_PITCH_ITEMS[] = {
    item(2, "10 CPI      "),
    item(4, "12 CPI      "),
    item(6, "15 CPI      "),
    item(8, "17 CPI      "),
    item(10, "20 CPI      "),
    item(12, "PROPORTIONAL"),
    item(14, "PROP & COND "),
};
inline constexpr Menu PRINT_PITCH_MENU = {"print_pitch", MenuKind::value, 33, nullptr, PRINT_PITCH_ITEMS, false, Rect{32, 4, 55, 23}, &PRINT_MENU};

inline constexpr MenuItem ASF_MODE_ITEMS[] = {
    item(2, "OFF         "),
    item(4, "SINGLE BIN  "),
    item(6, "DOUBLE BIN  "),
};
inline constexpr Menu ASF_MODE_MENU = {"asf_mode", MenuKind::value, 33, nullptr, ASF_MODE_ITEMS, false, Rect{32, 4, 55, 23}, &PAPER_MENU};

inline constexpr MenuItem MARGIN_ITEMS[] = {
    item(2, "1/6\"        "),
    item(4, "2/6\"        "),
    item(6, "3/6\"        "),
    item(8, "4/6\"        "),
    item(10, "5/6\"        "),
    item(12, "6/6\"        "),
};
inline constexpr Menu MARGIN_MENU = {"margin", MenuKind::value, 33, nullptr, MARGIN_ITEMS, false, Rect{32, 4, 55, 23}, &PAPER_MENU};

inline constexpr MenuItem LINE_SPACING_ITEMS[] = {
    item(2, "1 LPI       "),
    item(4, "2 LPI       "),
    item(6, "3 LPI       "),
    item(8, "4 LPI       "),
    item(10, "6 LPI       "),
    item(12, "8 LPI       "),
};
inline constexpr Menu LINE_SPACING_MENU = {"line_spacing", MenuKind::value, 33, nullptr, LINE_SPACING_ITEMS, false, Rect{32, 4, 55, 23}, &PAPER_MENU};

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
inline constexpr Menu PAGE_LENGTH_PAGE1_MENU = {"page_length_page1", MenuKind::value, 33, nullptr, PAGE_LENGTH_PAGE1_ITEMS, true, Rect{32, 4, 55, 23}, &FORM_MENU};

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
inline constexpr Menu PAGE_LENGTH_PAGE2_MENU = {"page_length_page2", MenuKind::value, 47, nullptr, PAGE_LENGTH_PAGE2_ITEMS, false, Rect{47, 4, 65, 23}, &PAGE_LENGTH_PAGE1_MENU};

// clang-format on

// Every menu below the main menu, for code that walks them all.
#define VSW_MENUS(X) \
  X(command, COMMAND) \
  X(font, FONT) \
  X(character, CHARACTER) \
  X(print, PRINT) \
  X(paper, PAPER) \
  X(form, FORM) \
  X(emulation, EMULATION) \
  X(ram_usage, RAM_USAGE) \
  X(graphic_dir, GRAPHIC_DIR) \
  X(off_on, OFF_ON) \
  X(auto_online, AUTO_ONLINE) \
  X(zero_style, ZERO_STYLE) \
  X(font_page1, FONT_PAGE1) \
  X(font_page2, FONT_PAGE2) \
  X(font_page3, FONT_PAGE3) \
  X(std_table, STD_TABLE) \
  X(ibm_table, IBM_TABLE) \
  X(code_page, CODE_PAGE) \
  X(intl_set_page1, INTL_SET_PAGE1) \
  X(intl_set_page2, INTL_SET_PAGE2) \
  X(intl_set_page3, INTL_SET_PAGE3) \
  X(print_quality, PRINT_QUALITY) \
  X(print_pitch, PRINT_PITCH) \
  X(asf_mode, ASF_MODE) \
  X(margin, MARGIN) \
  X(line_spacing, LINE_SPACING) \
  X(page_length_page1, PAGE_LENGTH_PAGE1) \
  X(page_length_page2, PAGE_LENGTH_PAGE2)

// A well-formed menu has its items two rows apart from its first row (4 under
// a title, 2 without), inside the box, and MORE on the last row of a page.
constexpr bool well_formed(const Menu& menu) {
  const int first = menu.title != nullptr ? 4 : 2;
  if (menu.items.empty() || menu.items.size() > 9) return false;
  for (size_t i = 0; i < menu.items.size(); ++i)
    if (menu.items[i].row != first + 2 * static_cast<int>(i)) return false;
  if (menu.items.back().row > 18) return false;
  if (menu.has_more && menu.items.back().row != MORE_ROW) return false;
  if ((menu.kind == MenuKind::value) == (menu.title != nullptr)) return false;
  return true;
}

static_assert(well_formed(MAIN_MENU));
#define VSW_CHECK_MENU(name, NAME) static_assert(well_formed(NAME##_MENU), #name " menu is ill-formed");
VSW_MENUS(VSW_CHECK_MENU)
#undef VSW_CHECK_MENU

// The label of an item by its row code, or null if the menu has no such row.
constexpr const char* label_of(const Menu& menu, int row) {
  for (const MenuItem& i : menu.items)
    if (i.row == row) return i.label;
  return nullptr;
}

}  // namespace vsw

// The menu catalogue: one table per menu, the single source of its place,
// title and labels. Painters, navigators and the sibling program's decoder
// all read these tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "screen/geometry.h"

namespace vsw {

// Navigator results besides row codes.
inline constexpr int16_t PREVIOUS_MENU = 50;
// Equals LAST_ROW: a value page that continues is full, with eight values on rows 2 to 16 and the
// ninth item here.
inline constexpr int16_t MORE_ROW = 18;

// Rows, counted inside a box: the first item stands under the title and its
// underline, or at the top of a box without a title.
inline constexpr int16_t FIRST_TITLED_ROW = 4;
// Value rows are therefore 2, 4, 6 and so on. The row code is also what a setting stores, so
// moving an item changes the meaning of records already saved.
inline constexpr int16_t FIRST_VALUE_ROW = 2;
// With items on every other row, a titled box holds at most eight (4 to 18) and a value box at
// most nine (2 to 18).
inline constexpr int16_t LAST_ROW = 18;
// The column, inside every box, at which labels stand.
inline constexpr int16_t LABEL_COLUMN = 3;

// The main menu's rows: one per category, then SAVE and EXIT.
inline constexpr int16_t COMMAND_ROW = 4;
// These numbers serve both as places in the box and as the codes a navigator returns. They all
// stay below PREVIOUS_MENU, so one result can carry either.
inline constexpr int16_t FONT_ROW = 6;
inline constexpr int16_t CHARACTER_ROW = 8;
inline constexpr int16_t PRINT_ROW = 10;
inline constexpr int16_t PAPER_ROW = 12;
inline constexpr int16_t FORM_ROW = 14;
inline constexpr int16_t SAVE_ROW = 16;
// The eighth item, and so the last that fits under a title: 4 + 2 * 7 = 18.
inline constexpr int16_t EXIT_ROW = 18;

// Screen columns of the boxes' left edges, from the main menu rightwards.
inline constexpr int16_t MAIN_COLUMN = 5;
// Each box starts 14 columns right of the one before. The main box covers columns 5 to 20, so a
// category box starting at 19 overlaps its last two columns.
inline constexpr int16_t CATEGORY_COLUMN = 19;
inline constexpr int16_t VALUE_COLUMN = 33;
inline constexpr int16_t SECOND_PAGE_COLUMN = 47;
// The rightmost place for a box; a chain of value pages has room for three.
inline constexpr int16_t THIRD_PAGE_COLUMN = 61;

// What Left clears in blue as it closes a menu: a category takes the value
// box beside it along; a value menu's area reaches a little left of its box.
// Each runs over the rows of a menu box and its shadow.
constexpr Window box_rows(int16_t left, int16_t right) {
  // Only the rows come from the box and shadow geometry. The left and right columns are taken as
  // given, so an area may be wider or narrower than the box it belongs to.
  return {left, menu_box(left).top, right, menu_shadow(left).bottom};
}
// Starts at column 19, inside the main box (5 to 20), so clearing it damages the main menu. That
// is why each category names MAIN_MENU as the menu to repaint.
inline constexpr Window CATEGORY_ERASE = box_rows(19, 45);
// Column 32 lies inside the category box (19 to 34), so the category has to be repainted after
// this area is cleared.
inline constexpr Window VALUE_ERASE = box_rows(32, 55);
// Begins at the second page's own left edge; where that box overlapped the first page, repainting
// the first page restores it.
inline constexpr Window SECOND_PAGE_ERASE = box_rows(47, 65);
// Begins two columns right of the box's edge at 61. At the 16-column width of the main and
// category boxes, page two spans 47 to 62, so repainting it covers columns 61 and 62.
inline constexpr Window THIRD_PAGE_ERASE = box_rows(63, 76);

// The row does double duty as the label's place in the box and as the code that stands for the
// choice. Nothing here links an item to a menu it opens, so that pairing must be kept in step
// elsewhere.
struct MenuItem {
  int16_t row;
  // Points at a string literal, which lives as long as the program, so an item can be copied
  // freely and nothing has to be released.
  const char* label;
  // What F1 says about the item: a few plain sentences, never empty.
  const char* help;
};

// Labels are always 12 characters, padded with blanks, so that painting one
// over another erases it; a label of any other length does not compile, and
// neither does an item without its help text.
template <size_t N, size_t H>
consteval MenuItem item(int16_t row, const char (&label)[N], const char (&help)[H]) {
  // The array length counts the closing zero byte, so 12 visible characters make 13. An escaped
  // quote counts once: 1/6\" is four characters and needs eight blanks.
  static_assert(N == 13, "every menu label is exactly 12 characters");
  // An empty literal has length 1, its zero byte alone, and is refused here.
  static_assert(H > 1, "every menu item has a help text");
  // The function runs only at compile time, so a label or help text built at run time cannot get
  // into a table.
  return {.row = row, .label = label, .help = help};
}

// The kind decides what the keys do and is also tied to the layout: main and category menus must
// have a title, value menus must not.
enum class MenuKind : uint8_t {
  main,      // Enter and Right choose; Left and "~" do nothing
  category,  // Enter and Right choose; Left closes the menu
  value,     // Left takes the highlighted value; "~" ends the program
};

// The tables link upwards through below: font page 3 leads to page 2, then page 1, FONT and the
// main menu, where the chain ends in null. Closing a menu clears its erase area and repaints
// below, so the two have to fit together: whatever the area damages, the repaint must restore.
struct Menu {
  // The menu's identity where addresses cannot be compared (the settings
  // table's compile-time checks), and its name in test traces and reports.
  const char* name;
  // Has no default, unlike title, erase and below, but leaving it out of an initializer would
  // silently give main, the first enumerator.
  MenuKind kind;
  // Screen column of the box's left edge.
  int16_t column;
  // On row 2 of main and category menus; value menus have none.
  const char* title = nullptr;
  // A view of a separate array, not a copy, so that array must outlive the menu; the catalogue's
  // arrays are all constants at namespace scope.
  std::span<const MenuItem> items;
  // The item on MORE_ROW opens the next page.
  bool has_more = false;
  // Cleared in blue when Left closes the menu; none: nothing is.
  std::optional<Window> erase = std::nullopt;
  // Repainted when Left closes the menu; null: the caller does it.
  const Menu* below = nullptr;
};

// One item at a time, its label and then its help text, as the menu reads on
// the screen.
// clang-format off
inline constexpr MenuItem MAIN_ITEMS[] = {
    item(COMMAND_ROW, "COMMAND     ",
         "Settings for how the printer takes commands from the computer: the command set it follows, how "
         "its memory is used, the print direction for graphics, quiet mode and going on-line by itself."),
    item(FONT_ROW, "FONT        ",
         "The style of the zero and the resident font used for letter-quality (LQ/SLQ) printing."),
    item(CHARACTER_ROW, "CHARACTER   ",
         "The character tables the printer uses: the standard and IBM tables, the code page and the "
         "international character set."),
    item(PRINT_ROW, "PRINT       ",
         "Print quality, character pitch and the italics mode."),
    item(PAPER_ROW, "PAPER       ",
         "Paper handling: multi-part forms, paper-out detection, the sheet feeder, three top margins, the "
         "bottom margin and the line spacing."),
    item(FORM_ROW, "FORM        ",
         "Form handling: tear-off, automatic line feed and carriage return, skipping the perforation, and "
         "the page length."),
    item(SAVE_ROW, "SAVE        ",
         "Writes the 27 settings, held in 32 bytes, to TEMP.FIL in the current folder, then runs "
         "WRTSET.EXE with it. The WRTSET.EXE that comes with this utility checks TEMP.FIL and reports the "
         "settings; it sends nothing to the printer. A site with a program that programs its printers "
         "puts that program on PATH as WRTSET.EXE. F2, in any menu, lists every setting and marks those "
         "that differ from the defaults."),
    item(EXIT_ROW, "EXIT        ",
         "Leaves the set-up utility. You are asked first; settings that were not saved with SAVE are lost."),
};
// The root of the chain: with neither erase nor below, it is not cleared or repainted through this
// table. Its title is padded to 12 characters by hand, as item() checks labels and not titles.
inline constexpr Menu MAIN_MENU = {
    .name = "main",
    .kind = MenuKind::main,
    .column = MAIN_COLUMN,
    .title = "MAIN MENU   ",
    .items = MAIN_ITEMS,
};

// Rows start at 4, below the title and its underline. Inserting an item in the middle shifts the
// codes of all the items after it.
inline constexpr MenuItem COMMAND_ITEMS[] = {
    item(4, "EMULATION   ",
         "The command set (emulation) the printer follows."),
    item(6, "RAM USAGE   ",
         "How the printer uses its memory (RAM)."),
    item(8, "GRAPHIC DIR.",
         "The print direction for graphics."),
    item(10, "QUIET MODE  ",
         "Quiet mode, on or off."),
    item(12, "AUTO ON-LINE",
         "Whether the printer goes on-line by itself."),
};
// The erase area and below are the same in all six category menus, as they share one column and
// open from the main menu.
inline constexpr Menu COMMAND_MENU = {
    .name = "command",
    .kind = MenuKind::category,
    .column = CATEGORY_COLUMN,
    .title = "COMMAND",
    .items = COMMAND_ITEMS,
    .erase = CATEGORY_ERASE,
    .below = &MAIN_MENU,
};

// The help text states the number of font pages. No check ties it to the tables, so adding or
// dropping a page means editing this text too.
inline constexpr MenuItem FONT_ITEMS[] = {
    item(4, "ZERO STYLE  ",
         "How the digit zero is printed."),
    item(6, "LQ/SLQ FONT ",
         "The resident font used for LQ/SLQ printing. It has three pages of fonts; MORE opens the next "
         "page."),
};
// Only two items, on rows 4 and 6; the box geometry takes no item count, so a short menu is
// cleared over the same area as a full one.
inline constexpr Menu FONT_MENU = {
    .name = "font",
    .kind = MenuKind::category,
    .column = CATEGORY_COLUMN,
    .title = "FONT",
    .items = FONT_ITEMS,
    .erase = CATEGORY_ERASE,
    .below = &MAIN_MENU,
};

// As with the fonts, the page count in the last help text has to be kept in step with the tables
// by hand.
inline constexpr MenuItem CHARACTER_ITEMS[] = {
    item(4, "STD TABLE   ",
         "The standard character table."),
    item(6, "IBM TABLE   ",
         "The IBM character table."),
    item(8, "CODE PAGE   ",
         "The code page: which set of characters the printer prints."),
    item(10, "INTL. SET   ",
         "The international character set, for the characters that differ from country to country. It has "
         "three pages; MORE SETS opens the next one."),
};
// Parent of four settings' menus; only the first page of the international sets names it as below,
// the later pages name the page before them.
inline constexpr Menu CHARACTER_MENU = {
    .name = "character",
    .kind = MenuKind::category,
    .column = CATEGORY_COLUMN,
    .title = "CHARACTER",
    .items = CHARACTER_ITEMS,
    .erase = CATEGORY_ERASE,
    .below = &MAIN_MENU,
};

// Row 8 is an on/off setting, while the other two have value tables of their own.
inline constexpr MenuItem PRINT_ITEMS[] = {
    item(4, "PRINT QUAL. ",
         "The print quality."),
    item(6, "PRINT PITCH ",
         "The character pitch: how many characters fit in an inch."),
    item(8, "ITALICS MODE",
         "Italics mode, on or off."),
};
// Named as below by the quality and pitch menus. The shared OFF/ON menu does not name it, so
// whoever closes that one over ITALICS MODE has to repaint this menu.
inline constexpr Menu PRINT_MENU = {
    .name = "print",
    .kind = MenuKind::category,
    .column = CATEGORY_COLUMN,
    .title = "PRINT",
    .items = PRINT_ITEMS,
    .erase = CATEGORY_ERASE,
    .below = &MAIN_MENU,
};

// Full: eight items end on row 18, and a ninth would need row 20, which well_formed refuses. LINE
// SPACING stands on the row that elsewhere holds MORE, so row 18 alone does not mean a next page.
inline constexpr MenuItem PAPER_ITEMS[] = {
    item(4, "MULTI-PART  ",
         "Printing on multi-part forms, on or off."),
    item(6, "PAPER-OUT   ",
         "Paper-out detection, on or off."),
    item(8, "ASF MODE    ",
         "The automatic sheet feeder (ASF) mode."),
    item(10, "TOP MGN. CUT",
         "The top margin for cut sheets."),
    item(12, "TOP MGN. ASF",
         "The top margin for paper from the sheet feeder (ASF)."),
    item(14, "TOP MGN. TRC",
         "The top margin named TRC."),
    item(16, "BOTTOM MGN. ",
         "The bottom margin."),
    item(18, "LINE SPACING",
         "The line spacing, in lines per inch."),
};
// Leaves has_more at false, which is what marks row 18 here as an ordinary choice.
inline constexpr Menu PAPER_MENU = {
    .name = "paper",
    .kind = MenuKind::category,
    .column = CATEGORY_COLUMN,
    .title = "PAPER",
    .items = PAPER_ITEMS,
    .erase = CATEGORY_ERASE,
    .below = &MAIN_MENU,
};

// The first four are on/off settings; only PAGE LENGTH has a table of its own, split over two
// pages.
inline constexpr MenuItem FORM_ITEMS[] = {
    item(4, "TEAR-OFF    ",
         "Tear-off, on or off."),
    item(6, "AUTO-LF     ",
         "Automatic line feed (AUTO-LF), on or off."),
    item(8, "AUTO-CR     ",
         "Automatic carriage return (AUTO-CR), on or off."),
    item(10, "SKIP PERF.  ",
         "Skipping over the perforation between pages, on or off."),
    item(12, "PAGE LENGTH ",
         "The length of the form (page). It has two pages of lengths; MORE opens the second."),
};
// The first page-length table names this menu as below; the second names the first.
inline constexpr Menu FORM_MENU = {
    .name = "form",
    .kind = MenuKind::category,
    .column = CATEGORY_COLUMN,
    .title = "FORM",
    .items = FORM_ITEMS,
    .erase = CATEGORY_ERASE,
    .below = &MAIN_MENU,
};

// Choosing IBM stores 4, its row, and not its position in the list.
inline constexpr MenuItem EMULATION_ITEMS[] = {
    item(2, "STD/EPSON   ",
         "The printer follows the standard (Epson) command set."),
    item(4, "IBM         ",
         "The printer follows the IBM command set."),
};
// The usual shape of a value menu: no title, the third box from the left, and its category as the
// menu to repaint.
inline constexpr Menu EMULATION_MENU = {
    .name = "emulation",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = EMULATION_ITEMS,
    .erase = VALUE_ERASE,
    .below = &COMMAND_MENU,
};

// Three choices, so the stored code is 2, 4 or 6.
inline constexpr MenuItem RAM_USAGE_ITEMS[] = {
    item(2, "BUFFER      ",
         "The printer's memory is used as an input buffer."),
    item(4, "DOWNLOAD    ",
         "The printer's memory is kept for downloaded characters."),
    item(6, "1 LINE      ",
         "The printer's memory holds only one line at a time."),
};
inline constexpr Menu RAM_USAGE_MENU = {
    .name = "ram_usage",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = RAM_USAGE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &COMMAND_MENU,
};

// The labels name directions, so this two-way choice has its own table although its codes, 2 and
// 4, are the same as those of OFF and ON.
inline constexpr MenuItem GRAPHIC_DIR_ITEMS[] = {
    item(2, "BI-DIRECT   ",
         "Graphics are printed in both directions."),
    item(4, "UNI-DIRECT  ",
         "Graphics are printed in one direction only."),
};
inline constexpr Menu GRAPHIC_DIR_MENU = {
    .name = "graphic_dir",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = GRAPHIC_DIR_ITEMS,
    .erase = VALUE_ERASE,
    .below = &COMMAND_MENU,
};

// The wording stays general because the table does not know which setting it is shown for.
inline constexpr MenuItem OFF_ON_ITEMS[] = {
    item(2, "OFF         ",
         "The setting is switched off."),
    item(4, "ON          ",
         "The setting is switched on."),
};
// On/off settings stand under COMMAND, PRINT, PAPER and FORM, so no single menu could be named as
// below. With erase and below both unset, the code that opens this menu has to clear the box and
// repaint the right category.
inline constexpr Menu OFF_ON_MENU = {
    .name = "off_on",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = OFF_ON_ITEMS,
};

// NO and YES take the same codes as OFF and ON, 2 and 4.
inline constexpr MenuItem AUTO_ONLINE_ITEMS[] = {
    item(2, "NO          ",
         "The printer does not go on-line by itself."),
    item(4, "YES         ",
         "The printer goes on-line by itself."),
};
// Belongs to one category only, so unlike the OFF/ON menu it can name its erase area and the menu
// below.
inline constexpr Menu AUTO_ONLINE_MENU = {
    .name = "auto_online",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = AUTO_ONLINE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &COMMAND_MENU,
};

inline constexpr MenuItem ZERO_STYLE_ITEMS[] = {
    item(2, "NORMAL      ",
         "The zero is printed without a slash."),
    item(4, "SLASHED     ",
         "The zero is printed with a slash, to tell it from the letter O."),
};
// Closes back onto FONT, just as the first font page does; both open in the same column.
inline constexpr Menu ZERO_STYLE_MENU = {
    .name = "zero_style",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = ZERO_STYLE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &FONT_MENU,
};

// Row codes start again at 2 on each page: row 4 is SANSERIF here, CINEMA on page 2 and OLD STYLE
// on page 3. A row identifies a font only together with its page.
inline constexpr MenuItem FONT_PAGE1_ITEMS[] = {
    item(2, "TMS-ROMN    ",
         "The TMS-ROMN font."),
    item(4, "SANSERIF    ",
         "The SANSERIF font."),
    item(6, "COURIER     ",
         "The COURIER font."),
    item(8, "PRESTIGE    ",
         "The PRESTIGE font."),
    item(10, "SCRIPT      ",
         "The SCRIPT font."),
    item(12, "ORATOR      ",
         "The ORATOR font."),
    item(14, "HELVET      ",
         "The HELVET font."),
    item(16, "ORATOR-2    ",
         "The ORATOR-2 font."),
    item(18, "MORE        ",
         "Opens the next page of fonts."),
};
// has_more is what gives row 18 its special meaning; the label MORE is only text.
inline constexpr Menu FONT_PAGE1_MENU = {
    .name = "font_page1",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = FONT_PAGE1_ITEMS,
    .has_more = true,
    .erase = VALUE_ERASE,
    .below = &FONT_MENU,
};

// Eight fonts and MORE again. A font inserted here would push another off the page, because no
// more than nine items fit.
inline constexpr MenuItem FONT_PAGE2_ITEMS[] = {
    item(2, "BLIPPO      ",
         "The BLIPPO font."),
    item(4, "CINEMA      ",
         "The CINEMA font."),
    item(6, "L-GOTHIC    ",
         "The L-GOTHIC font."),
    item(8, "CODE 39     ",
         "The CODE 39 bar code font."),
    item(10, "UPC/EAN     ",
         "The UPC/EAN bar code font."),
    item(12, "OCR-A       ",
         "The OCR-A font, made to be read by machines as well as people."),
    item(14, "OCR-B       ",
         "The OCR-B font, made to be read by machines as well as people."),
    item(16, "TW-LIGHT    ",
         "The TW-LIGHT font."),
    item(18, "MORE        ",
         "Opens the next page of fonts."),
};
// Opens one column step to the right, so page 1 stays partly visible and is the menu to repaint
// when this one closes.
inline constexpr Menu FONT_PAGE2_MENU = {
    .name = "font_page2",
    .kind = MenuKind::value,
    .column = SECOND_PAGE_COLUMN,
    .items = FONT_PAGE2_ITEMS,
    .has_more = true,
    .erase = SECOND_PAGE_ERASE,
    .below = &FONT_PAGE1_MENU,
};

// The last page has no MORE and ends on row 14. Some labels, such as SLQ TMS-ROMN, use all 12
// characters and carry no padding.
inline constexpr MenuItem FONT_PAGE3_ITEMS[] = {
    item(2, "OPTIMO      ",
         "The OPTIMO font."),
    item(4, "OLD STYLE   ",
         "The OLD STYLE font."),
    item(6, "FIRENZE     ",
         "The FIRENZE font."),
    item(8, "SLQ TMS-ROMN",
         "The SLQ TMS-ROMN font."),
    item(10, "SLQ TW-LIGHT",
         "The SLQ TW-LIGHT font."),
    item(12, "SLQ SCRIPT  ",
         "The SLQ SCRIPT font."),
    item(14, "OPTION      ",
         "The optional font."),
};
// Three links below this menu lies FONT: page 2, page 1, then the category.
inline constexpr Menu FONT_PAGE3_MENU = {
    .name = "font_page3",
    .kind = MenuKind::value,
    .column = THIRD_PAGE_COLUMN,
    .items = FONT_PAGE3_ITEMS,
    .erase = THIRD_PAGE_ERASE,
    .below = &FONT_PAGE2_MENU,
};

// GRAPHICS is 2 and ITALICS is 4. This choice is separate from ITALICS MODE under PRINT, which is
// an on/off setting.
inline constexpr MenuItem STD_TABLE_ITEMS[] = {
    item(2, "GRAPHICS    ",
         "The standard table holds graphics characters."),
    item(4, "ITALICS     ",
         "The standard table holds italic characters."),
};
inline constexpr Menu STD_TABLE_MENU = {
    .name = "std_table",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = STD_TABLE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &CHARACTER_MENU,
};

// The order is not numerical: IBM #2 comes first and has code 2, IBM #1 has code 4. Sorting the
// labels would swap the meaning of the stored codes.
inline constexpr MenuItem IBM_TABLE_ITEMS[] = {
    item(2, "IBM #2      ",
         "IBM character table #2."),
    item(4, "IBM #1      ",
         "IBM character table #1."),
};
inline constexpr Menu IBM_TABLE_MENU = {
    .name = "ibm_table",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = IBM_TABLE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &CHARACTER_MENU,
};

// The code is the row, not the page number: 437 is 2, 865 is 12 and OPTION is 14.
inline constexpr MenuItem CODE_PAGE_ITEMS[] = {
    item(2, "#437        ",
         "Code page 437."),
    item(4, "#850        ",
         "Code page 850."),
    item(6, "#860        ",
         "Code page 860."),
    item(8, "#861        ",
         "Code page 861."),
    item(10, "#863        ",
         "Code page 863."),
    item(12, "#865        ",
         "Code page 865."),
    item(14, "OPTION      ",
         "The optional code page."),
};
// Seven items fit in one box, so no further page is needed.
inline constexpr Menu CODE_PAGE_MENU = {
    .name = "code_page",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = CODE_PAGE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &CHARACTER_MENU,
};

// The last label reads MORE SETS rather than MORE, so code that looks for the next page must go by
// has_more and the row, not by the text.
inline constexpr MenuItem INTL_SET_PAGE1_ITEMS[] = {
    item(2, "U.S.A.      ",
         "The U.S.A. character set."),
    item(4, "FRANCE      ",
         "The French character set."),
    item(6, "GERMANY     ",
         "The German character set."),
    item(8, "ENGLAND     ",
         "The English character set."),
    item(10, "DENMARK-1   ",
         "The first Danish character set."),
    item(12, "SWEDEN      ",
         "The Swedish character set."),
    item(14, "ITALY       ",
         "The Italian character set."),
    item(16, "SPAIN-1     ",
         "The first Spanish character set."),
    item(18, "MORE SETS   ",
         "Opens the next page of character sets."),
};
// Opens in the value column over CHARACTER, and starts a chain of three pages laid out like the
// font pages.
inline constexpr Menu INTL_SET_PAGE1_MENU = {
    .name = "intl_set_page1",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = INTL_SET_PAGE1_ITEMS,
    .has_more = true,
    .erase = VALUE_ERASE,
    .below = &CHARACTER_MENU,
};

// DENMARK-2 and SPAIN-2 have their first versions on page 1, so a country may occur on both pages
// under different labels.
inline constexpr MenuItem INTL_SET_PAGE2_ITEMS[] = {
    item(2, "JAPAN       ",
         "The Japanese character set."),
    item(4, "NORWAY      ",
         "The Norwegian character set."),
    item(6, "DENMARK-2   ",
         "The second Danish character set."),
    item(8, "SPAIN-2     ",
         "The second Spanish character set."),
    item(10, "LATIN AMER. ",
         "The Latin American character set."),
    item(12, "KOREA       ",
         "The Korean character set."),
    item(14, "IRISH       ",
         "The Irish character set."),
    item(16, "LEGAL       ",
         "The legal character set."),
    item(18, "MORE SETS   ",
         "Opens the next page of character sets."),
};
// Left here leads back to page 1 and not straight to CHARACTER, because below names the page
// before.
inline constexpr Menu INTL_SET_PAGE2_MENU = {
    .name = "intl_set_page2",
    .kind = MenuKind::value,
    .column = SECOND_PAGE_COLUMN,
    .items = INTL_SET_PAGE2_ITEMS,
    .has_more = true,
    .erase = SECOND_PAGE_ERASE,
    .below = &INTL_SET_PAGE1_MENU,
};

// Only three sets, on rows 2 to 6, so this page ends the chain.
inline constexpr MenuItem INTL_SET_PAGE3_ITEMS[] = {
    item(2, "OPTION 1    ",
         "Optional character set 1."),
    item(4, "OPTION 2    ",
         "Optional character set 2."),
    item(6, "OPTION 3    ",
         "Optional character set 3."),
};
inline constexpr Menu INTL_SET_PAGE3_MENU = {
    .name = "intl_set_page3",
    .kind = MenuKind::value,
    .column = THIRD_PAGE_COLUMN,
    .items = INTL_SET_PAGE3_ITEMS,
    .erase = THIRD_PAGE_ERASE,
    .below = &INTL_SET_PAGE2_MENU,
};

// LQ/SLQ is a single choice with code 2; which of the two is printed is not told apart here.
inline constexpr MenuItem PRINT_QUALITY_ITEMS[] = {
    item(2, "LQ/SLQ      ",
         "Letter quality (LQ) or super letter quality (SLQ) print."),
    item(4, "DRAFT       ",
         "Draft quality print."),
    item(6, "HS-DRAFT    ",
         "High-speed draft print."),
};
inline constexpr Menu PRINT_QUALITY_MENU = {
    .name = "print_quality",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = PRINT_QUALITY_ITEMS,
    .erase = VALUE_ERASE,
    .below = &PRINT_MENU,
};

// The codes rise with the pitch only up to 20 CPI (10); the two proportional choices follow as 12
// and 14.
inline constexpr MenuItem PRINT_PITCH_ITEMS[] = {
    item(2, "10 CPI      ",
         "10 characters per inch."),
    item(4, "12 CPI      ",
         "12 characters per inch."),
    item(6, "15 CPI      ",
         "15 characters per inch."),
    item(8, "17 CPI      ",
         "17 characters per inch."),
    item(10, "20 CPI      ",
         "20 characters per inch."),
    item(12, "PROPORTIONAL",
         "Proportional spacing: each character takes the width it needs."),
    item(14, "PROP & COND ",
         "Proportional spacing, condensed."),
};
inline constexpr Menu PRINT_PITCH_MENU = {
    .name = "print_pitch",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = PRINT_PITCH_ITEMS,
    .erase = VALUE_ERASE,
    .below = &PRINT_MENU,
};

// Three states, so the OFF/ON menu would not do: OFF is still 2, but 4 means a single bin and 6 a
// double one.
inline constexpr MenuItem ASF_MODE_ITEMS[] = {
    item(2, "OFF         ",
         "No automatic sheet feeder is used."),
    item(4, "SINGLE BIN  ",
         "A sheet feeder with one bin."),
    item(6, "DOUBLE BIN  ",
         "A sheet feeder with two bins."),
};
inline constexpr Menu ASF_MODE_MENU = {
    .name = "asf_mode",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = ASF_MODE_ITEMS,
    .erase = VALUE_ERASE,
    .below = &PAPER_MENU,
};

// Here the row is twice the number of sixths: 1/6 inch is 2, 5/6 inch is 10 and a full inch is 12.
inline constexpr MenuItem MARGIN_ITEMS[] = {
    item(2, "1/6\"        ",
         "A margin of 1/6 inch."),
    item(4, "2/6\"        ",
         "A margin of 2/6 inch."),
    item(6, "3/6\"        ",
         "A margin of 3/6 inch."),
    item(8, "4/6\"        ",
         "A margin of 4/6 inch."),
    item(10, "5/6\"        ",
         "A margin of 5/6 inch."),
    item(12, "6/6\"        ",
         "A margin of 6/6 inch (one inch)."),
};
// Serves margin settings that all stand under PAPER, so unlike the OFF/ON menu it can be shared
// and still name the menu below.
inline constexpr Menu MARGIN_MENU = {
    .name = "margin",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = MARGIN_ITEMS,
    .erase = VALUE_ERASE,
    .below = &PAPER_MENU,
};

// The code is twice the lines per inch only up to 4 LPI. After that 6 LPI is 10 and 8 LPI is 12,
// so read the value from the label and do not compute it.
inline constexpr MenuItem LINE_SPACING_ITEMS[] = {
    item(2, "1 LPI       ",
         "1 line per inch."),
    item(4, "2 LPI       ",
         "2 lines per inch."),
    item(6, "3 LPI       ",
         "3 lines per inch."),
    item(8, "4 LPI       ",
         "4 lines per inch."),
    item(10, "6 LPI       ",
         "6 lines per inch."),
    item(12, "8 LPI       ",
         "8 lines per inch."),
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
    item(2, "14\"         ",
         "A page 14 inches long."),
    item(4, "12\"         ",
         "A page 12 inches long."),
    item(6, "A4 SIZE     ",
         "A page the length of an A4 sheet."),
    item(8, "11\"         ",
         "A page 11 inches long."),
    item(10, "10\"         ",
         "A page 10 inches long."),
    item(12, "9\"          ",
         "A page 9 inches long."),
    item(14, "8.5\"        ",
         "A page 8.5 inches long."),
    item(16, "8\"          ",
         "A page 8 inches long."),
    item(18, "MORE        ",
         "Opens the next page of lengths."),
};
// Closes onto FORM; the second page in turn closes onto this one.
inline constexpr Menu PAGE_LENGTH_PAGE1_MENU = {
    .name = "page_length_page1",
    .kind = MenuKind::value,
    .column = VALUE_COLUMN,
    .items = PAGE_LENGTH_PAGE1_ITEMS,
    .has_more = true,
    .erase = VALUE_ERASE,
    .below = &FORM_MENU,
};

// Continues downwards from 8 inches. Row 2 means 7 inches here but 14 on the first page, so the
// page has to be known as well as the row.
inline constexpr MenuItem PAGE_LENGTH_PAGE2_ITEMS[] = {
    item(2, "7\"          ",
         "A page 7 inches long."),
    item(4, "6\"          ",
         "A page 6 inches long."),
    item(6, "5.5\"        ",
         "A page 5.5 inches long."),
    item(8, "5\"          ",
         "A page 5 inches long."),
    item(10, "4.5\"        ",
         "A page 4.5 inches long."),
    item(12, "4\"          ",
         "A page 4 inches long."),
    item(14, "3.5\"        ",
         "A page 3.5 inches long."),
    item(16, "3\"          ",
         "A page 3 inches long."),
};
// Eight lengths end on row 16, which leaves row 18 empty; with has_more false that is well formed.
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
  // The title decides the first row: 4 below a title, 2 without one.
  const int first = menu.title != nullptr ? FIRST_TITLED_ROW : FIRST_VALUE_ROW;
  // The empty case must be ruled out before back() is called below, which is undefined on an empty
  // span. Nine is the most a value menu holds: 2 + 2 * 8 = 18.
  if (menu.items.empty() || menu.items.size() > 9) return false;
  // Item i must stand on first + 2 * i; for the last PAPER item that is 4 + 2 * 7 = 18. This also
  // rules out gaps, duplicates and wrong order, so each row code names one item of its menu.
  for (size_t i = 0; i < menu.items.size(); ++i)
    if (menu.items[i].row != first + 2 * static_cast<int>(i)) return false;
  // Catches what the count lets through: nine items under a title would end on row 4 + 2 * 8 = 20.
  if (menu.items.back().row > LAST_ROW) return false;
  // Works one way only: a menu with a next page must reach row 18, but a menu that reaches row 18,
  // like PAPER, need not have a next page.
  if (menu.has_more && menu.items.back().row != MORE_ROW) return false;
  // Both sides are equal in the two forbidden cases: a value menu with a title (true, true), and a
  // main or category menu without one (false, false).
  if ((menu.kind == MenuKind::value) == (menu.title != nullptr)) return false;
  return true;
}

// Walks only the menus listed in MENUS, so a new menu gets these checks only once it has been
// added to that list.
constexpr bool catalogue_well_formed() {
  for (const Menu* menu : MENUS)
    if (!well_formed(*menu)) return false;
  return true;
}
// Evaluated during compilation, so a misplaced row stops the build and costs nothing at run time.
static_assert(catalogue_well_formed(), "a menu of the catalogue is ill-formed");

// The label of an item by its row code, or null if the menu has no such row.
constexpr const char* label_of(const Menu& menu, int row) {
  // A scan of at most nine items; since rows do not repeat within a menu, the first match is the
  // only one.
  for (const MenuItem& i : menu.items)
    if (i.row == row) return i.label;
  // Reached for odd rows, for rows past the last item and for PREVIOUS_MENU (50), so callers must
  // be ready for null.
  return nullptr;
}

// A label without the blanks that pad it to 12 characters.
constexpr std::string_view trimmed(std::string_view label) {
  // Only trailing blanks go: "IBM" followed by nine blanks has its last other character at index 2
  // and gives length 3, while "1 LINE" keeps its inner blank.
  const size_t end = label.find_last_not_of(' ');
  // A label that is empty or all blanks has no such character and gives an empty view. The result
  // points into the label passed in, so it is valid only as long as those characters are.
  return label.substr(0, end == std::string_view::npos ? 0 : end + 1);
}
// The label of `row` without its padding; empty for a row the menu lacks.
constexpr std::string_view trimmed_label(const Menu& menu, int row) {
  // The null case is sorted out before trimmed is called, as a string_view must not be made from a
  // null pointer. A MORE item comes back as "MORE", like any other label.
  const char* label = label_of(menu, row);
  return label != nullptr ? trimmed(label) : std::string_view();
}

}  // namespace vsw

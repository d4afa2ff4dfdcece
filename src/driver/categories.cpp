// The category loops: the only code that stores into the working record.
#include <array>
#include <span>

#include "driver/main_loop.h"
#include "driver/setting_help.h"
#include "driver/settings_box.h"
#include "menus/menus.h"
#include "record/settings_table.h"

namespace vsw {
namespace {

// The page before, as its navigator resumes on MORE: its box and a little more.
constexpr Window page_area(const Menu& page) {
  const Window box = menu_box(page.column);
  return {box.left, box.top, static_cast<int16_t>(box.right + 5), menu_shadow(page.column).bottom};
}

// A plain or OFF/ON setting: one value menu, committed with Left.
Outcome run_value(Console& con, SettingsRecord& record, const Setting& s, const OpenMenu& category,
                  const Listing& listing) {
  paint_menu(con, *s.menu);
  const MenuAnswer answer = run_menu(con, *s.menu, record[s.field], &category, item_help, &listing);
  if (answer.result != PREVIOUS_MENU) return Outcome::shutdown;
  if (s.kind == SettingKind::off_on) {
    // The OFF/ON menu serves four categories, so closing it is ours to do.
    con.set_window(VALUE_ERASE);
    con.set_background(BLUE);
    con.clear_window();
    paint_menu(con, *s.category);
  }
  record[s.field] = static_cast<uint8_t>(answer.value);
  return Outcome::main_menu;
}

// A paged setting: MORE opens the next page; Left on a later page steps back
// one page with MORE marked in the page before; only page 1 commits.
Outcome run_chain(Console& con, SettingsRecord& record, std::span<const Setting> pages,
                  const OpenMenu& category, const Listing& listing) {
  // Each page lies over the one before; a click on any of them steps back to it.
  std::array<OpenMenu, 3> open{};
  for (size_t i = 0; i < pages.size() && i < open.size(); ++i)
    open[i] = {.menu = pages[i].menu, .beneath = i == 0 ? &category : &open[i - 1]};
  size_t page = 0;
  paint_menu(con, *pages[0].menu);
  int16_t start = record[pages[0].field];
  for (;;) {
    const Setting& s = pages[page];
    const MenuAnswer answer = run_menu(con, *s.menu, start, open[page].beneath, item_help, &listing);
    if (answer.result == MORE_ROW && s.menu->has_more && page + 1 < pages.size()) {
      ++page;
      paint_menu(con, *pages[page].menu);
      start = record[pages[page].field];
      continue;
    }
    if (answer.result != PREVIOUS_MENU) return Outcome::shutdown;
    put_on_page(pages, page, static_cast<uint8_t>(answer.value), record);
    if (page == 0) return Outcome::main_menu;
    --page;
    con.set_window(page_area(*pages[page].menu));
    start = MORE_ROW;
  }
}

}  // namespace

Outcome run_category(Console& con, SettingsRecord& record, int16_t main_row) {
  const Menu* menu = nullptr;
  for (const Category& c : CATEGORIES)
    if (c.main_row == main_row) menu = c.menu;
  if (menu == nullptr) return Outcome::shutdown;

  const OpenMenu main{.menu = &MAIN_MENU};
  const OpenMenu category{.menu = menu, .beneath = &main};
  // F2 lists the record this loop edits, on every menu it opens.
  const Listing listing = settings_box(record);
  paint_menu(con, *menu);
  int16_t row = menu->items.front().row;
  for (;;) {
    // F1 on a setting says its default too, which only the settings table knows.
    const int16_t result = run_menu(con, *menu, row, &main, setting_help, &listing).result;
    if (result == PREVIOUS_MENU) {
      con.set_window(MAIN_AREA);
      return Outcome::main_menu;
    }
    const Setting* s = setting_at(*menu, result);
    if (s == nullptr) return Outcome::shutdown;
    const Outcome outcome = s->kind == SettingKind::page
                                ? run_chain(con, record, chain_of(*s), category, listing)
                                : run_value(con, record, *s, category, listing);
    if (outcome == Outcome::shutdown) return outcome;
    // Commit: the value menu has repainted the category menu on its way out.
    row = s->row;
    con.set_window(CATEGORY_BOX);
  }
}

}  // namespace vsw

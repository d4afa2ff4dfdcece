// The painter and the navigator: one of each serves every menu, driven by
// the catalogue's tables.
#pragma once

#include <cstdint>

#include "menus/catalog.h"
#include "menus/help.h"
#include "screen/console.h"

namespace vsw {

// A menu still open beneath the one in use, and the ones beneath it in turn,
// nearest first: what a click to the left of the menu in use may reach.
struct OpenMenu {
  const Menu* menu;
  const OpenMenu* beneath = nullptr;
};

// Where an item's label starts on the screen; its cells run rightwards.
struct LabelCell {
  int column;
  int row;
};
inline constexpr int LABEL_WIDTH = 12;
constexpr LabelCell label_cell(const Menu& menu, int16_t row) {
  return {menu.column + LABEL_COLUMN - 1, MENU_BOX_TOP + row - 1};
}

// Draws the menu's box, title and labels, nothing highlighted; leaves the
// box as window and black on light grey as attribute.
void paint_menu(Console& con, const Menu& menu);
// How a navigator ended.
struct MenuAnswer {
  // The chosen row, PREVIOUS_MENU, MORE_ROW, or the row on which "~" was typed.
  int16_t result;
  // The row a value menu's Left (or a click) took as the setting's value
  // when it stepped back; 0 for every other ending.
  int16_t value = 0;
  friend bool operator==(const MenuAnswer&, const MenuAnswer&) = default;
};

// Moves a highlight over the menu's items from start_row until the user
// chooses, steps back or ends the program. A left click on an item chooses
// it as the keys would; on an item of a menu in `beneath`, it steps back as
// Left does and leaves the click to the navigator run next. The wheel moves
// the highlight as Up and Down do. F1 shows `help`'s text for the
// highlighted item, F2 the `listing`, if any.
MenuAnswer run_menu(Console& con, const Menu& menu, int16_t start_row, const OpenMenu* beneath = nullptr,
                    HelpText help = item_help, const Listing* listing = nullptr);

}  // namespace vsw

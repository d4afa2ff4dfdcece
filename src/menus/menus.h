// The painter and the navigator: one of each serves every menu, driven by
// the catalogue's tables.
#pragma once

#include <cstdint>

#include "menus/catalog.h"
#include "screen/console.h"

namespace vsw {

// The row a value navigator leaves behind when Left commits it; zero at the
// start of a run. The driver reads its low byte.
extern uint16_t last_choice;

// Draws the menu's box, title and labels, nothing highlighted; leaves the
// box as window and black on light grey as attribute.
void paint_menu(Console& con, const Menu& menu);
// Moves a highlight over the menu's items from start_row and returns the
// chosen row, PREVIOUS_MENU, MORE_ROW, or the row on which "~" was typed.
int16_t run_menu(Console& con, const Menu& menu, int16_t start_row);

}  // namespace vsw

// What a click means, the same for every backend: a mouse report, decoded
// from a terminal's bytes or taken from a console's mouse event, as the
// click the menus act on.
#pragma once

#include <optional>

#include "screen/console.h"
#include "terminal/mouse_event.h"

namespace vsw {

// What the menus act on of a mouse report: presses of the left button and
// wheel steps at a known cell of the window, whose screen's top-left cell
// stands `origin_rows` down and `origin_columns` across. Releases, moves and
// other buttons are nothing, and so is a click around the screen of a
// larger window; the wheel turns anywhere.
std::optional<Click> click_of(const MouseEvent& event, int origin_rows = 0, int origin_columns = 0);

}  // namespace vsw

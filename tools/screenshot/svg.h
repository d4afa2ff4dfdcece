// The console as an SVG picture: what a colour PC text screen of the same
// cells would show, for the documentation.
#pragma once

#include <string>

#include "screen/console.h"

namespace vsw {

// The 16 PC text colours as "#RRGGBB".
const char* pc_colour(int colour);

// An 80x25 picture of the screen: one rectangle per run of equal background
// on a row, one text per stretch of inked cells of one foreground, placed at
// its first column.
// The cursor is not drawn. `title` (may be empty) names the picture for
// readers that cannot see it. The same console gives the same bytes.
std::string render_svg(const Console& con, const std::string& title);

}  // namespace vsw

// The fewest bytes a tight encoder would send to put a console's screen on an
// xterm-like terminal, as the floor that a presenter's first frame is held
// against.
#pragma once

#include <string>

#include "screen/console.h"

namespace vsw::bench {

// The model of "tight", from a cleared terminal (cursor home, cells blank):
// - one clear in a chosen background first: SGR of that background, then
//   ED 2, which fills the screen with it (xterm's back colour erase); every
//   background is tried and the shortest result kept;
// - cells in reading order; a blank cell in the cleared background is left
//   alone, every other cell is written with its glyph's UTF-8 bytes, a blank
//   as one space;
// - colours only when they change, in the shortest SGR for the 16 colours:
//   ESC[3Nm or ESC[9Nm for a foreground, ESC[4Nm for a background, ESC[3N;4Mm
//   for both; a blank needs no foreground, and a background change on a
//   blank takes the foreground along when the next glyph needs it;
// - to jump over cells left alone, the cheapest of CUF (ESC[nC), CUP
//   (ESC[r;cH in its short forms), CR LF plus CUF to the next row, or
//   writing the skipped blanks when the current background is theirs;
//   autowrap carries a write past column 80 onto the next row for free;
// - with `use_rep`, a run of one glyph in one colour on a row is its glyph
//   then REP (ESC[nb) when that is shorter.
// The cursor's shape, the alternate screen and keypad modes are not cells
// and are not counted.
std::string tight_encoding(const Console& con, bool use_rep);

// The same for one update: only the cells that look different in `after`,
// from a cursor and colours not known (the first run always pays for a
// cursor address and its colours). Skipped cells may also be written again
// as they stand when the current colours are theirs.
std::string tight_update(const Console& before, const Console& after, bool use_rep);

}  // namespace vsw::bench

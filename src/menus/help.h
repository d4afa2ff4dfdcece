// Help on F1: a box about the highlighted item, drawn over whatever the
// screen shows and taken away again by the next key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "menus/catalog.h"
#include "screen/console.h"

namespace vsw {

// The box's room for the text: lines of the dialog's text width, and this
// many lines above the closing line.
inline constexpr size_t HELP_TEXT_LINES = 13;

// What F1 shows about a menu's item: paragraphs split by '\n'.
using HelpText = std::string (*)(const Menu& menu, int16_t row);
// The item's own text from the catalogue, or nothing for a row it lacks.
// The catalogue alone knows no defaults: the driver's own text adds a
// setting's default and is handed to the category navigators.
std::string item_help(const Menu& menu, int16_t row);

// Shows the help box with `text` for `row` of `menu`, waits for one key (an
// extended key is its lead byte and its scan code), drops it and puts the
// screen back as it was, window, attribute and cursor included.
void show_help(Console& con, const Menu& menu, int16_t row, HelpText text = item_help);

// The box F1 uses, titled `title`, with `entries` in two columns of
// LISTING_ENTRY_WIDTH characters, down the first and then the second, at most
// LISTING_ROWS to a column; waits for one key and puts the screen back as
// show_help does.
inline constexpr size_t LISTING_ENTRY_WIDTH = 26;
inline constexpr size_t LISTING_ROWS = 14;
void show_listing(Console& con, std::string_view title, std::span<const std::string> entries);

// What F2 shows in show_listing's box: handed to the navigators by the code
// that holds the working record, as F1's text is, and worked out afresh each
// time the key is pressed. A navigator given none ignores F2.
struct Listing {
  std::string_view title;
  std::function<std::vector<std::string>()> entries;
};
void show_listing(Console& con, const Listing& listing);

// `text` in at most `max_lines` lines of at most `width` characters, each
// broken at its last blank that fits, or inside a word longer than a line;
// the last line takes what fits of the rest.
std::vector<std::string> wrap_text(std::string_view text, size_t width, size_t max_lines);

}  // namespace vsw

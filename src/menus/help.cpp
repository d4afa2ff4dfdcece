#include "menus/help.h"

#include <algorithm>

#include "screen/draw.h"

namespace vsw {
namespace {

// The help box is the dialog box: rows 3 to 23 with its shadow, so that it
// shows whole on a 24-row terminal too. Positions are inside the box, whose
// borders stand in columns 2 and 57 and rows 1 and 19.
constexpr int16_t BOX_WIDTH = 58;
constexpr int16_t TITLE_ROW = 2;
constexpr int16_t FIRST_TEXT_ROW = 4;
constexpr int16_t CLOSING_ROW = 18;
constexpr const char* CLOSING_LINE = "Press any key to return.";

void write_centred(Console& con, int16_t row, std::string_view text) {
  con.move_cursor(static_cast<int16_t>((BOX_WIDTH - static_cast<int16_t>(text.size())) / 2 + 1), row);
  con.write_formatted("%s", std::string(text).c_str());
}

// The paragraphs of `text`, wrapped, with a blank line between two; what
// does not fit above the closing line is left out.
std::vector<std::string> help_lines(std::string_view text) {
  const size_t room = HELP_TEXT_LINES;
  std::vector<std::string> lines;
  for (;;) {
    const size_t end = text.find('\n');
    if (!lines.empty() && lines.size() < room) lines.emplace_back();
    for (std::string& line :
         wrap_text(text.substr(0, end), DIALOG_TEXT_WIDTH, room - std::min(room, lines.size())))
      lines.push_back(std::move(line));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string item_help(const Menu& menu, int16_t row) {
  for (const MenuItem& i : menu.items)
    if (i.row == row) return i.help;
  return {};
}

void show_help(Console& con, const Menu& menu, int16_t row, HelpText text) {
  const Console::Snapshot before = con.snapshot();
  draw_dialog_box(con);
  con.set_foreground(BLACK);
  write_centred(con, TITLE_ROW, trimmed_label(menu, row));
  int16_t line_row = FIRST_TEXT_ROW;
  for (const std::string& line : help_lines(text(menu, row))) {
    con.move_cursor(DIALOG_TEXT_COLUMN, line_row++);
    if (line_row == FIRST_TEXT_ROW + 1) con.focus_here();  // a screen reader reads the text
    con.write_formatted("%s", line.c_str());
  }
  write_centred(con, CLOSING_ROW, CLOSING_LINE);
  // When no key can come any more the shutdown path clears the screen
  // anyway, so the box is left as it stands.
  con.skip_key();
  con.restore(before);
}

void show_listing(Console& con, std::string_view title, std::span<const std::string> entries) {
  // Two columns across the box's inside, from its left border to its right.
  constexpr int16_t FIRST_COLUMN = 3;
  constexpr int16_t SECOND_COLUMN = FIRST_COLUMN + static_cast<int16_t>(LISTING_ENTRY_WIDTH) + 2;
  constexpr int16_t FIRST_ROW = TITLE_ROW + 1;
  const Console::Snapshot before = con.snapshot();
  draw_dialog_box(con);
  con.set_foreground(BLACK);
  write_centred(con, TITLE_ROW, title);
  for (size_t i = 0; i < entries.size() && i < 2 * LISTING_ROWS; ++i) {
    con.move_cursor(i < LISTING_ROWS ? FIRST_COLUMN : SECOND_COLUMN,
                    static_cast<int16_t>(FIRST_ROW + static_cast<int16_t>(i % LISTING_ROWS)));
    if (i == 0) con.focus_here();
    con.write_formatted("%s", entries[i].substr(0, LISTING_ENTRY_WIDTH).c_str());
  }
  write_centred(con, CLOSING_ROW, CLOSING_LINE);
  con.skip_key();
  con.restore(before);
}

void show_listing(Console& con, const Listing& listing) {
  show_listing(con, listing.title, listing.entries());
}

std::vector<std::string> wrap_text(std::string_view text, size_t width, size_t max_lines) {
  std::vector<std::string> lines;
  while (!text.empty() && lines.size() < max_lines) {
    size_t end = std::min(text.size(), width);
    if (end < text.size() && lines.size() + 1 < max_lines) {
      const size_t blank = text.rfind(' ', width);  // a blank just past the width ends the line too
      if (blank != std::string_view::npos && blank > 0) end = blank;
    }
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  return lines;
}

}  // namespace vsw

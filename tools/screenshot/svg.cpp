#include "screenshot/svg.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/cell_look.h"
#include "screen/cp437.h"

namespace vsw {
namespace {

// One cell in picture units, and a font size at which a monospace advance of
// 0.602 em (DejaVu Sans Mono, Menlo) is one cell.
constexpr int CELL_WIDTH = 10;
constexpr int CELL_HEIGHT = 20;
constexpr const char* FONT_SIZE = "16.61";
constexpr int BASELINE = 15;  // from the top of a cell

constexpr std::array<const char*, 16> PALETTE = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

int foreground(const Cell& c) { return c.attr & 0x0F; }
int background(const Cell& c) { return (c.attr >> 4) & 0x07; }  // bit 7 blinks, never brightens

// Bytes whose glyph has no ink; their foreground never shows.
bool is_blank(const Cell& c) { return shows_blank(c.ch); }

// UTF-8 as XML text content: only the characters markup gives a meaning
// change, and no byte of a multi-byte sequence can be one of them.
void append_escaped(std::string& out, std::string_view text) {
  for (const char ch : text) {
    if (ch == '&') {
      out += "&amp;";
    } else if (ch == '<') {
      out += "&lt;";
    } else if (ch == '>') {
      out += "&gt;";
    } else {
      out += ch;
    }
  }
}

void append_backgrounds(std::string& out, const Console& con, int row) {
  for (int col = 1; col <= SCREEN_COLUMNS;) {
    const int colour = background(con.cell(col, row));
    int end = col + 1;
    while (end <= SCREEN_COLUMNS && background(con.cell(end, row)) == colour) ++end;
    out += "<rect x=\"" + std::to_string((col - 1) * CELL_WIDTH) + "\" y=\"" +
           std::to_string((row - 1) * CELL_HEIGHT) + "\" width=\"" +
           std::to_string((end - col) * CELL_WIDTH) + "\" height=\"" + std::to_string(CELL_HEIGHT) +
           "\" fill=\"" + PALETTE[colour] + "\"/>\n";
    col = end;
  }
}

// A run is a stretch of inked cells of one colour; blanks end it, so every
// run starts at its own column. textLength pins it to its cells where the
// font's advance differs; renderers that ignore it still line up with a
// font of the usual monospace advance (0.6 em) at FONT_SIZE.
void append_texts(std::string& out, const Console& con, int row) {
  for (int col = 1; col <= SCREEN_COLUMNS;) {
    if (is_blank(con.cell(col, row))) {
      ++col;
      continue;
    }
    const int colour = foreground(con.cell(col, row));
    int end = col;
    std::string text;
    for (; end <= SCREEN_COLUMNS; ++end) {
      const Cell& c = con.cell(end, row);
      if (is_blank(c) || foreground(c) != colour) break;
      append_utf8(text, cp437_to_unicode(c.ch));
    }
    out += "<text x=\"" + std::to_string((col - 1) * CELL_WIDTH) + "\" y=\"" +
           std::to_string((row - 1) * CELL_HEIGHT + BASELINE) + "\" textLength=\"" +
           std::to_string((end - col) * CELL_WIDTH) + "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" +
           PALETTE[colour] + "\">";
    append_escaped(out, text);
    out += "</text>\n";
    col = end;
  }
}

}  // namespace

const char* pc_colour(int colour) { return PALETTE.at(static_cast<size_t>(colour)); }

std::string render_svg(const Console& con, const std::string& title) {
  const std::string width = std::to_string(SCREEN_COLUMNS * CELL_WIDTH);
  const std::string height = std::to_string(SCREEN_ROWS * CELL_HEIGHT);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
  if (!title.empty()) {
    out += "<title>";
    append_escaped(out, title);
    out += "</title>\n";
  }
  out += "<g shape-rendering=\"crispEdges\">\n";
  for (int row = 1; row <= SCREEN_ROWS; ++row) append_backgrounds(out, con, row);
  out += "</g>\n";
  out += "<g font-family=\"'DejaVu Sans Mono', Menlo, 'Liberation Mono', Consolas, monospace\" font-size=\"";
  out += FONT_SIZE;
  out += "\">\n";
  for (int row = 1; row <= SCREEN_ROWS; ++row) append_texts(out, con, row);
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace vsw

/*
 * Works out, from plain numbers and the console model, where things go in a window, and draws
 * nothing itself. layout_of decides first whether the window is large enough; its Layout then
 * feeds either the centred notice or the cursor plan. Model positions count from 1 and the results
 * from 0, so the conversion happens here.
 */
#include "present/layout.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace vsw {
namespace {

// `text` in lines of at most `width` characters, broken between words; a
// word longer than a line is broken where the line ends.
std::vector<std::string> wrapped(std::string_view text, size_t width) {
  // The width must be at least 1: with 0 no character would ever leave the word and the loop would
  // not end. At width 11, "Enlarge the window" gives "Enlarge the" (7 + 1 + 3 fits exactly) and
  // "window".
  std::vector<std::string> lines;
  std::string line;
  for (size_t start = 0; start < text.size();) {
    // For the last word find returns npos, which min turns into the text's end. Two spaces in a
    // row give an empty word, which the inner loop skips.
    const size_t end = std::min(text.find(' ', start), text.size());
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    while (!word.empty()) {
      if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(std::exchange(line, ""));
      if (!line.empty()) line += ' ';
      const size_t room = width - line.size();
      line += word.substr(0, room);
      word.remove_prefix(std::min(room, word.size()));
      if (!word.empty()) lines.push_back(std::exchange(line, ""));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

Layout layout_of(int rows, int columns) {
  Layout layout;
  layout.rows = rows;
  layout.columns = columns;
  layout.too_small = rows < LEAST_ROWS || columns < LEAST_COLUMNS;
  if (layout.too_small) return layout;
  // A 100x30 window gives row (30 - 25) / 2 = 2 and column (100 - 80) / 2 = 10. Only rows need the
  // clamp: 23 would give -1, while columns are at least 80 here.
  layout.origin = Place{std::max(rows - SCREEN_ROWS, 0) / 2, (columns - SCREEN_COLUMNS) / 2};
  layout.shown_rows = std::min(rows, SCREEN_ROWS);
  return layout;
}

std::vector<NoticeLine> too_small_notice(const Layout& layout) {
  const std::string text = "Enlarge the window to " + std::to_string(LEAST_COLUMNS) + "x" +
                           std::to_string(LEAST_ROWS) + " (now " + std::to_string(layout.columns) + "x" +
                           std::to_string(layout.rows) + "). Esc quits.";
  const int width = std::max(layout.columns - 1, 1);
  std::vector<std::string> lines = wrapped(text, static_cast<size_t>(width));
  // Lines that do not fit the height are dropped from the end; one is kept even if the window
  // reports no rows.
  lines.resize(std::min(lines.size(), static_cast<size_t>(std::max(layout.rows, 1))));
  const int top = std::max((layout.rows - static_cast<int>(lines.size())) / 2, 0);
  std::vector<NoticeLine> notice;
  for (std::string& line : lines) {
    const int row = top + static_cast<int>(notice.size());
    const int column = std::max((layout.columns - static_cast<int>(line.size())) / 2, 0);
    notice.push_back({{row, column}, std::move(line)});
  }
  return notice;
}

CursorPlan cursor_plan(const Console& model, bool shows_highlight, const Layout& layout) {
  const bool hidden = model.cursor_shape() == CURSOR_HIDDEN;
  const bool focus = model.focus_column() > 0;
  CursorPlan plan;
  // Without a visible highlight the cursor has to mark the focus, so it is shown although the
  // model hides it.
  plan.visible = !hidden || (focus && !shows_highlight);
  if (!hidden)
    plan.place = Place{model.cursor_row() - 1, model.cursor_column() - 1};
  else if (focus)
    plan.place = Place{model.focus_row() - 1, model.focus_column() - 1};
  // With 24 rows shown, model row 25 is index 24 and loses its place; visible stays as it was.
  if (plan.place && plan.place->row >= layout.shown_rows) plan.place.reset();
  return plan;
}

int first_unwritten_cell(int shown_rows, bool auto_margins, bool wrap_deferred) {
  const int first_hidden = shown_rows * SCREEN_COLUMNS;
  if (shown_rows < SCREEN_ROWS && auto_margins && !wrap_deferred) return first_hidden - 1;
  return first_hidden;
}

}  // namespace vsw

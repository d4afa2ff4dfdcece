#include "terminal/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/terminal_check.h"

namespace vsw {
namespace {

// Everything of it reaches the terminal, a signal or a full buffer notwithstanding.
void write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, -1);
    } else if (n == 0 || errno != EINTR) {
      return;  // the terminal is gone; the next read says so
    }
  }
}

// Click reporting in the SGR form, which has no limit on the column; the
// X10 form's bytes could not say a column past 223.
constexpr std::string_view MOUSE_ON = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view MOUSE_OFF = "\x1b[?1006l\x1b[?1000l";

// Modes of an ECMA-48 terminal that break the encoder's picture, set back at
// the start and after every command: newline mode (a line feed returns the
// carriage too) and reverse screen (every colour swapped).
constexpr std::string_view ANSI_MODES_RESET = "\x1b[20l\x1b[?5l";

// The window's size now, or none where the terminal cannot tell it.
std::optional<winsize> window_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) return size;
  return std::nullopt;
}

// The terminal's strings for a screen whose top-left cell stands at
// `origin` of the window: absolute moves shifted, and the moves to the
// window's own corner or line start left out where they are not the screen's.
Capabilities placed(const Capabilities& caps, Place origin) {
  Capabilities view = caps;
  if (origin == Place{}) return view;
  view.move = [move = caps.move, origin](int row, int column) {
    return move(row + origin.row, column + origin.column);
  };
  if (caps.to_column)
    view.to_column = [to = caps.to_column, origin](int column) { return to(column + origin.column); };
  if (caps.to_row) view.to_row = [to = caps.to_row, origin](int row) { return to(row + origin.row); };
  view.home.clear();
  if (origin.column != 0) view.line_start.clear();
  // The encoder takes a clear to leave the cursor on the screen's first cell.
  if (!caps.clear.empty()) view.clear = caps.clear + caps.move(origin.row, origin.column);
  return view;
}

bool colours_allowed() {
  const char* no_colour = std::getenv("NO_COLOR");
  return no_colour == nullptr || *no_colour == '\0';
}

}  // namespace

// The capabilities are read straight into their member: the table of glyphs
// is large for a stack.
Terminal::Terminal(bool mouse)
    : utf8_(locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"))),
      tc_(terminfo::read(utf8_, colours_allowed())),
      keys_(utf8_, tc_.keys),
      modes_(STDIN_FILENO) {
  open_ = true;
  const Capabilities& caps = tc_.screen;
  const bool line_drawing =
      std::ranges::any_of(caps.glyphs, [](const Glyph& glyph) { return glyph.line_drawing; });
  plain_text_ = caps.attributes_off + caps.default_colours;
  // Whatever was left set would break the encoder's picture of the terminal:
  // another character set, insertion, margins that do not wrap.
  enter_ = tc_.alternate_on + (line_drawing ? tc_.line_drawing_enable : "") + caps.line_drawing_off +
           tc_.insert_off + (caps.auto_margins ? caps.margins_on : "");
  if (tc_.ecma48) enter_ += ANSI_MODES_RESET;
  // The cursor is shown after the normal screen is back: leaving the
  // alternate screen may restore the cursor's visibility from when it was entered.
  leave_ = plain_text_ + (line_drawing ? caps.line_drawing_off : "") + tc_.alternate_off + tc_.show_cursor;
  // Clicks are reported while the menus are shown, and never after: every
  // way of leaving, signals included, sends leave_.
  clicks_ = mouse && tc_.mouse;
  if (clicks_) {
    enter_ += MOUSE_ON;
    leave_ = std::string(MOUSE_OFF) + leave_;
  }
  // A command may leave the second character set shifted in (SO), the
  // mouse reporting or the application keypad on.
  if (tc_.ecma48) after_command_ += "\x0f";
  if (tc_.mouse) after_command_ += "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l";
  after_command_ += tc_.keypad_off;

  // The screen as the end leaves it: cleared in the terminal's own colours,
  // the cursor at the top left, where no alternate screen hides the menus.
  end_screen_ = caps.clear.empty() ? std::string() : plain_text_ + caps.clear;
  SignalPipe::set_restore(modes_.found(), end_screen_ + leave_);
  modes_.take_raw();
  SignalPipe::terminal_taken(true);
  take_terminal();
}

Terminal::~Terminal() { close(); }

void Terminal::close() {
  if (!open_) return;
  if (!away_) leave_for_a_while(true);
  modes_.give_back();
  terminfo::unload();
  open_ = false;
}

void Terminal::send(std::string_view bytes) { write_all(bytes); }

int Terminal::columns_now() const {
  const std::optional<winsize> now = window_size();
  return now ? now->ws_col : state_.columns;
}

void Terminal::show(const Console& model, const CursorPlan& cursor) {
  std::string out = std::exchange(pending_, "");
  if (!cursor.visible && shown_cursor_ != 0) {
    out += tc_.hide_cursor;
    shown_cursor_ = 0;
  }
  // The last rows are not on the terminal: taken as shown, never written.
  const auto first_unwritten =
      static_cast<size_t>(first_unwritten_cell(layout_.shown_rows, view_.auto_margins, view_.wrap_deferred));
  for (size_t i = first_unwritten; i < model.cells().size(); ++i) {
    state_.shown[i] = model.cells()[i];
    state_.known.set(i);
  }
  out += encode_frame(view_, model.cells(), cursor.place, state_, &model.row_versions());
  if (cursor.visible && shown_cursor_ != 1) {
    out += tc_.show_cursor;
    shown_cursor_ = 1;
  }
  send(out);
}

void Terminal::show_notice(const std::vector<NoticeLine>& notice) {
  std::string out = std::exchange(pending_, "");
  if (!message_shown_) {
    std::vector<MessageLine> lines;
    for (const NoticeLine& line : notice) lines.push_back({line.place, line.text});
    out += encode_message(tc_.screen, state_, lines);
    if (shown_cursor_ != 0) {
      out += tc_.hide_cursor;
      shown_cursor_ = 0;
    }
    message_shown_ = true;
  }
  send(out);
}

// The terminal taken over, at the start and whenever it comes back: the
// next presentation starts from a cleared screen.
void Terminal::take_terminal() {
  pending_ += enter_;
  take_size();
  shown_cursor_ = -1;
}

void Terminal::take_size() {
  int rows = std::max(tc_.default_rows, 0);
  int columns = std::max(tc_.default_columns, 0);
  if (const auto size = window_size()) {
    rows = size->ws_row;
    columns = size->ws_col;
  }
  layout_ = layout_of(rows, columns);
  message_shown_ = false;
  // A larger window shows the screen in its middle, the rest in the terminal's own colours.
  view_ = placed(tc_.screen, layout_.origin);
  // The encoder sees the part of the window from the screen's corner on,
  // so that the window's last row and column are its last ones too. Rows
  // short, it sees a full screen whose last rows are never written.
  const bool too_small = layout_.too_small;
  state_.rows = too_small ? rows : std::max(rows - layout_.origin.row, SCREEN_ROWS);
  state_.columns = too_small ? columns : columns - layout_.origin.column;
  state_.forget();
  if (layout_.shown_rows < SCREEN_ROWS && !view_.clear.empty()) {
    // Cleared here: a clear by the encoder would take the last rows as blank.
    pending_ += plain_text_ + view_.clear;
    state_.screen_known = true;
    state_.cursor = Place{0, 0};
  }
  // A scrolling region left smaller would scroll where the encoder moves down.
  if (rows > 0 && tc_.scroll_region) pending_ += tc_.scroll_region(0, rows - 1);
}

}  // namespace vsw

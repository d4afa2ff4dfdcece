#include "terminal/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/clicks.h"
#include "terminal/job.h"
#include "terminal/sibling_path.h"
#include "terminal/terminal_check.h"

namespace vsw {
namespace {

int64_t now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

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
      keys_(utf8_),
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

void Terminal::present(const Console& model) {
  std::string out = std::move(pending_);
  pending_.clear();
  if (too_small_) {
    show_too_small(out);
    send(out);
    return;
  }
  const CursorPlan cursor = cursor_plan(model, tc_.can_highlight(), layout_);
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

void Terminal::show_too_small(std::string& out) {
  if (message_shown_) return;
  const std::vector<NoticeLine> notice = too_small_notice(layout_);
  std::vector<MessageLine> placed_lines;
  for (const NoticeLine& line : notice) placed_lines.push_back({line.place, line.text});
  out += encode_message(tc_.screen, state_, placed_lines);
  if (shown_cursor_ != 0) {
    out += tc_.hide_cursor;
    shown_cursor_ = 0;
  }
  message_shown_ = true;
}

// The terminal taken over, at the start and whenever it comes back: the
// next presentation starts from a cleared screen.
void Terminal::take_terminal() {
  pending_ += enter_;
  take_size();
  shown_cursor_ = -1;
}

// The terminal's size as it is now; the next presentation draws everything.
void Terminal::take_size() {
  int rows = std::max(tc_.default_rows, 0);
  int columns = std::max(tc_.default_columns, 0);
  if (const auto size = window_size()) {
    rows = size->ws_row;
    columns = size->ws_col;
  }
  layout_ = layout_of(rows, columns);
  too_small_ = layout_.too_small;
  message_shown_ = false;
  origin_ = layout_.origin;
  view_ = placed(tc_.screen, origin_);
  // The encoder sees the part of the window from the screen's corner on,
  // so that the window's last row and column are its last ones too. Rows
  // short, it sees a full screen whose last rows are never written.
  state_.rows = too_small_ ? rows : std::max(rows - origin_.row, SCREEN_ROWS);
  state_.columns = too_small_ ? columns : columns - origin_.column;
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

uint8_t Terminal::next_key(const Console& model) {
  for (;;) {
    const InputEvent event = next_event(model);
    if (const auto* key = std::get_if<uint8_t>(&event)) return *key;
  }
}

std::optional<InputEvent> Terminal::take_event() {
  // A report comes out only once the keys typed before it are taken.
  // Without click reporting asked for, a report the terminal sends all the
  // same (left on by another program) is nothing.
  while (const auto mouse = keys_.take_mouse())
    if (const auto click = click_of(*mouse, origin_.row, origin_.column); click && clicks_) return *click;
  if (const auto key = keys_.take()) return *key;
  return std::nullopt;
}

InputEvent Terminal::next_event(const Console& model) {
  if (input_closed_) throw InputClosed{};
  for (bool polled = false;;) {
    if (signals_seen_ != 0) handle_signals(model);
    if (too_small_) {
      // Keys typed on a screen too small to show the menus are not for
      // them; Escape leaves through the shutdown path.
      while (const auto event = take_event())
        if (event == InputEvent{KEY_ESCAPE}) input_gone();
    } else if (auto event = take_event()) {
      return *event;
    }
    // Keys typed ahead are all taken before a frame is drawn: a burst costs
    // one frame, the last one.
    if (!polled) {
      polled = true;
      if (!wait_once(keys_, 0)) hung_up();
      continue;
    }
    present(model);
    polled = false;
    if (!wait_once(keys_, keys_.wait_ms(now_ms()))) hung_up();
  }
}

bool Terminal::wait_once(KeyDecoder& keys, int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
  const int ready = poll(fds, 2, timeout_ms);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) keys.advance(now_ms());
  if ((fds[1].revents & POLLIN) != 0) signals_seen_ |= signals_.drain();
  if (fds[0].revents != 0) {
    unsigned char bytes[256];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;
    // One read is fed whole: a CR LF within it is one Enter.
    if (n > 0) keys.feed(std::span<const uint8_t>(bytes, static_cast<size_t>(n)), now_ms());
  }
  return true;
}

// Escape at the too-small notice: the program's own way out.
void Terminal::input_gone() {
  input_closed_ = true;
  throw InputClosed{};
}

// The terminal is gone (or no way to wait for input is left): ends as
// SIGHUP does, whichever of the two the system told first. Where hang-ups
// are ignored (nohup), the end of input leads to the program's own way out.
void Terminal::hung_up() {
  if (SignalPipe::ignored_from_start(SIGHUP)) input_gone();
  input_closed_ = true;
  throw TerminalSignal{SIGHUP};
}

void Terminal::handle_signals(const Console& model) {
  SignalSet signals = signals_seen_;
  signals_seen_ = 0;
  // A stop that the system discards (an orphaned process group) returns at
  // once, without SIGCONT: the terminal was given away all the same.
  const bool stopped = has_signal(signals, SIGTSTP);
  if (stopped) {
    stop();
    signals |= signals_.drain();  // what came while stopped, SIGCONT among it
  }
  for (const int number : ORDERLY_ENDINGS)
    if (has_signal(signals, number)) throw TerminalSignal{number};
  if (stopped || has_signal(signals, SIGCONT)) {
    // After a stop the shell may have changed the modes and the screen.
    come_back();
    present(model);
  } else if (has_signal(signals, SIGWINCH)) {
    take_size();
    present(model);
  }
}

void Terminal::leave_for_a_while(bool at_end) {
  pending_.clear();
  // At the end the screen is the system's again: cleared in the terminal's
  // own colours, the cursor at the top left, where no alternate screen
  // hides it. Else the command's output starts on the last row.
  // A new line at the window's bottom, in plain colours, so that the
  // command's first line, where no alternate screen hides the menus (or
  // the terminal ignores it), is not written over their last row.
  const Capabilities& caps = tc_.screen;
  const std::string place = at_end && !end_screen_.empty()
                                ? end_screen_
                                : caps.move(std::max(layout_.rows - 1, 0), 0) + plain_text_ + "\r\n";
  SignalPipe::terminal_taken(false);
  send(place + leave_);
  modes_.give_back();
  away_ = true;
}

void Terminal::come_back() {
  modes_.take_raw();
  SignalPipe::terminal_taken(true);
  away_ = false;
  take_terminal();
}

void Terminal::stop() {
  leave_for_a_while();
  signals_.stops_at_once(true);
  raise(SIGTSTP);  // returns once continued
  signals_.stops_at_once(false);
}

void Terminal::run(const char* command_line) {
  // A signal that ends the program came while the record was written: the
  // command is not started.
  signals_seen_ |= signals_.drain();
  for (const int number : ORDERLY_ENDINGS)
    if (has_signal(signals_seen_, number)) throw TerminalSignal{number};
  leave_for_a_while();
  // Stopped while the command runs, the whole job stops, this process too.
  signals_.stops_at_once(true);
  // A hang-up, SIGTERM or SIGHUP is passed on to the job, which is given a
  // short time to end; then the program ends as the signal asks.
  const JobEndings endings{signals_.fd(), [this] {
                             signals_seen_ |= signals_.drain();
                             for (const int number : {SIGTERM, SIGHUP})
                               if (has_signal(signals_seen_, number)) return number;
                             return 0;
                           }};
  int passed = 0;
  const int code = run_with_own_folder_on_path(command_line, STDIN_FILENO, endings, &passed);
  tcflush(STDIN_FILENO, TCIFLUSH);
  // Colours the command left set would show through what comes next.
  send(plain_text_);
  signals_.stops_at_once(false);
  if (passed != 0) throw TerminalSignal{passed};
  const std::string message = command_failure(command_line, code);
  if (!message.empty()) {
    // A line of blanks as wide as the window now, then back to its start:
    // the message starts a line of its own even when the command's output
    // did not end its last line.
    const std::optional<winsize> now = window_size();
    const int columns = now ? now->ws_col : state_.columns;
    send(std::string(static_cast<size_t>(std::max(columns, 0)), ' ') + "\r" + message);
    wait_for_any_key();
    send("\r\n");  // whatever runs next starts on a line of its own
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
  keys_.reset();
  pending_ += after_command_;
  const std::string restored = std::move(pending_);
  come_back();
  pending_ = restored + pending_;
}

// One key, in raw modes of its own: an escape sequence is one key. A stop
// gives the terminal back meanwhile; a signal that ends the program ends the wait.
void Terminal::wait_for_any_key() {
  termios shell_modes{};
  if (tcgetattr(STDIN_FILENO, &shell_modes) != 0) return;
  const termios raw_modes = TerminalModes::raw_of(shell_modes);
  SignalPipe::own_modes(true);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
  KeyDecoder key(utf8_);
  // Signals that came while the command ran are answered before any wait.
  for (;;) {
    const SignalSet signals = signals_seen_;
    signals_seen_ &= ~((SignalSet{1} << SIGTSTP) | (SignalSet{1} << SIGCONT));
    if (has_orderly_ending(signals)) {
      tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
      SignalPipe::own_modes(false);
      send("\r\n");  // the end leaves the line as a key does
      throw TerminalSignal{[&] {
        for (const int number : ORDERLY_ENDINGS)
          if (has_signal(signals, number)) return number;
        return 0;
      }()};
    }
    if (has_signal(signals, SIGTSTP)) {
      tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
      signals_.stops_at_once(true);
      raise(SIGTSTP);  // returns once continued
      signals_.stops_at_once(false);
      signals_seen_ |= signals_.drain();
      signals_seen_ &= ~((SignalSet{1} << SIGTSTP) | (SignalSet{1} << SIGCONT));
    }
    if (has_signal(signals, SIGTSTP) || has_signal(signals, SIGCONT))
      tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
    if (key.take()) break;
    if (!wait_once(key, key.wait_ms(now_ms()))) break;  // the next key read reports it
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
  SignalPipe::own_modes(false);
}

}  // namespace vsw

#include "terminal/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "screen/cp437.h"

namespace vsw {
namespace {

// What the signal handlers need, set up once before any handler is installed.
int signal_pipe[2] = {-1, -1};
termios found_modes;
bool have_found_modes = false;
char restore_text[256];
size_t restore_length = 0;

// Signals from outside that end the program, then the others the wait for
// input answers; all of them reach it through the pipe.
constexpr int TERMINATING[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int NOTED[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
constexpr int FATAL[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
struct sigaction found_actions[NSIG];  // by signal number, to give back at the end

// The signal goes through the pipe, so the wait for input sees it.
void note_signal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t n = write(signal_pipe[1], &byte, 1);
  errno = saved;
}

// A crash leaves the terminal usable, then dies of the same signal.
void on_fatal_signal(int number) {
  if (have_found_modes) tcsetattr(STDIN_FILENO, TCSANOW, &found_modes);
  [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, restore_text, restore_length);
  raise(number);
}

void set_action(int number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

// A terminfo string without its padding, for writing outside curses.
std::string terminfo_text(const char* name) {
  const char* text = tigetstr(name);
  std::string out;
  if (text == nullptr || text == reinterpret_cast<char*>(-1)) return out;
  for (const char* p = text; *p != '\0'; ++p) {
    const char* end = p[0] == '$' && p[1] == '<' ? std::strchr(p, '>') : nullptr;
    if (end != nullptr)
      p = end;
    else
      out += *p;
  }
  return out;
}

int64_t now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// Bit n set: signal n has arrived.
uint64_t drain_signals() {
  uint64_t seen = 0;
  unsigned char bytes[64];
  ssize_t n;
  while ((n = read(signal_pipe[0], bytes, sizeof bytes)) > 0)
    for (ssize_t i = 0; i < n; ++i) seen |= uint64_t{1} << (bytes[i] & 63);
  return seen;
}

bool seen(uint64_t signals, int number) { return (signals >> number & 1) != 0; }

// PC colour numbers have blue and red the other way round from ANSI's.
constexpr short ANSI_OF_PC[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool shows_blank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 255; }

// The glyphs that the terminal's line-drawing set can show, by the VT100
// letter that curses names them with (ACS_ULCORNER is NCURSES_ACS('l')).
struct LineGlyph {
  char acs;
  std::array<char32_t, 4> glyphs;
};
constexpr LineGlyph LINE_GLYPHS[] = {
    {'l', {0x250C, 0x2552, 0x2553, 0x2554}},  // ┌ ╒ ╓ ╔
    {'k', {0x2510, 0x2555, 0x2556, 0x2557}},  // ┐ ╕ ╖ ╗
    {'m', {0x2514, 0x2558, 0x2559, 0x255A}},  // └ ╘ ╙ ╚
    {'j', {0x2518, 0x255B, 0x255C, 0x255D}},  // ┘ ╛ ╜ ╝
    {'q', {0x2500, 0x2550}},                  // ─ ═
    {'x', {0x2502, 0x2551}},                  // │ ║
    {'t', {0x251C, 0x255E, 0x255F, 0x2560}},  // ├ ╞ ╟ ╠
    {'u', {0x2524, 0x2561, 0x2562, 0x2563}},  // ┤ ╡ ╢ ╣
    {'w', {0x252C, 0x2564, 0x2565, 0x2566}},  // ┬ ╤ ╥ ╦
    {'v', {0x2534, 0x2567, 0x2568, 0x2569}},  // ┴ ╧ ╨ ╩
    {'n', {0x253C, 0x256A, 0x256B, 0x256C}},  // ┼ ╪ ╫ ╬
    {'-', {0x2191, 0x25B2}},                  // ↑ ▲
    {'.', {0x2193, 0x25BC}},                  // ↓ ▼
    {',', {0x2190, 0x25C4}},                  // ← ◄
    {'+', {0x2192, 0x25BA}},                  // → ►
    {'a', {0x2591, 0x2592, 0x2593}},          // ░ ▒ ▓
    {'0', {0x2588}},                          // █
};

// A glyph for a terminal that cannot show Unicode: from its line-drawing
// set, else a like ASCII character.
chtype narrow_glyph(uint8_t ch) {
  const char32_t glyph = cp437_to_unicode(ch);
  for (const LineGlyph& line : LINE_GLYPHS)
    if (std::ranges::find(line.glyphs, glyph) != line.glyphs.end()) return NCURSES_ACS(line.acs);
  return static_cast<unsigned char>(cp437_to_ascii(ch));
}

}  // namespace

Terminal::Terminal() {
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  keys_ = KeyDecoder(utf8_);
  have_found_modes = tcgetattr(STDIN_FILENO, &found_modes) == 0;
  for (const int number : NOTED) sigaction(number, nullptr, &found_actions[number]);
  for (const int number : FATAL) sigaction(number, nullptr, &found_actions[number]);
  if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for signals");

  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) throw std::runtime_error("the terminal cannot be set up");
  set_term(screen_);
  // Control keys are plain bytes; keys are decoded here, not by curses.
  raw();
  noecho();
  nonl();
  typeahead(-1);  // a key typed during an update must not cut the update short
  set_up_colours();
  def_prog_mode();

  plain_text_ = terminfo_text("sgr0") + terminfo_text("op");
  const std::string restore = plain_text_ + terminfo_text("cnorm") + terminfo_text("rmcup");
  restore_length = std::min(restore.size(), sizeof restore_text);
  std::memcpy(restore_text, restore.data(), restore_length);
  for (const int number : NOTED)
    if (found_actions[number].sa_handler != SIG_IGN)  // ignored from the start (nohup): stays so
      set_action(number, note_signal, SA_RESTART);
  for (const int number : FATAL) set_action(number, on_fatal_signal, SA_RESETHAND | SA_NODEFER);
  take_size();
}

Terminal::~Terminal() { close(); }

void Terminal::close() {
  if (screen_ == nullptr) return;
  if (!away_) endwin();
  delscreen(screen_);
  screen_ = nullptr;
  std::fflush(stdout);
  if (have_found_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &found_modes);
  for (const int number : NOTED) sigaction(number, &found_actions[number], nullptr);
  for (const int number : FATAL) sigaction(number, &found_actions[number], nullptr);
  ::close(signal_pipe[0]);
  ::close(signal_pipe[1]);
  signal_pipe[0] = signal_pipe[1] = -1;
}

void Terminal::set_up_colours() {
  const char* no_colour = std::getenv("NO_COLOR");
  if (!has_colors() || (no_colour != nullptr && *no_colour != '\0')) return;
  if (start_color() != OK) return;
  use_default_colors();
  if (COLORS >= 16 && COLOR_PAIRS > 8 * 16) {
    colours_ = Colours::sixteen;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        init_pair(static_cast<short>(1 + bg * 16 + fg), static_cast<short>((fg & 8) + ANSI_OF_PC[fg & 7]),
                  ANSI_OF_PC[bg]);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    // Pair 0 keeps the terminal's own colours; black on black is never drawn.
    colours_ = Colours::eight;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg)
        if (bg * 8 + fg != 0) init_pair(static_cast<short>(bg * 8 + fg), ANSI_OF_PC[fg], ANSI_OF_PC[bg]);
  }
}

void Terminal::draw_cell(int index, const Cell& cell) {
  bool blank = shows_blank(cell.ch);
  const int bg = (cell.attr >> 4) & 7;
  int fg = cell.attr & 15;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  switch (colours_) {
    case Colours::sixteen:
      pair = static_cast<short>(1 + bg * 16 + fg);
      break;
    case Colours::eight: {
      const bool bright = fg >= 8;
      if (bright) attrs |= A_BOLD;
      fg &= 7;
      // Pair 0 is the terminal's own colours: black on black, which shows
      // nothing, is drawn as blanks of another pair.
      if (fg == 0 && bg == 0 && (blank || !bright)) {
        blank = true;
        fg = 7;
      }
      pair = static_cast<short>(bg * 8 + fg);
      break;
    }
    case Colours::none:
      // Boxes stay visible in reverse video, the highlight bar in bold.
      if (bg == 7) attrs |= A_REVERSE;
      if (fg >= 8 && !blank) attrs |= A_BOLD;
      break;
  }
  const int row = index / SCREEN_COLUMNS;
  const int col = index % SCREEN_COLUMNS;
  if (utf8_) {
    const wchar_t text[2] = {blank ? L' ' : static_cast<wchar_t>(cp437_to_unicode(cell.ch)), L'\0'};
    cchar_t wide;
    setcchar(&wide, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, col, &wide);
  } else {
    const chtype glyph = blank ? ' ' : narrow_glyph(cell.ch);
    mvwaddch(stdscr, row, col, glyph | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

void Terminal::show_cursor(const Console& model) {
  const int wanted = model.cursor_shape() == CURSOR_HIDDEN ? 0 : 1;
  if (wanted != shown_cursor_) {
    // curses skips a change to what it believes is shown; after a command or
    // a stop the terminal may show anything.
    if (shown_cursor_ < 0) curs_set(1 - wanted);
    curs_set(wanted);
    shown_cursor_ = wanted;
  }
  leaveok(stdscr, wanted == 0 ? TRUE : FALSE);
  if (wanted != 0) wmove(stdscr, model.cursor_row() - 1, model.cursor_column() - 1);
}

void Terminal::present(const Console& model) {
  if (model.bells() != shown_bells_) {
    if (model.bells() > shown_bells_) beep();
    shown_bells_ = model.bells();
  }
  if (too_small_) {
    show_too_small();
    return;
  }
  const auto& cells = model.cells();
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!repaint_all_ && looks_alike(cells[i], shown_[i])) continue;
    draw_cell(static_cast<int>(i), cells[i]);
    shown_[i] = cells[i];
  }
  repaint_all_ = false;
  show_cursor(model);
  wrefresh(stdscr);
}

void Terminal::show_too_small() {
  if (message_shown_) return;
  const std::string text = "Enlarge the window to " + std::to_string(SCREEN_COLUMNS) + "x" +
                           std::to_string(SCREEN_ROWS) + " (now " + std::to_string(COLS) + "x" +
                           std::to_string(LINES) + ")";
  werase(stdscr);
  const int len = static_cast<int>(text.size());
  mvwaddnstr(stdscr, LINES / 2, len < COLS ? (COLS - len) / 2 : 0, text.c_str(), COLS);
  leaveok(stdscr, TRUE);
  wrefresh(stdscr);
  message_shown_ = true;
}

// The terminal's size as it is now; the next presentation draws everything.
void Terminal::take_size() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS))
    resizeterm(size.ws_row, size.ws_col);
  too_small_ = LINES < SCREEN_ROWS || COLS < SCREEN_COLUMNS;
  message_shown_ = false;
  werase(stdscr);
  clearok(curscr, TRUE);
  repaint_all_ = true;
}

uint8_t Terminal::next_key(const Console& model) {
  if (input_closed_) throw InputClosed{};
  present(model);
  for (;;) {
    if (const auto key = keys_.take()) return *key;
    wait_for_input(model);
  }
}

void Terminal::wait_for_input(const Console& model) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
  const int ready = poll(fds, 2, keys_.wait_ms(now_ms()));
  if (ready < 0 && errno != EINTR) input_gone();
  if (ready == 0) keys_.advance(now_ms());
  if (ready > 0 && (fds[1].revents & POLLIN) != 0) handle_signals(model);
  if (ready > 0 && fds[0].revents != 0) {
    unsigned char bytes[256];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) input_gone();
    const int64_t now = now_ms();
    for (ssize_t i = 0; i < n; ++i) keys_.feed(bytes[i], now);
  }
  // Keys typed on a screen too small to show the menus are not for them.
  if (too_small_)
    while (keys_.take()) {
    }
}

// End of input, a hang-up, or no way to wait for input any more.
void Terminal::input_gone() {
  input_closed_ = true;
  throw InputClosed{};
}

void Terminal::handle_signals(const Console& model) {
  uint64_t signals = drain_signals();
  if (seen(signals, SIGTSTP)) {
    stop();
    signals |= drain_signals();  // what came while stopped, SIGCONT among it
  }
  for (const int number : TERMINATING)
    if (seen(signals, number)) throw TerminalSignal{number};
  if (seen(signals, SIGCONT) || seen(signals, SIGWINCH)) {
    // After a stop the shell may have changed the modes and the screen.
    come_back();
    present(model);
  }
}

void Terminal::leave_for_a_while() {
  def_prog_mode();
  endwin();
  std::fflush(stdout);
  away_ = true;
}

void Terminal::come_back() {
  reset_prog_mode();
  away_ = false;
  take_size();
  shown_cursor_ = -1;
}

void Terminal::stop() {
  leave_for_a_while();
  stop_signal_stops(true);
  raise(SIGTSTP);  // returns once continued
  stop_signal_stops(false);
}

// While the screen is up a stop signal waits its turn in the pipe; when it
// is down it stops the process at once.
void Terminal::stop_signal_stops(bool at_once) {
  if (found_actions[SIGTSTP].sa_handler == SIG_IGN) return;
  if (at_once)
    set_action(SIGTSTP, SIG_DFL, 0);
  else
    set_action(SIGTSTP, note_signal, SA_RESTART);
}

void Terminal::run(const char* command_line) {
  leave_for_a_while();
  // Stopped while the command runs, the whole job stops, this process too.
  stop_signal_stops(true);
  const int status = std::system(command_line);
  tcflush(STDIN_FILENO, TCIFLUSH);
  // Colours the command left set would show through what comes next.
  std::fputs(plain_text_.c_str(), stdout);
  std::string message;
  if (status == -1) {
    message = std::string(command_line) + " could not be run. Press any key to return.";
  } else {
    const int code = WIFEXITED(status)     ? WEXITSTATUS(status)
                     : WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                           : 0;
    if (code != 0)
      message = std::string(command_line) + " ended with status " + std::to_string(code) +
                ". Press any key to return.";
  }
  if (!message.empty()) {
    // A line of blanks, then back to its start: the message starts a line of
    // its own even when the command's output did not end its last line.
    std::fputs((std::string(static_cast<size_t>(COLS), ' ') + "\r" + message).c_str(), stdout);
    std::fflush(stdout);
    wait_for_any_key();
    std::fputs("\r\n", stdout);  // whatever runs next starts on a line of its own
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
  stop_signal_stops(false);
  keys_.reset();
  come_back();
}

// One key in raw mode, outside curses: an escape sequence is one key.
void Terminal::wait_for_any_key() {
  termios shell_modes{};
  if (tcgetattr(STDIN_FILENO, &shell_modes) != 0) return;
  termios raw_modes = shell_modes;
  raw_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  raw_modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  raw_modes.c_cc[VMIN] = 1;
  raw_modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
  KeyDecoder key(utf8_);
  for (bool done = false; !done;) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
    const int ready = poll(fds, 2, key.wait_ms(now_ms()));
    if (ready < 0 && errno != EINTR) break;
    if (ready == 0) key.advance(now_ms());
    if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
      const uint64_t signals = drain_signals();
      for (const int number : TERMINATING) {
        if (seen(signals, number)) {
          tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
          throw TerminalSignal{number};
        }
      }
      if (seen(signals, SIGCONT)) tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
    }
    if (ready > 0 && fds[0].revents != 0) {
      unsigned char bytes[64];
      const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
      if (n == 0 || (n < 0 && errno != EINTR)) break;  // the next key read reports it
      const int64_t now = now_ms();
      for (ssize_t i = 0; i < n; ++i) key.feed(bytes[i], now);
    }
    done = key.take().has_value();
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
}

}  // namespace vsw

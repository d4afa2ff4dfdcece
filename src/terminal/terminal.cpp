#include "terminal/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "terminal/terminfo.h"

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

}  // namespace

Terminal::Terminal() {
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  keys_ = KeyDecoder(utf8_);
  if (!terminfo::load()) throw std::runtime_error("the terminal cannot be set up");
  set_up_ = true;
  const char* no_colour = std::getenv("NO_COLOR");
  caps_ = terminfo::capabilities(utf8_, no_colour == nullptr || *no_colour == '\0');
  const bool line_drawing =
      std::ranges::any_of(caps_.glyphs, [](const Glyph& glyph) { return glyph.line_drawing; });
  hide_cursor_ = terminfo::text("civis");
  show_cursor_ = terminfo::text("cnorm");
  bell_ = terminfo::text("bel");
  if (bell_.empty()) bell_ = terminfo::text("flash");
  plain_text_ = terminfo::text("sgr0") + terminfo::text("op");
  // Whatever was left set would break the encoder's picture of the terminal:
  // another character set, insertion, margins that do not wrap.
  enter_ = terminfo::text("smcup") + (line_drawing ? terminfo::text("enacs") : "") + terminfo::text("rmacs") +
           terminfo::text("rmir") + (caps_.auto_margins ? caps_.margins_on : "");
  // The cursor is shown after the normal screen is back: leaving the
  // alternate screen may restore the cursor's visibility from when it was entered.
  leave_ =
      plain_text_ + (line_drawing ? caps_.line_drawing_off : "") + terminfo::text("rmcup") + show_cursor_;

  for (const int number : NOTED) sigaction(number, nullptr, &found_actions[number]);
  for (const int number : FATAL) sigaction(number, nullptr, &found_actions[number]);
  if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for signals");
  have_found_modes = tcgetattr(STDIN_FILENO, &found_modes) == 0;
  // Control keys are plain bytes; keys are decoded here. Output goes out as written.
  raw_modes_ = found_modes;
  raw_modes_.c_iflag &= ~static_cast<tcflag_t>(BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw_modes_.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL);
  raw_modes_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_modes_.c_cc[VMIN] = 1;
  raw_modes_.c_cc[VTIME] = 0;
  if (have_found_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_modes_);
  const std::string restore = leave_;
  restore_length = std::min(restore.size(), sizeof restore_text);
  std::memcpy(restore_text, restore.data(), restore_length);
  for (const int number : NOTED)
    if (found_actions[number].sa_handler != SIG_IGN)  // ignored from the start (nohup): stays so
      set_action(number, note_signal, SA_RESTART);
  for (const int number : FATAL) set_action(number, on_fatal_signal, SA_RESETHAND | SA_NODEFER);
  take_terminal();
}

Terminal::~Terminal() { close(); }

void Terminal::close() {
  if (!set_up_) return;
  if (!away_) leave_for_a_while();
  if (have_found_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &found_modes);
  for (const int number : NOTED) sigaction(number, &found_actions[number], nullptr);
  for (const int number : FATAL) sigaction(number, &found_actions[number], nullptr);
  ::close(signal_pipe[0]);
  ::close(signal_pipe[1]);
  signal_pipe[0] = signal_pipe[1] = -1;
  terminfo::unload();
  set_up_ = false;
}

void Terminal::send(std::string_view bytes) { write_all(bytes); }

void Terminal::present(const Console& model) {
  std::string out = std::move(pending_);
  pending_.clear();
  if (model.bells() != shown_bells_) {
    if (model.bells() > shown_bells_) out += bell_;
    shown_bells_ = model.bells();
  }
  if (too_small_) {
    show_too_small(out);
    send(out);
    return;
  }
  const bool visible = model.cursor_shape() != CURSOR_HIDDEN;
  if (!visible && shown_cursor_ != 0) {
    out += hide_cursor_;
    shown_cursor_ = 0;
  }
  std::optional<Place> cursor;
  if (visible) cursor = Place{model.cursor_row() - 1, model.cursor_column() - 1};
  out += encode_frame(caps_, model.cells(), cursor, state_, &model.row_versions());
  if (visible && shown_cursor_ != 1) {
    out += show_cursor_;
    shown_cursor_ = 1;
  }
  send(out);
}

void Terminal::show_too_small(std::string& out) {
  if (message_shown_) return;
  const std::string text = "Enlarge the window to " + std::to_string(SCREEN_COLUMNS) + "x" +
                           std::to_string(SCREEN_ROWS) + " (now " + std::to_string(state_.columns) + "x" +
                           std::to_string(state_.rows) + ")";
  const int len = static_cast<int>(text.size());
  const int row = state_.rows / 2;
  // On the last row a glyph in the last column could scroll the screen.
  const int room = state_.columns - (row == state_.rows - 1 ? 1 : 0);
  out += encode_message(caps_, state_, {row, len < state_.columns ? (state_.columns - len) / 2 : 0},
                        std::string_view(text).substr(0, static_cast<size_t>(std::max(room, 0))));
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
  winsize size{};
  int rows = 0;
  int columns = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  } else {
    rows = std::max(terminfo::number("lines"), 0);
    columns = std::max(terminfo::number("cols"), 0);
  }
  state_.rows = rows;
  state_.columns = columns;
  state_.forget();
  too_small_ = rows < SCREEN_ROWS || columns < SCREEN_COLUMNS;
  message_shown_ = false;
  // A scrolling region left smaller would scroll where the encoder moves down.
  if (rows > 0) pending_ += terminfo::with("csr", 0, rows - 1);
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
  // A stop that the system discards (an orphaned process group) returns at
  // once, without SIGCONT: the terminal was given away all the same.
  const bool stopped = seen(signals, SIGTSTP);
  if (stopped) {
    stop();
    signals |= drain_signals();  // what came while stopped, SIGCONT among it
  }
  for (const int number : TERMINATING)
    if (seen(signals, number)) throw TerminalSignal{number};
  if (stopped || seen(signals, SIGCONT)) {
    // After a stop the shell may have changed the modes and the screen.
    come_back();
    present(model);
  } else if (seen(signals, SIGWINCH)) {
    take_size();
    present(model);
  }
}

void Terminal::leave_for_a_while() {
  pending_.clear();
  // Where the command's output starts on a terminal without an alternate screen.
  send(caps_.move(std::max(state_.rows - 1, 0), 0) + leave_);
  if (have_found_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &found_modes);
  away_ = true;
}

void Terminal::come_back() {
  if (have_found_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_modes_);
  away_ = false;
  take_terminal();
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
  send(plain_text_);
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
    send(std::string(static_cast<size_t>(std::max(state_.columns, 0)), ' ') + "\r" + message);
    wait_for_any_key();
    send("\r\n");  // whatever runs next starts on a line of its own
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
  stop_signal_stops(false);
  keys_.reset();
  come_back();
}

// One key, in raw modes of its own: an escape sequence is one key.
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

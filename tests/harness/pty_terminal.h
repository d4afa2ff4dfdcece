// A program under a real terminal: it runs on a pseudo-terminal whose output
// drives a terminal emulator (libvterm), and its keys come from that
// emulator's keyboard encoder. A test or a benchmark therefore sees the
// screen a user would see and types the bytes a terminal would send,
// application cursor mode and all.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vsw::pty {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Where one of the program's standard streams goes: the pty, or instead
// /dev/null, or a pipe whose far end the terminal reads (see piped_stdout()).
enum class Stream { terminal, dev_null, pipe };

// How to start the program.
struct Launch {
  // argv[0] without a '/' is looked up on `path` (or the parent's PATH).
  std::vector<std::string> argv;
  // Added to the parent's environment, replacing variables of the same name.
  std::vector<std::pair<std::string, std::string>> env;
  // Empty: the parent's working directory.
  std::string working_dir;
  // PATH of the child; unset: the parent's.
  std::optional<std::string> path;
  std::string term = "xterm-256color";
  // LANG and LC_ALL.
  std::string locale = "C.UTF-8";
  // Removed from the environment after everything above is set (TERM too).
  std::vector<std::string> unset;
  // Standard input, output and error; by default all three on the pty.
  Stream stdin_from = Stream::terminal;
  Stream stdout_to = Stream::terminal;
  Stream stderr_to = Stream::terminal;
  // Ignored in the program from the start, as nohup ignores SIGHUP.
  std::vector<int> ignored_signals;
};

// One screen cell as the user sees it. Colours are PC text colour numbers
// (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey,
// 8 to 15 their bright forms), with reverse video already applied and a bold
// palette foreground shown bright, as xterm shows it. The terminal's default
// colours count as light grey on black.
struct ScreenCell {
  char32_t ch = U' ';  // the cell's first code point; a blank for an empty cell
  int fg = 7;
  int bg = 0;
  bool bold = false;
  bool reverse = false;
};

// How the program ended, or that it had not yet.
struct ExitStatus {
  bool ended = false;
  int code = -1;   // the exit status when it exited
  int signal = 0;  // the signal that killed it, else 0
  std::string describe() const;
};

// The outcome of a wait; on failure `report` says what was awaited and shows
// the screen as it stood.
struct WaitResult {
  bool ok = false;
  std::string report;
  explicit operator bool() const { return ok; }
};

// The parent's environment, name to value, without LINES and COLUMNS.
std::map<std::string, std::string> inherited_environment();

// A process as /proc tells of it: its state letter ('R', 'S', 'T' for
// stopped, ...; '?' when it is gone), the foreground process group of its
// terminal (-1 when unknown), and the bytes it has read from any file.
char process_state(pid_t pid);
pid_t foreground_group(pid_t pid);
uint64_t bytes_read(pid_t pid);

class PtyTerminal {
 public:
  explicit PtyTerminal(int columns = 80, int rows = 25);
  ~PtyTerminal();  // a program still running is killed with its process group and reaped
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Starts the program on a new pty of the terminal's size, as the leader of
  // its own session with the pty as controlling terminal. Throws
  // std::runtime_error when the pty or the process cannot be made; a program
  // that cannot be executed exits with status 127 after saying why. Once a
  // program has ended, the terminal can start another.
  void start(const Launch& launch);
  pid_t pid() const { return pid_; }
  // Whether the program is still running; reaps it once it has ended.
  bool running();
  ExitStatus exit_status() const { return exit_; }

  // Bytes straight into the emulator, as if the program had written them:
  // a marker line before the start, a mode a test wants to force.
  void feed(std::string_view bytes);

  // Keys go through the emulator's encoder, which follows the modes the
  // program set. Each returns the bytes sent.
  std::string press(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  std::string type(char32_t ch, VTermModifier mod = VTERM_MOD_NONE);
  std::string type_text(std::string_view utf8);
  void send_bytes(std::string_view bytes);

  // The screen; columns and rows are 1-based.
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  ScreenCell cell(int column, int row) const;
  std::string row_text(int row) const;  // UTF-8, trailing blanks kept
  std::string screen_text() const;      // every row, each ending in '\n'
  int cursor_column() const;
  int cursor_row() const;
  bool cursor_visible() const { return cursor_visible_; }
  bool alternate_screen() const { return alternate_screen_; }
  unsigned bells() const { return bells_; }
  // The screen text framed with a column ruler, the cursor and the program's state.
  std::string dump() const;

  // Output so far.
  uint64_t bytes_received() const { return bytes_received_; }
  uint64_t bytes_since_mark() const { return bytes_received_ - mark_; }
  // The bytes themselves since the mark (or the start), for output that
  // never stays on the screen.
  const std::string& output_since_mark() const { return since_mark_; }
  void mark() {
    mark_ = bytes_received_;
    since_mark_.clear();
  }
  // Time of the last byte from the program; the start time before the first.
  Clock::time_point last_output() const { return last_output_; }

  // Waits up to `timeout` for output and takes in all that is there;
  // true when some arrived.
  bool pump(milliseconds timeout);
  // Takes in output until `done` holds for the screen. Fails at the time-out,
  // or when the program has ended and its last output did not satisfy `done`.
  WaitResult wait_until(const std::function<bool(const PtyTerminal&)>& done, milliseconds timeout,
                        std::string_view what = "the screen to match");
  // Until no output came for `quiet`.
  WaitResult wait_quiet(milliseconds quiet, milliseconds timeout);
  // Until the program ends, taking in its output meanwhile.
  ExitStatus wait_exit(milliseconds timeout);

  // A new size for the pty (the kernel tells the program by SIGWINCH) and the emulator.
  void resize(int columns, int rows);
  void send_signal(int signal);
  // Hangs the terminal up, as a closed terminal window does: the pty's
  // master side closes, so the kernel sends SIGHUP to the program and its
  // reads of the terminal end. The screen stays as it was; keys go nowhere,
  // and this terminal starts no further program.
  void hang_up();
  bool hung_up() const { return master_ < 0; }

  // What the program wrote to a standard stream that Launch sent to a pipe,
  // taken in by pump() and the waits alike.
  const std::string& piped_stdout() const { return piped_stdout_; }
  const std::string& piped_stderr() const { return piped_stderr_; }

  // The pty's terminal modes as they were set before the start, and now.
  const termios& initial_modes() const { return initial_modes_; }
  termios current_modes() const;

 private:
  static int on_settermprop(VTermProp prop, VTermValue* value, void* user);
  static int on_bell(void* user);
  static void on_output(const char* bytes, size_t len, void* user);
  void flush_input();
  // Sends what the encoder queued after `before` bytes; returns it.
  std::string send_encoded(size_t before);
  bool read_pipes();
  void close_pipes();
  int pc_colour(VTermColor colour, bool foreground, bool bold) const;

  int columns_;
  int rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  int master_ = -1;
  int slave_ = -1;  // kept open so the modes stay readable after the program ends
  pid_t pid_ = -1;
  int stdout_pipe_ = -1;  // our ends of the pipes Launch asked for, else -1
  int stderr_pipe_ = -1;
  std::string piped_stdout_;
  std::string piped_stderr_;
  ExitStatus exit_;
  termios initial_modes_{};
  std::string to_program_;  // encoded keys the pty has not taken yet
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  unsigned bells_ = 0;
  uint64_t bytes_received_ = 0;
  uint64_t mark_ = 0;
  std::string since_mark_;
  Clock::time_point last_output_ = Clock::now();
};

}  // namespace vsw::pty

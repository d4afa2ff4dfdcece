// The terminal handed over and taken back: for a stop, and for a command
// run as the terminal's foreground job, with the wait for a key after a
// failure on the user's own screen.
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <utility>

#include "terminal/job.h"
#include "terminal/sibling_path.h"
#include "terminal/terminal.h"

namespace vsw {
namespace {

constexpr SignalSet STOP_AND_CONTINUE = (SignalSet{1} << SIGTSTP) | (SignalSet{1} << SIGCONT);

}  // namespace

void Terminal::leave_for_a_while(bool at_end) {
  pending_.clear();
  // At the end the screen is the system's again: cleared in the terminal's
  // own colours, the cursor at the top left, where no alternate screen
  // hides it. Else a new line at the window's bottom, in plain colours, so
  // that the command's first line, where no alternate screen hides the
  // menus (or the terminal ignores it), is not written over their last row.
  const Capabilities& caps = tc_.screen;
  const std::string place = at_end && !end_screen_.empty()
                                ? end_screen_
                                : caps.move(std::max(layout_.rows - 1, 0), 0) + plain_text_ + "\r\n";
  SignalPipe::terminal_taken(false);
  send(place + leave_);
  modes_.give_back();
  away_ = true;
}

// Stopped while the command runs, the whole job stops, this process too.
void Terminal::hand_over() {
  leave_for_a_while();
  signals_.stops_at_once(true);
}

void Terminal::stop() {
  leave_for_a_while();
  signals_.stop_here();
}

void Terminal::take_back(bool after_command) {
  std::string restored;
  if (after_command) {
    keys_.reset();
    restored = std::exchange(pending_, "") + after_command_;
  }
  modes_.take_raw();
  SignalPipe::terminal_taken(true);
  away_ = false;
  take_terminal();
  pending_ = restored + pending_;
}

CommandRun Terminal::run_command(const char* command_line) {
  // A hang-up, SIGTERM or SIGHUP is passed on to the job, which is given a
  // short time to end; then the program ends as the signal asks.
  const JobEndings endings{
      signals_.fd(), [this] {
        signals_seen_ |= signals_.drain();
        return first_orderly_ending(signals_seen_ & ((SignalSet{1} << SIGTERM) | (SignalSet{1} << SIGHUP)));
      }};
  CommandRun ran;
  ran.status = run_with_own_folder_on_path(command_line, STDIN_FILENO, endings, &ran.ending);
  // The shell's status for a command it cannot find.
  ran.not_found = ran.status == 127;
  // Colours the command left set would show through what comes next.
  send(plain_text_);
  signals_.stops_at_once(false);
  return ran;
}

void Terminal::flush_keys() { tcflush(STDIN_FILENO, TCIFLUSH); }

void Terminal::show_failure(const std::string& message) {
  // A line of blanks as wide as the window now, then back to its start:
  // the message starts a line of its own even when the command's output
  // did not end its last line.
  send(std::string(static_cast<size_t>(std::max(columns_now(), 0)), ' ') + "\r" + message);
  failure_line_ = message;
}

void Terminal::end_failure() { send("\r\n"); }  // whatever runs next starts on a line of its own

void Terminal::wait_for_any_key() {
  termios shell_modes{};
  if (tcgetattr(STDIN_FILENO, &shell_modes) != 0) return;
  const termios raw_modes = TerminalModes::raw_of(shell_modes);
  SignalPipe::own_modes(true);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
  const auto give_modes_back = [&] {
    tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
    SignalPipe::own_modes(false);
  };
  KeyDecoder key(utf8_, tc_.keys);
  // Signals that came while the command ran are answered before any wait.
  for (;;) {
    const SignalSet signals = signals_seen_;
    signals_seen_ &= ~STOP_AND_CONTINUE;
    if (const int ending = first_orderly_ending(signals); ending != 0) {
      give_modes_back();
      send("\r\n");  // the end leaves the line as a key does
      throw Ending{ending};
    }
    if (has_signal(signals, SIGTSTP)) {
      tcsetattr(STDIN_FILENO, TCSANOW, &shell_modes);
      signals_.stop_here();
      signals_seen_ |= signals_.drain();
      signals_seen_ &= ~STOP_AND_CONTINUE;
      // The shell wrote over the line while stopped: it asks for the key again.
      show_failure(failure_line_);
    }
    if ((signals & STOP_AND_CONTINUE) != 0) tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
    if (key.take()) break;
    if (!wait_once(key, key.wait_ms(now_ms()))) break;  // the next key read reports it
  }
  give_modes_back();
}

}  // namespace vsw

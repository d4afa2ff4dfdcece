// The program on a terminal, written once above the systems: presenting the
// console model where the window shows it (or the too-small notice, with
// Escape's way out), drawing once after keys typed ahead, answering a stop,
// a resize and an ending from outside, and the sibling's run. Each system's
// backend only reads key events, writes cells, reports its size and runs a
// command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "present/layout.h"
#include "screen/console.h"

namespace vsw {

// An ending asked for from outside (a signal on a POSIX system, a control
// event of the Windows console): main returns 128 + number once the
// terminal is given back.
struct Ending {
  int number;
};

// What came at the terminal since the last look, besides input.
struct Happenings {
  int ending = 0;        // the number of an ending asked for, 0 for none
  bool stop = false;     // a stop asked for: the terminal is given back meanwhile
  bool resumed = false;  // continued after a stop from elsewhere
  bool resized = false;
};

// What a command's run ended in.
struct CommandRun {
  int status = 0;          // as command_failure() takes it
  int ending = 0;          // an ending that came while it ran, passed on to it
  bool not_found = false;  // the shell could not find the command
};

// What each system gives the session.
class Backend {
 public:
  virtual ~Backend() = default;

  // Input: an event already read and decoded, in the order they came.
  virtual std::optional<InputEvent> take_event() = 0;
  // One wait of at most `timeout_ms` (-1: no limit; 0: a look only) for
  // input or happenings. False when input has ended.
  virtual bool wait(int timeout_ms) = 0;
  // How long the next wait may last: until a key's rest is due, or until
  // the window's size is looked at again.
  virtual int wait_ms() = 0;
  // What came since the last call; an ending that is pending, without
  // taking the rest; what the end of input stands for (0: the program's
  // own way out).
  virtual Happenings happenings() = 0;
  virtual int pending_ending() = 0;
  virtual int ending_of_lost_input() = 0;

  // Output: the layout of the window as last taken; its size taken anew,
  // the next presentation drawing everything.
  virtual const Layout& layout() const = 0;
  virtual void take_size() = 0;
  virtual bool shows_highlight() const = 0;
  virtual void show(const Console& model, const CursorPlan& cursor) = 0;
  // The notice goes out once per size.
  virtual void show_notice(const std::vector<NoticeLine>& notice) = 0;

  // The hand-off: the terminal given over, for a stop or a command, and
  // taken back (after a command: what it may have left set put right).
  virtual void hand_over() = 0;
  virtual void stop() = 0;  // returns once continued
  virtual void take_back(bool after_command) = 0;
  virtual CommandRun run_command(const char* command_line) = 0;
  virtual void flush_keys() = 0;
  // The failure line, on a line of its own; the wait for one key after
  // it, on the user's screen; the line ended after the key.
  virtual void show_failure(const std::string& message) = 0;
  virtual void wait_for_any_key() = 0;
  virtual void end_failure() = 0;

  // Gives the terminal back; called at the end, and by the destructor.
  virtual void close() = 0;
};

class Session : public KeySource, public Shell {
 public:
  explicit Session(Backend& backend) : backend_(backend) {}

  // Presents the model once no typed-ahead key is waiting, then waits for
  // input. Throws InputClosed when Escape leaves the too-small notice (or
  // input ends where that is the program's own way out), Ending for an
  // ending from outside.
  uint8_t next_key(const Console& model) override;
  InputEvent next_event(const Console& model) override;
  // Hands the terminal to the command for its run. Throws Ending, without
  // running it, when an ending came before; and after it when one came
  // while it ran.
  void run(const char* command_line) override;
  // Shows what changed in the model since the last presentation.
  void present(const Console& model);

 private:
  void answer(Happenings happened, const Console& model);
  void wait(int timeout_ms);
  [[noreturn]] void input_gone();
  [[noreturn]] void lost_input();

  Backend& backend_;
  bool input_closed_ = false;
};

}  // namespace vsw

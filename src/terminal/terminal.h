// The POSIX backend: a real terminal, in the terminal database's strings.
// It presents the console model with the screen encoder where the layout
// places it, turns what the terminal sends into the menus' key bytes and
// clicks, reports signals through a pipe and runs a command as the
// terminal's foreground job. Whatever ends the program, the terminal is
// left as it was found. What it does when is the session's (present/).
//   terminal.cpp          taking the terminal, presenting
//   terminal_input.cpp    the wait for input and signals
//   terminal_handoff.cpp  the terminal handed over: a stop, a command
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "present/layout.h"
#include "present/session.h"
#include "screen/console.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_encoder.h"
#include "terminal/signal_pipe.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminfo.h"

namespace vsw {

class Terminal : public Backend {
 public:
  // Takes the terminal over; only when terminal_problem() has found none,
  // which loads the terminal database entry. With `mouse`, clicks are
  // reported to the menus where the terminal can report them.
  explicit Terminal(bool mouse = true);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  std::optional<InputEvent> take_event() override;
  bool wait(int timeout_ms) override;
  int wait_ms() override;
  Happenings happenings() override;
  int pending_ending() override;
  // A hang-up ends the program as SIGHUP does; where hang-ups are ignored
  // (nohup), the end of input is the program's own way out.
  int ending_of_lost_input() override;

  const Layout& layout() const override { return layout_; }
  void take_size() override;
  bool shows_highlight() const override { return tc_.can_highlight(); }
  void show(const Console& model, const CursorPlan& cursor) override;
  void show_notice(const std::vector<NoticeLine>& notice) override;

  void hand_over() override;
  void stop() override;
  void take_back(bool after_command) override;
  // SIGTERM, SIGHUP or a hang-up while the command runs is passed on to its job.
  CommandRun run_command(const char* command_line) override;
  void flush_keys() override;
  void show_failure(const std::string& message) override;
  // One key, in raw modes of its own: an escape sequence is one key. A stop
  // gives the terminal back meanwhile; an ending ends the wait.
  void wait_for_any_key() override;
  void end_failure() override;

  // The screen cleared in the terminal's own colours.
  void close() override;

 private:
  void send(std::string_view bytes);
  static int64_t now_ms();
  int columns_now() const;  // the window's width, where the terminal tells it
  // One wait for input, bytes fed to `keys`, signals added to signals_seen_.
  bool wait_once(KeyDecoder& keys, int timeout_ms);
  void take_terminal();
  void leave_for_a_while(bool at_end = false);

  bool open_ = false;
  bool clicks_ = false;  // click reporting asked for: clicks go to the menus
  bool utf8_;
  TerminalCapabilities tc_;
  Capabilities view_;  // tc_.screen placed where the 80x25 screen stands in the window
  Layout layout_;      // where the screen stands in the window
  TerminalState state_;
  KeyDecoder keys_;
  TerminalModes modes_;
  SignalPipe signals_;
  SignalSet signals_seen_ = 0;  // come and not yet answered
  std::string pending_;         // goes out before the next frame: the set-up of a terminal just taken
  std::string failure_line_;    // the failure line last shown, shown again after a stop
  int shown_cursor_ = -1;       // 1 shown, 0 hidden, -1 not known
  bool message_shown_ = false;
  bool away_ = false;          // the terminal is handed over, to a command or for a stop
  std::string enter_;          // the alternate screen, the character sets, plain insertion and margins
  std::string leave_;          // plain text, the cursor shown, the normal screen
  std::string plain_text_;     // back to plain text in the terminal's own colours
  std::string end_screen_;     // the screen cleared in those colours, the cursor at the top left
  std::string after_command_;  // what a command may have left set that the screen relies on
};

}  // namespace vsw

// The utility on a real terminal: presents the console model with the
// screen encoder, in the terminal database's strings, and turns what the
// terminal sends into the menus' key bytes. Whatever ends the program, the
// terminal is left as it was found.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/setup.h"
#include "present/layout.h"
#include "screen/console.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_encoder.h"
#include "terminal/signal_pipe.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminfo.h"

namespace vsw {

// A signal from outside that ends the program; main returns 128 + number once
// the terminal is given back.
struct TerminalSignal {
  int number;
};

class Terminal : public KeySource, public Shell {
 public:
  // Takes the terminal over; only when terminal_problem() has found none,
  // which loads the terminal database entry. With `mouse`, clicks are
  // reported to the menus where the terminal can report them.
  explicit Terminal(bool mouse = true);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Presents the model once no typed-ahead key is waiting, then waits for
  // and decodes input. Throws InputClosed when Escape leaves the too-small
  // notice (or the terminal hangs up where hang-ups are ignored),
  // TerminalSignal on SIGTERM, SIGHUP, SIGINT or SIGQUIT, and as SIGHUP
  // when the terminal hangs up.
  uint8_t next_key(const Console& model) override;
  // The same, with the clicks and wheel steps the menus act on.
  InputEvent next_event(const Console& model) override;
  // Hands the terminal to the command for its run. Throws TerminalSignal,
  // without running it, when such a signal came before; and after it when
  // SIGTERM, SIGHUP or a hang-up came while it ran (passed on to its job).
  void run(const char* command_line) override;
  // Shows what changed in the model since the last presentation.
  void present(const Console& model);
  // Gives the terminal back, the screen cleared in its own colours; called
  // at the end, and by the destructor.
  void close();

 private:
  void send(std::string_view bytes);
  // A key byte or a click already decoded, in the order they came.
  std::optional<InputEvent> take_event();
  void show_too_small(std::string& out);
  // One wait for input of at most `timeout_ms` (-1: no limit): bytes go to
  // `keys`, or its gap runs out, or signals come (added to signals_seen_).
  // False when input has ended.
  bool wait_once(KeyDecoder& keys, int timeout_ms);
  [[noreturn]] void input_gone();
  [[noreturn]] void hung_up();
  void handle_signals(const Console& model);
  void take_terminal();
  void take_size();
  void leave_for_a_while(bool at_end = false);
  void come_back();
  void stop();
  void wait_for_any_key();

  bool open_ = false;
  bool clicks_ = false;  // click reporting asked for: clicks go to the menus
  bool utf8_;
  TerminalCapabilities tc_;
  Capabilities view_;  // tc_.screen placed where the 80x25 screen stands in the window
  Place origin_;       // the window's cell where the screen's top-left stands
  Layout layout_;      // where the screen stands in the window
  TerminalState state_;
  KeyDecoder keys_;
  TerminalModes modes_;
  SignalPipe signals_;
  SignalSet signals_seen_ = 0;  // come and not yet answered
  std::string pending_;         // goes out before the next frame: the set-up of a terminal just taken
  int shown_cursor_ = -1;       // 1 shown, 0 hidden, -1 not known
  bool too_small_ = false;
  bool message_shown_ = false;
  bool away_ = false;  // the terminal is handed over, to a command or for a stop
  bool input_closed_ = false;
  std::string enter_;          // the alternate screen, the character sets, plain insertion and margins
  std::string leave_;          // plain text, the cursor shown, the normal screen
  std::string plain_text_;     // back to plain text in the terminal's own colours
  std::string end_screen_;     // the screen cleared in those colours, the cursor at the top left
  std::string after_command_;  // what a command may have left set that the screen relies on
};

}  // namespace vsw

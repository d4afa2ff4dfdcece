// The utility on a real terminal: presents the console model with the
// screen encoder, in the terminal database's strings, and turns what the
// terminal sends into the menus' key bytes. Whatever ends the program, the
// terminal is left as it was found.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/setup.h"
#include "screen/console.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_encoder.h"

namespace vsw {

// A signal from outside that ends the program; main returns 128 + number once
// the terminal is given back.
struct TerminalSignal {
  int number;
};

class Terminal : public KeySource, public Shell {
 public:
  // Takes the terminal over; only when terminal_problem() has found none.
  Terminal();
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Presents the model, then waits for and decodes input. Throws InputClosed
  // when the terminal hangs up, TerminalSignal on SIGTERM, SIGHUP, SIGINT or SIGQUIT.
  uint8_t next_key(const Console& model) override;
  // Hands the terminal to the command for its run.
  void run(const char* command_line) override;
  // Shows what changed in the model since the last presentation.
  void present(const Console& model);
  // Gives the terminal back; called at the end, and by the destructor.
  void close();

 private:
  void send(std::string_view bytes);
  void show_too_small(std::string& out);
  void wait_for_input(const Console& model);
  [[noreturn]] void input_gone();
  void handle_signals(const Console& model);
  void take_terminal();
  void take_size();
  void leave_for_a_while();
  void come_back();
  void stop();
  void stop_signal_stops(bool at_once);
  void wait_for_any_key();

  bool set_up_ = false;  // the terminal database is loaded
  bool utf8_ = false;
  Capabilities caps_;
  TerminalState state_;
  KeyDecoder keys_{false};
  termios raw_modes_{};
  std::string pending_;    // goes out before the next frame: the set-up of a terminal just taken
  int shown_cursor_ = -1;  // 1 shown, 0 hidden, -1 not known
  unsigned shown_bells_ = 0;
  bool too_small_ = false;
  bool message_shown_ = false;
  bool away_ = false;  // the terminal is handed over, to a command or for a stop
  bool input_closed_ = false;
  // Terminal database strings, padding removed.
  std::string enter_;        // the alternate screen, the character sets, plain insertion and margins
  std::string leave_;        // plain text, the cursor shown, the normal screen
  std::string plain_text_;   // back to plain text in the terminal's own colours
  std::string hide_cursor_;  // civis
  std::string show_cursor_;  // cnorm
  std::string bell_;
};

}  // namespace vsw

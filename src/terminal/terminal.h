// The utility on a real terminal: presents the console model through curses
// and turns what the terminal sends into the menus' key bytes. Whatever ends
// the program, the terminal is left as it was found.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "driver/setup.h"
#include "screen/console.h"
#include "terminal/key_decoder.h"

// Curses stays out of this header, and its sources include it after this
// one: its key macros (KEY_ENTER among them) clash with the console's names.
struct screen;  // the curses screen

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
  enum class Colours : uint8_t { none, eight, sixteen };

  void set_up_colours();
  void draw_cell(int index, const Cell& cell);
  void show_cursor(const Console& model);
  void show_too_small();
  void wait_for_input(const Console& model);
  [[noreturn]] void input_gone();
  void handle_signals(const Console& model);
  void take_size();
  void leave_for_a_while();
  void come_back();
  void stop();
  void stop_signal_stops(bool at_once);
  void wait_for_any_key();

  ::screen* screen_ = nullptr;
  bool utf8_ = false;
  Colours colours_ = Colours::none;
  KeyDecoder keys_{false};
  std::array<Cell, SCREEN_COLUMNS * SCREEN_ROWS> shown_{};
  bool repaint_all_ = true;
  int shown_cursor_ = -1;  // curs_set value on the terminal, -1 when unknown
  unsigned shown_bells_ = 0;
  bool too_small_ = false;
  bool message_shown_ = false;
  bool away_ = false;  // curses ended for a command or a stop
  bool input_closed_ = false;
  std::string plain_text_;  // terminfo: back to plain text in the terminal's own colours
};

}  // namespace vsw

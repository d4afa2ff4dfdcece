// The utility in a Windows console: presents the console model as cells on a
// screen buffer of its own, reads key events as the menus' key bytes and
// mouse events as their clicks. The user's screen buffer, its cursor and the
// input modes come back as they were, whatever ends the program.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "driver/setup.h"
#include "screen/console.h"

namespace vsw::windows {

// The console's own reason to end (Ctrl+Break, the window closing, logging
// off); main returns 128 + number, as the POSIX build does for a signal.
struct ConsoleSignal {
  int number;
};

// Empty when the program can run here, else why it cannot.
std::string console_problem();

// Gives the console back at once as it was found, from wherever the program
// is ending: a crash, abort(), an exception nothing caught. Does nothing
// while the console is not taken.
void give_console_back_now();

// The Windows twin of the POSIX backend's Terminal: it shows the in-memory
// Console on the Windows console and reads that console's events.
class WindowsTerminal : public KeySource, public Shell {
 public:
  // Takes the console over; only when console_problem() has found none.
  // With `mouse`, clicks and the wheel go to the menus; without, the mouse
  // stays the console's (QuickEdit selection, where it was on).
  explicit WindowsTerminal(bool mouse = true);
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  // Presents the model, then waits for a key. Throws InputClosed when the
  // input is gone, ConsoleSignal for the console's control events.
  uint8_t next_key(const Console& model) override;
  // The same, with the clicks and wheel steps the menus act on.
  InputEvent next_event(const Console& model) override;
  // Runs the command through cmd.exe with the console handed back, and
  // waits until every process it started, children left behind included,
  // has ended.
  void run(const char* command_line) override;
  void present(const Console& model);
  // Gives the console back; called at the end, and by the destructor.
  void close();

 private:
  void take_console();
  void leave_console();
  void take_size();
  void show_too_small();
  void wait_for_input(const Console& model);
  void wait_for_any_key();
  void check_signal();

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE user_screen_ = INVALID_HANDLE_VALUE;  // the buffer the program was started on
  HANDLE screen_ = INVALID_HANDLE_VALUE;       // the program's own buffer
  DWORD found_input_mode_ = 0;
  DWORD input_mode_ = 0;  // the program's own
  bool mouse_ = true;
  DWORD held_buttons_ = 0;  // the mouse buttons down at the last mouse event
  bool set_up_ = false;
  bool away_ = false;
  int columns_ = 0;
  int rows_ = 0;
  bool too_small_ = false;
  bool drawn_ = false;  // shown_ holds what the buffer shows
  std::array<Cell, SCREEN_COLUMNS * SCREEN_ROWS> shown_{};
  int shown_cursor_ = -1;  // 1 shown, 0 hidden, -1 not known
  COORD shown_cursor_place_{-1, -1};
  unsigned shown_bells_ = 0;
  std::deque<InputEvent> events_;
};

}  // namespace vsw::windows

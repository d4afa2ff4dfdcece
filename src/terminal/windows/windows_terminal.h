// The utility in a Windows console: presents the console model as cells on a
// screen buffer of its own where the session's layout places it, reads key
// events as the menus' key bytes and mouse events as their clicks. The
// user's screen buffer, its cursor and the input modes come back as they
// were, whatever ends the program.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "present/layout.h"
#include "present/session.h"
#include "screen/console.h"

namespace vsw::windows {

// Empty when the program can run here, else why it cannot.
std::string console_problem();

// Gives the console back at once as it was found, from wherever the program
// is ending: a crash, abort(), an exception nothing caught. Does nothing
// while the console is not taken.
void give_console_back_now();

// The Windows backend, the POSIX terminal's twin: it shows the in-memory
// Console on a screen buffer of its own and reads the console's events.
// The console's control events (Ctrl+Break, the window closing, logging
// off) are endings with the POSIX build's signal numbers.
class WindowsTerminal : public Backend {
 public:
  // Takes the console over; only when console_problem() has found none.
  // With `mouse`, clicks and the wheel go to the menus; without, the mouse
  // stays the console's (QuickEdit selection, where it was on).
  explicit WindowsTerminal(bool mouse = true);
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  std::optional<InputEvent> take_event() override;
  bool wait(int timeout_ms) override;
  // The console sends no event for every new size: it is looked at this often.
  int wait_ms() override;
  Happenings happenings() override;
  int pending_ending() override;
  int ending_of_lost_input() override { return 0; }

  const Layout& layout() const override { return layout_; }
  // The buffer is cut to the window, so that nothing scrolls.
  void take_size() override;
  bool shows_highlight() const override { return true; }
  void show(const Console& model, const CursorPlan& cursor) override;
  void show_notice(const std::vector<NoticeLine>& notice) override;

  void hand_over() override;
  void stop() override {}  // the console has no stop
  void take_back(bool after_command) override;
  // Runs the command through cmd.exe with the console handed back, and
  // waits until every process it started, children left behind included,
  // has ended.
  CommandRun run_command(const char* command_line) override;
  void flush_keys() override;
  void show_failure(const std::string& message) override;
  // One key, in raw input of its own; the user's buffer stays shown.
  void wait_for_any_key() override;
  void end_failure() override;

  void close() override;

 private:
  void take_console();
  void leave_console();
  void read_event(const INPUT_RECORD& record);
  void write_cells(const Console& model);
  void place_cursor(const CursorPlan& cursor);

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE user_screen_ = INVALID_HANDLE_VALUE;  // the buffer the program was started on
  HANDLE screen_ = INVALID_HANDLE_VALUE;       // the program's own buffer
  DWORD found_input_mode_ = 0;
  DWORD input_mode_ = 0;  // the program's own
  bool mouse_ = true;
  DWORD held_buttons_ = 0;  // the mouse buttons down at the last mouse event
  bool set_up_ = false;
  bool away_ = false;
  Layout layout_;
  bool resized_ = false;  // the window's size differs from the layout's
  bool drawn_ = false;    // shown_ holds what the buffer shows (or the notice is up)
  std::array<Cell, SCREEN_COLUMNS * SCREEN_ROWS> shown_{};
  int shown_cursor_ = -1;  // 1 shown, 0 hidden, -1 not known
  COORD shown_cursor_place_{-1, -1};
  std::deque<InputEvent> events_;
};

}  // namespace vsw::windows

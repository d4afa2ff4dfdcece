// The main routine: start-up, the main menu loop, the category loops with
// their paged chains, SAVE and EXIT, and the one shutdown path.
#pragma once

#include <cstdint>

#include "screen/console.h"
#include "settings/settings_record.h"

namespace vsw {

// Runs one command line through the system's command processor and waits for
// it; whoever owns the screen hands it over for the while.
class Shell {
 public:
  virtual ~Shell() = default;
  virtual void run(const char* command_line) = 0;
};

inline constexpr const char* SIBLING_COMMAND = "WRTSET.EXE";

// Runs the utility on `con` until one of its ways out; `record` is the
// working record, made from DEFAULT_SETTINGS at the start. Returns the exit
// status, 0 on every path.
int run_setup(Console& con, Shell& shell, SettingsRecord& record);

void draw_main_menu(Console& con);
int16_t run_main_menu(Console& con, int16_t column, int16_t start_row);
void draw_exit_dialog(Console& con);

// What a branch of the main loop ends in.
enum class Outcome : uint8_t { main_menu, shutdown };

Outcome run_category(Console& con, SettingsRecord& record, int16_t main_row);
void run_save(Console& con, Shell& shell, const SettingsRecord& record);
Outcome run_exit(Console& con);

}  // namespace vsw

// The main routine: start-up, the main menu loop, the category loops with
// their paged chains, SAVE and EXIT, and the one shutdown path.
#pragma once

#include <cstdint>
#include <string>

#include "menus/catalog.h"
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

// What a shell says after `command_line` ended with `code` (its exit status,
// 128 + N after signal N, -1 when it could not be started), before it waits
// for a key: empty after a good run, which comes back at once.
std::string command_failure(const char* command_line, int code);

// Windows the driver leaves behind for the next painter or navigator.
inline constexpr Window WHOLE_SCREEN = {1, 1, SCREEN_COLUMNS, SCREEN_ROWS};
// The main menu's area as the main loop resumes it after a category or a SAVE.
inline constexpr Window MAIN_AREA = {5, 4, 25, 24};
// The category box, as painting it left it, for the category loop to resume in.
inline constexpr Window CATEGORY_BOX = menu_box(CATEGORY_COLUMN);
// The dialog box and its shadow, cleared in blue when the dialog closes.
inline constexpr Window DIALOG_ERASE = {19, 4, 76, 23};

// Runs the utility on `con` until one of its ways out; `record` is the
// working record, made from `start` at the start: DEFAULT_SETTINGS, or a
// record saved by an earlier run that the user goes on from. Returns the
// program's exit status: every way out (EXIT confirmed, "~" in a value menu,
// the end of input) is an ordinary ending, so it is 0.
int run_setup(Console& con, Shell& shell, SettingsRecord& record,
              const SettingsRecord& start = DEFAULT_SETTINGS);

// What a branch of the main loop ends in.
enum class Outcome : uint8_t { main_menu, shutdown };

Outcome run_category(Console& con, SettingsRecord& record, int16_t main_row);
void run_save(Console& con, Shell& shell, const SettingsRecord& record);
// The hand-off file could not be written: the sibling would pass stale or
// partial settings on, so it is not run. Tells the user why, wrapped inside
// the dialog, waits for one key and closes the dialog.
void report_save_failure(Console& con, const std::string& reason);
Outcome run_exit(Console& con);

}  // namespace vsw

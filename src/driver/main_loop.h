// Inside the driver: the branches of the main loop (a category with its
// paged chains, SAVE, EXIT) and the windows each leaves behind for the next
// painter or navigator. For the driver's own files and their tests.
#pragma once

#include <cstdint>
#include <string>

#include "driver/setup.h"
#include "menus/catalog.h"
#include "screen/console.h"
#include "settings/settings_record.h"

namespace vsw {

// The main menu's area as the main loop resumes it after a category or a SAVE.
inline constexpr Window MAIN_AREA = {5, 4, 25, 24};
// The category box, as painting it left it, for the category loop to resume in.
inline constexpr Window CATEGORY_BOX = menu_box(CATEGORY_COLUMN);
// The dialog box and its shadow, cleared in blue when the dialog closes: the
// box's columns down to the shadow's last row. The shadow's left column lies
// on the main menu's box and shadow, which are painted again after it.
inline constexpr Window DIALOG_ERASE = {DIALOG_BOX.left, DIALOG_BOX.top, DIALOG_BOX.right,
                                        DIALOG_SHADOW.bottom};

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

// SAVE hands the record to the sibling program; EXIT asks before leaving.
#include <string>

#include "driver/setup.h"
#include "screen/draw.h"

namespace vsw {
namespace {

// The dialog's texts never reach its right border (box column 57).
constexpr size_t DIALOG_TEXT_WIDTH = 53;

void close_dialog(Console& con) {
  con.set_window(19, 4, 76, 23);
  con.set_background(BLUE);
  con.clear_window();
  draw_main_menu(con);
}

// The hand-off file could not be written: the sibling would pass stale or
// partial settings on, so it is not run; the user is told why and the
// record is kept.
void report_save_failure(Console& con, const std::string& reason) {
  draw_dialog_box(con);
  con.set_foreground(BLACK);
  std::string line = std::string(HANDOFF_FILE) + " could not be written: " + reason;
  if (line.size() > DIALOG_TEXT_WIDTH) line.resize(DIALOG_TEXT_WIDTH);
  con.move_cursor(20, 2);
  con.write_formatted("%s", "SETTINGS NOT SAVED");
  con.move_cursor(4, 5);
  con.write_formatted("%s", line.c_str());
  con.move_cursor(4, 7);
  con.write_formatted("%s", "WRTSET.EXE was not run. Your settings are kept.");
  con.move_cursor(10, 18);
  con.write_formatted("%s", "Press Any Key To Return To The Main Menu!");
  // One key: an extended key is its lead byte and its scan code.
  if (con.read_key() == 0) con.read_key();
  close_dialog(con);
}

}  // namespace

void run_save(Console& con, Shell& shell, const SettingsRecord& record) {
  const std::string failure = write_record_file(HANDOFF_FILE, record);
  if (!failure.empty()) {
    report_save_failure(con, failure);
    return;  // back in the main menu box, as after a declined EXIT
  }
  shell.run(SIBLING_COMMAND);
  con.set_window(5, 4, 25, 24);
}

void draw_exit_dialog(Console& con) {
  draw_dialog_box(con);
  con.set_foreground(BLACK);
  con.move_cursor(18, 2);
  con.write_formatted("%s", "EXIT VSW SET-UP UTILITY");
  con.move_cursor(4, 5);
  con.focus_here();
  con.write_formatted("%s", "Do You Really Want To Leave The VSW Set-Up Utility?");
  con.move_cursor(11, 18);
  con.write_formatted("%s", "Press \"Enter\" To Exit, \"Esc\" To Continue!");
}

Outcome run_exit(Console& con) {
  draw_exit_dialog(con);
  for (;;) {
    const uint8_t key = con.read_key();
    if (key == KEY_ENTER) return Outcome::shutdown;
    if (key == KEY_ESCAPE) break;
  }
  close_dialog(con);
  return Outcome::main_menu;
}

}  // namespace vsw

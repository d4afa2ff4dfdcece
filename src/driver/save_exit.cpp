// SAVE hands the record to the sibling program; EXIT asks before leaving.
#include <string>

#include "driver/setup.h"
#include "menus/help.h"
#include "menus/menus.h"
#include "screen/draw.h"

namespace vsw {
namespace {

// The dialog's texts never reach its right border (box column 57).
constexpr size_t DIALOG_TEXT_WIDTH = 53;
// The failure's reason starts on this row and may take up to this many;
// the next text follows one blank row below it.
constexpr int16_t REASON_ROW = 5;
constexpr size_t REASON_LINES = 4;

void close_dialog(Console& con) {
  con.set_window(DIALOG_ERASE);
  con.set_background(BLUE);
  con.clear_window();
  paint_menu(con, MAIN_MENU);
}

}  // namespace

void report_save_failure(Console& con, const std::string& reason) {
  draw_dialog_box(con);
  con.set_foreground(BLACK);
  con.move_cursor(20, 2);
  con.write_formatted("%s", "SETTINGS NOT SAVED");
  const std::string text = std::string(HANDOFF_FILE) + " could not be written: " + reason;
  int16_t row = REASON_ROW;
  for (const std::string& line : wrap_text(text, DIALOG_TEXT_WIDTH, REASON_LINES)) {
    con.move_cursor(4, row++);
    con.write_formatted("%s", line.c_str());
  }
  con.move_cursor(4, static_cast<int16_t>(row + 1));
  con.write_formatted("%s", "WRTSET.EXE was not run. Your settings are kept.");
  con.move_cursor(10, 18);
  con.write_formatted("%s", "Press Any Key To Return To The Main Menu!");
  // One key: an extended key is its lead byte and its scan code.
  if (con.read_key() == 0) con.read_key();
  close_dialog(con);
}

namespace {

void draw_exit_dialog(Console& con) {
  draw_dialog_box(con);
  con.set_foreground(BLACK);
  con.move_cursor(18, 2);
  con.write_formatted("%s", "EXIT VSW SET-UP UTILITY");
  con.move_cursor(4, 5);
  con.write_formatted("%s", "Do You Really Want To Leave The VSW Set-Up Utility?");
  con.move_cursor(11, 18);
  con.write_formatted("%s", "Press \"Enter\" To Exit, \"Esc\" To Continue!");
}

}  // namespace

void run_save(Console& con, Shell& shell, const SettingsRecord& record) {
  const std::string failure = write_record_file(HANDOFF_FILE, record);
  if (!failure.empty()) {
    report_save_failure(con, failure);
    return;  // back in the main menu box, as after a declined EXIT
  }
  shell.run(SIBLING_COMMAND);
  con.set_window(MAIN_AREA);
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

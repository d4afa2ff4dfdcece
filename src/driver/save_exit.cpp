// SAVE hands the record to the sibling program; EXIT asks before leaving.
#include <string>
#include <string_view>
#include <variant>

#include "driver/main_loop.h"
#include "menus/help.h"
#include "menus/menus.h"
#include "screen/draw.h"

namespace vsw {
namespace {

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
  const std::string text = std::string(HANDOFF_FILE) + " could not be written: " + reason + ".";
  int16_t row = REASON_ROW;
  for (const std::string& line : wrap_text(text, DIALOG_TEXT_WIDTH, REASON_LINES)) {
    con.move_cursor(DIALOG_TEXT_COLUMN, row++);
    if (row == REASON_ROW + 1) con.focus_here();  // a screen reader reads the reason
    con.write_formatted("%s", line.c_str());
  }
  con.move_cursor(DIALOG_TEXT_COLUMN, static_cast<int16_t>(row + 1));
  con.write_formatted("%s", "WRTSET.EXE was not run. Your settings are kept.");
  con.move_cursor(10, 18);
  con.write_formatted("%s", "Press Any Key To Return To The Main Menu!");
  con.skip_key();
  close_dialog(con);
}

namespace {

// The exit dialog's prompt, and the words in it that a click answers with.
constexpr std::string_view EXIT_PROMPT = "Press \"Enter\" To Exit, \"Esc\" To Continue!";
constexpr int16_t EXIT_PROMPT_COLUMN = 11;
constexpr int16_t EXIT_PROMPT_ROW = 18;
constexpr std::string_view LEAVE_WORDS = "\"Enter\" To Exit";
constexpr std::string_view CONTINUE_WORDS = "\"Esc\" To Continue!";

void draw_exit_dialog(Console& con) {
  draw_dialog_box(con);
  con.set_foreground(BLACK);
  con.move_cursor(18, 2);
  con.write_formatted("%s", "EXIT VSW SET-UP UTILITY");
  con.move_cursor(4, 5);
  con.focus_here();
  con.write_formatted("%s", "Do You Really Want To Leave The VSW Set-Up Utility?");
  con.move_cursor(EXIT_PROMPT_COLUMN, EXIT_PROMPT_ROW);
  con.write_formatted("%s", EXIT_PROMPT.data());
}

// Whether a left click lands on `words` of the prompt, as the dialog shows it
// in its box.
bool clicked_on(const Click& click, std::string_view words) {
  const int start = DIALOG_BOX.left + EXIT_PROMPT_COLUMN - 1 + static_cast<int>(EXIT_PROMPT.find(words));
  return click.button == Click::Button::left && click.row == DIALOG_BOX.top + EXIT_PROMPT_ROW - 1 &&
         click.column >= start && click.column < start + static_cast<int>(words.size());
}

// The key a click in the exit dialog stands for, or 0 for none.
uint8_t exit_key_of(const InputEvent& event) {
  if (const uint8_t* key = std::get_if<uint8_t>(&event)) return *key;
  const Click& click = std::get<Click>(event);
  if (clicked_on(click, LEAVE_WORDS)) return KEY_ENTER;
  if (clicked_on(click, CONTINUE_WORDS)) return KEY_ESCAPE;
  return 0;
}

}  // namespace

void run_save(Console& con, Shell& shell, const SettingsRecord& record) {
  WrittenRecord written = write_record_file(HANDOFF_FILE, record);
  if (!written.ok()) {
    report_save_failure(con, written.failure());
    return;  // back in the main menu box, as after a declined EXIT
  }
  // The file is ours alone until the sibling has read it.
  shell.run(SIBLING_COMMAND);
  written.hand_back();
  con.set_window(MAIN_AREA);
}

Outcome run_exit(Console& con) {
  draw_exit_dialog(con);
  for (;;) {
    const uint8_t key = exit_key_of(con.read_event());
    if (key == KEY_ENTER) return Outcome::shutdown;
    if (key == KEY_ESCAPE) break;
  }
  close_dialog(con);
  return Outcome::main_menu;
}

}  // namespace vsw

#include "driver/setup.h"

#include "driver/settings_box.h"
#include "menus/menus.h"
#include "screen/draw.h"

namespace vsw {

std::string command_failure(const char* command_line, int code) {
  if (code == 0) return {};
  if (code == -1) return std::string(command_line) + " could not be run. Press any key to return.";
  return std::string(command_line) + " ended with status " + std::to_string(code) +
         ". Press any key to return.";
}

namespace {

constexpr const char* TITLE = "Orvane RT42-600/650 Multi-Font VSW Set-Up Utility 1.3";

void start_up(Console& con) {
  con.set_cursor_shape(CURSOR_HIDDEN);
  con.set_window(WHOLE_SCREEN);
  con.set_background(BLUE);
  con.clear_window();
  con.set_foreground(WHITE);
  draw_screen_frame(con);
  con.move_cursor(10, 2);
  con.write_formatted("%s", TITLE);

  con.set_background(LIGHT_GREY);
  con.move_cursor(6, 24);
  con.set_foreground(RED);
  con.write_formatted("  %c %c", 24, 25);
  con.set_foreground(BLACK);
  con.write_formatted("%s", " :Move Cursor/Select Settings   ");
  con.set_foreground(RED);
  con.write_formatted("%c", 27);
  con.set_foreground(BLACK);
  con.write_formatted("%s", " :Previous Menu   ");
  con.set_foreground(RED);
  con.write_formatted("%c", 26);
  con.set_foreground(BLACK);
  con.write_formatted("%s", " :Next Menu  ");

  paint_menu(con, MAIN_MENU);
}

void shut_down(Console& con) {
  con.set_window(WHOLE_SCREEN);
  con.set_foreground(WHITE);
  con.set_background(BLACK);
  con.clear_window();
  con.set_cursor_shape(CURSOR_NORMAL);
}

}  // namespace

int run_setup(Console& con, Shell& shell, SettingsRecord& record, const SettingsRecord& start) {
  record = start;
  const SettingsListing listing(show_settings_box, &record);
  last_choice = 0;
  try {
    start_up(con);
    int16_t resume = COMMAND_ROW;
    for (Outcome outcome = Outcome::main_menu; outcome == Outcome::main_menu;) {
      // The main menu returns one of its rows: a category's, SAVE's or EXIT's.
      const int16_t choice = run_menu(con, MAIN_MENU, resume);
      resume = choice;
      if (choice == SAVE_ROW) {
        run_save(con, shell, record);
      } else if (choice == EXIT_ROW) {
        outcome = run_exit(con);
      } else {
        outcome = run_category(con, record, choice);
      }
    }
  } catch (const InputClosed&) {
    // No key can come any more: leave the way every other ending does.
  }
  shut_down(con);
  return 0;
}

}  // namespace vsw

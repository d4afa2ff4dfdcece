#include "driver/setup.h"

#include <string_view>

#include "driver/main_loop.h"
#include "driver/settings_box.h"
#include "menus/menus.h"
#include "screen/draw.h"

namespace vsw {

std::string command_failure(const char* command_line, int code, bool not_found) {
  if (code == 0) return {};
  if (code == -1) return std::string(command_line) + " could not be run. Press any key to return.";
  // The line fits 80 columns with either system's status.
  if (not_found)
    return std::string(command_line) + " was not found on PATH (status " + std::to_string(code) +
           "). Press any key to return.";
  // SIGINT, or on Windows Ctrl+C or Ctrl+Break, which the backend reports as it.
  if (code == 128 + 2) return std::string(command_line) + " was interrupted. Press any key to return.";
  return std::string(command_line) + " ended with status " + std::to_string(code) +
         ". Press any key to return.";
}

namespace {

// The title stands on the screen as the utility has always shown it, its
// release with it; the build's version (VSW_VERSION, from the project, which
// --version prints) may add a patch level to that release but names the same
// one, so a new release changes both.
constexpr std::string_view TITLE = "Orvane RT42-600/650 Multi-Font VSW Set-Up Utility 1.3";
static_assert(std::string_view(VSW_VERSION).starts_with(TITLE.substr(TITLE.rfind(' ') + 1)),
              "the title names another release than the project's version");

void start_up(Console& con) {
  con.set_cursor_shape(CURSOR_HIDDEN);
  con.set_window(WHOLE_SCREEN);
  con.set_background(BLUE);
  con.clear_window();
  con.set_foreground(WHITE);
  draw_screen_frame(con);
  con.move_cursor(10, 2);
  con.write_formatted("%s", TITLE.data());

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
  const Listing listing = settings_box(record);
  try {
    start_up(con);
    int16_t resume = COMMAND_ROW;
    for (Outcome outcome = Outcome::main_menu; outcome == Outcome::main_menu;) {
      // The main menu returns one of its rows: a category's, SAVE's or EXIT's.
      const int16_t choice = run_menu(con, MAIN_MENU, resume, nullptr, item_help, &listing).result;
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

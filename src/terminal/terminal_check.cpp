// Apart from terminal.cpp, and knowing nothing of the console, because
// <term.h> defines macros named like ordinary words (lines, columns, bell,
// set_window, set_foreground).
#include "terminal/terminal_check.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vsw {

std::string terminal_problem() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0)
    return "needs a terminal: standard input and output must be a terminal";
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return "needs a terminal type: TERM is not set";
  int found = 0;
  if (setupterm(type, STDOUT_FILENO, &found) != OK) {
    if (found < 0) return "the terminal database cannot be found";
    return std::string("the terminal type '") + type + "' is not known to the terminal database";
  }
  const char* move = tigetstr("cup");
  const bool placeable =
      move != nullptr && move != reinterpret_cast<char*>(-1) && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  del_curterm(cur_term);
  if (!placeable) return std::string("the terminal type '") + type + "' cannot place the cursor";
  return "";
}

}  // namespace vsw

// vswsetup: the printer set-up utility on the terminal it was started from.
// Command-line arguments are not read.
#include <cstdio>
#include <string>

#include "driver/setup.h"
#include "screen/console.h"
#include "settings/settings_record.h"
#include "terminal/terminal.h"

int main() {
  const std::string problem = vsw::terminal_problem();
  if (!problem.empty()) {
    std::fprintf(stderr, "vswsetup: %s\n", problem.c_str());
    return 1;
  }
  vsw::Terminal terminal;
  int status = 0;
  try {
    vsw::Console con(terminal);
    vsw::SettingsRecord record{};
    status = vsw::run_setup(con, terminal, record);
    terminal.present(con);
  } catch (const vsw::TerminalSignal& signal) {
    status = 128 + signal.number;
  }
  terminal.close();
  return status;
}

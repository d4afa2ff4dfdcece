// vswsetup: the printer set-up utility on the terminal it was started from.
// Command-line arguments are not read.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "driver/setup.h"
#include "screen/console.h"
#include "settings/settings_record.h"
#include "terminal/terminal.h"
#include "terminal/terminal_check.h"

int main() {
  std::string problem = vsw::terminal_problem();
  std::optional<vsw::Terminal> terminal;
  if (problem.empty()) {
    try {
      terminal.emplace();
    } catch (const std::exception& e) {
      problem = e.what();
    }
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "vswsetup: %s\n", problem.c_str());
    return 1;
  }
  int status = 0;
  try {
    vsw::Console con(*terminal);
    vsw::SettingsRecord record{};
    status = vsw::run_setup(con, *terminal, record);
    terminal->present(con);
  } catch (const vsw::TerminalSignal& signal) {
    status = 128 + signal.number;
  }
  terminal->close();
  return status;
}

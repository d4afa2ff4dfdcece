// vswsetup: the printer set-up utility on the terminal it was started from.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "driver/setup.h"
#include "screen/console.h"
#include "settings/settings_record.h"
#include "terminal/command_line.h"
#include "terminal/terminal.h"
#include "terminal/terminal_check.h"

int main(int argc, char** argv) {
  const vsw::Command command = vsw::read_command_line(argc, argv);
  if (!command.run) return command.status;
  std::string problem = vsw::terminal_problem();
  // On the heap: its tables are large for a stack.
  std::unique_ptr<vsw::Terminal> terminal;
  if (problem.empty()) {
    try {
      const bool mouse = command.mouse && (command.mouse_asked ||
                                           vsw::clicks_by_default(std::getenv("STY"), std::getenv("TERM"),
                                                                  std::getenv("TMUX")));
      terminal = std::make_unique<vsw::Terminal>(mouse);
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
    status = vsw::run_setup(con, *terminal, record, command.start);
    terminal->present(con);
  } catch (const vsw::TerminalSignal& signal) {
    status = 128 + signal.number;
  }
  terminal->close();
  return status;
}

// An exception that nothing catches ends the program as a crash does (the
// terminal is given back by the abort signal's handler). The C++ runtime's
// own handler would name the exception through its demangler, 40 KB of code
// that a static build would otherwise carry and page in.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  static constexpr char MESSAGE[] = "vswsetup: ended by an unexpected error\n";
  [[maybe_unused]] const auto written = std::fwrite(MESSAGE, 1, sizeof MESSAGE - 1, stderr);
  std::abort();
}
}  // namespace __gnu_cxx

// The POSIX system for the one main(): the terminal as the backend.
#include "present/system.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "terminal/terminal.h"
#include "terminal/terminal_check.h"

namespace vsw {

SystemRun::SystemRun() = default;
SystemRun::~SystemRun() = default;

std::unique_ptr<Backend> open_backend(const Command& command, std::string& problem) {
  problem = terminal_problem();
  if (!problem.empty()) return nullptr;
  try {
    const bool mouse =
        command.mouse && (command.mouse_asked ||
                          clicks_by_default(std::getenv("STY"), std::getenv("TERM"), std::getenv("TMUX")));
    // On the heap: its tables are large for a stack.
    return std::make_unique<Terminal>(mouse);
  } catch (const std::exception& e) {
    problem = e.what();
    return nullptr;
  }
}

}  // namespace vsw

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

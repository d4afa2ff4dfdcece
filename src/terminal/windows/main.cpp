// vswsetup for the Windows console.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "driver/setup.h"
#include "screen/console.h"
#include "settings/settings_record.h"
#include "terminal/command_line.h"
#include "terminal/windows/windows_terminal.h"

namespace {

// cmd.exe looks for WRTSET.EXE in the current folder, then on PATH: the
// program's own folder goes last on PATH, so the sibling beside it is found
// wherever the program was started from.
void put_own_folder_on_path() {
  std::wstring own(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
  if (length == 0 || length >= own.size()) return;
  own.resize(length);
  const auto slash = own.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return;
  own.resize(slash);
  std::wstring path(32767, L'\0');
  const DWORD path_length = GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size()));
  path.resize(path_length < path.size() ? path_length : 0);
  SetEnvironmentVariableW(L"PATH", (path.empty() ? own : path + L";" + own).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Clicks are not read from the console: --no-mouse changes nothing here.
  const vsw::Command command = vsw::read_command_line(argc, argv);
  if (!command.run) return command.status;
  std::string problem = vsw::windows::console_problem();
  std::optional<vsw::windows::WindowsTerminal> terminal;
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
  put_own_folder_on_path();
  int status = 0;
  try {
    vsw::Console con(*terminal);
    vsw::SettingsRecord record{};
    status = vsw::run_setup(con, *terminal, record, command.start);
    terminal->present(con);
  } catch (const vsw::windows::ConsoleSignal& signal) {
    status = 128 + signal.number;
  }
  terminal->close();
  return status;
}

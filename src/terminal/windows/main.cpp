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
#include "terminal/windows/utf8_output.h"
#include "terminal/windows/windows_terminal.h"

namespace {

// The sibling is looked for on PATH, where the program's own folder goes
// last, so that the one beside it is found wherever the program was started
// from. cmd.exe would look in the current folder first, where TEMP.FIL is
// written and anyone who can write there could leave a WRTSET.EXE: the
// variable Windows documents for it turns that off.
void find_sibling_on_path_only() {
  SetEnvironmentVariableW(L"NoDefaultCurrentDirectoryInExePath", L"1");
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
  const vsw::windows::Utf8Output utf8;
  const vsw::Command command = vsw::read_command_line(argc, argv);
  if (!command.run) return command.status;
  std::string problem = vsw::windows::console_problem();
  std::optional<vsw::windows::WindowsTerminal> console;
  if (problem.empty()) {
    try {
      console.emplace(command.mouse);
    } catch (const std::exception& e) {
      problem = e.what();
    }
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "vswsetup: %s\n", problem.c_str());
    return 1;
  }
  find_sibling_on_path_only();
  int status = 0;
  try {
    vsw::Console con(*console);
    vsw::SettingsRecord record{};
    status = vsw::run_setup(con, *console, record, command.start);
    console->present(con);
  } catch (const vsw::windows::ConsoleSignal& signal) {
    status = 128 + signal.number;
  }
  console->close();
  return status;
}

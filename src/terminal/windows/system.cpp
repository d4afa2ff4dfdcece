// The Windows system for the one main(): the console as the backend, the
// output in UTF-8 for the whole run.
#include "present/system.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "terminal/windows/utf8_output.h"
#include "terminal/windows/windows_terminal.h"

namespace vsw {
namespace {

std::optional<windows::Utf8Output>& utf8_output() {
  static std::optional<windows::Utf8Output> output;
  return output;
}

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

SystemRun::SystemRun() { utf8_output().emplace(); }
SystemRun::~SystemRun() { utf8_output().reset(); }

std::unique_ptr<Backend> open_backend(const Command& command, std::string& problem) {
  problem = windows::console_problem();
  if (!problem.empty()) return nullptr;
  std::unique_ptr<Backend> backend;
  try {
    backend = std::make_unique<windows::WindowsTerminal>(command.mouse);
  } catch (const std::exception& e) {
    problem = e.what();
    return nullptr;
  }
  find_sibling_on_path_only();
  return backend;
}

}  // namespace vsw

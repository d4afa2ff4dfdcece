// A Windows program the end-to-end tests under wine start in the console
// of the program they test:
//   wine_helper ending abort|throw   takes the console as vswsetup does, then
//                                    starts itself to end the way named, and
//                                    says whether the console came back
//   wine_helper feed PROGRAM ARGS    starts PROGRAM in this console, and puts
//                                    the mouse events each file "mouse" in
//                                    the current folder names ("x y buttons
//                                    flags" a line) into the console's
//                                    input; for each file "cursor-asked" writes
//                                    the shown buffer's cursor ("column row
//                                    visible", 0-based) to the file "cursor";
//                                    ends with PROGRAM's status, and says
//                                    whether the input modes came back
//   WRTSET.EXE (a copy)              a sibling: VSW_HELPER_SIBLING says which
//     leave-child                    starts a child that lives on until the
//                                    file "release" is in the current folder
//     planted                        one that must not run
//     interrupted                    one that ends as Ctrl+C ends a process
//     ends-9009                      one that ends with the status cmd.exe
//                                    gives a command it cannot find
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "terminal/windows/console_keys.h"
#include "terminal/windows/windows_terminal.h"

namespace {

std::wstring own_path() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// Starts this program again with `arguments`; waits for its end when asked.
DWORD start_self(const std::wstring& arguments, bool wait) {
  std::wstring line = L"\"" + own_path() + L"\" " + arguments;
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process) ==
      0)
    return 255;
  DWORD code = 0;
  if (wait) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// The screen buffer the console shows: CONOUT$ is always the active one.
HANDLE shown_buffer() {
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

int ending(const std::string& how) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD before = 0;
  GetConsoleMode(input, &before);
  start_self(L"end " + std::wstring(how.begin(), how.end()), true);
  DWORD after = 0;
  GetConsoleMode(input, &after);
  const DWORD want = vsw::windows::found_input_mode_again(before);
  // The user's buffer is active again when writing to it through CONOUT$ reaches it.
  const HANDLE active = shown_buffer();
  CONSOLE_SCREEN_BUFFER_INFO mine{};
  CONSOLE_SCREEN_BUFFER_INFO shown{};
  GetConsoleScreenBufferInfo(output, &mine);
  GetConsoleScreenBufferInfo(active, &shown);
  const bool same_buffer = mine.dwSize.X == shown.dwSize.X && mine.dwSize.Y == shown.dwSize.Y &&
                           mine.dwCursorPosition.X == shown.dwCursorPosition.X &&
                           mine.dwCursorPosition.Y == shown.dwCursorPosition.Y;
  std::printf("after %s: input modes %s, %s\n", how.c_str(), after == want ? "given back" : "left changed",
              same_buffer ? "the user's buffer shown" : "another buffer shown");
  return 0;
}

[[noreturn]] void end(const std::string& how) {
  static vsw::windows::WindowsTerminal console;
  if (how == "abort") std::abort();
  throw std::runtime_error("nothing catches this");
}

// The mouse events of the file, as a mouse would have sent them.
void feed_mouse_events() {
  FILE* file = _wfopen(L"mouse", L"r");
  if (file == nullptr) return;
  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  int x = 0;
  int y = 0;
  unsigned long buttons = 0;
  unsigned long flags = 0;
  while (std::fscanf(file, "%d %d %lx %lx", &x, &y, &buttons, &flags) == 4) {
    INPUT_RECORD record{};
    record.EventType = MOUSE_EVENT;
    record.Event.MouseEvent.dwMousePosition = {static_cast<SHORT>(x), static_cast<SHORT>(y)};
    record.Event.MouseEvent.dwButtonState = buttons;
    record.Event.MouseEvent.dwEventFlags = flags;
    DWORD written = 0;
    WriteConsoleInputW(input, &record, 1, &written);
  }
  std::fclose(file);
  CloseHandle(input);
  DeleteFileW(L"mouse");
}

// Where the cursor of the buffer the console shows stands: wine's terminal
// output moves the terminal's cursor only while the console's is visible.
void report_cursor() {
  if (GetFileAttributesW(L"cursor-asked") == INVALID_FILE_ATTRIBUTES) return;
  const HANDLE shown = shown_buffer();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleScreenBufferInfo(shown, &info);
  GetConsoleCursorInfo(shown, &cursor);
  CloseHandle(shown);
  FILE* file = _wfopen(L"cursor.new", L"wb");
  if (file == nullptr) return;
  std::fprintf(file, "%d %d %d\n", info.dwCursorPosition.X, info.dwCursorPosition.Y, cursor.bVisible ? 1 : 0);
  std::fclose(file);
  DeleteFileW(L"cursor-asked");
  MoveFileExW(L"cursor.new", L"cursor", MOVEFILE_REPLACE_EXISTING);
}

int feed(int argc, wchar_t** argv) {
  std::wstring line;
  for (int i = 2; i < argc; ++i) line += (i > 2 ? L" \"" : L"\"") + std::wstring(argv[i]) + L"\"";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process) ==
      0)
    return 255;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD before = 0;
  GetConsoleMode(input, &before);
  while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT) {
    feed_mouse_events();
    report_cursor();
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  DWORD after = 0;
  GetConsoleMode(input, &after);
  std::printf("ended with %lu: input modes %s\n", code,
              after == vsw::windows::found_input_mode_again(before) ? "given back" : "left changed");
  std::fflush(stdout);
  return static_cast<int>(code);
}

bool released() { return GetFileAttributesW(L"release") != INVALID_FILE_ATTRIBUTES; }

int sibling(const std::string& kind) {
  if (kind == "leave-child") {
    start_self(L"child", false);
    std::printf("helper sibling: parent done\n");
    return 0;
  }
  // As Windows ends a process that Ctrl+C or Ctrl+Break reached.
  if (kind == "interrupted") ExitProcess(0xC000013A);
  if (kind == "ends-9009") return 9009;
  std::printf("helper sibling: %s ran\n", kind.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "feed" && argc > 2) {
    int wide_count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &wide_count);
    return feed(wide_count, wide);
  }
  if (what == "ending" && argc > 2) return ending(argv[2]);
  if (what == "end" && argc > 2) end(argv[2]);
  if (what == "child") {
    // Lives on past its parent, for at most a minute.
    for (int i = 0; i < 3000 && !released(); ++i) Sleep(20);
    std::printf("helper sibling: child done\n");
    return 0;
  }
  const char* kind = std::getenv("VSW_HELPER_SIBLING");
  return sibling(kind != nullptr ? kind : "planted");
}

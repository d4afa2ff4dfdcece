#include "terminal/windows/windows_terminal.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "screen/cp437.h"
#include "terminal/clicks.h"
#include "terminal/windows/console_keys.h"
#include "terminal/windows/utf8_output.h"

namespace vsw::windows {
namespace {

// Signal numbers of the POSIX build for the console's control events, so
// that both builds end with the same status.
constexpr int SIGNAL_HANG_UP = 1;     // the console window closes
constexpr int SIGNAL_INTERRUPT = 2;   // Ctrl+Break
constexpr int SIGNAL_TERMINATE = 15;  // log-off, shut-down

// How often the window's size is looked at where the console sends no event for it.
constexpr DWORD SIZE_CHECK_MS = 500;

// The exit status of a process that Ctrl+C or Ctrl+Break ended.
constexpr DWORD STATUS_CONTROL_C_EXIT_CODE = 0xC000013A;

// What the control handler and the crash handlers need; they run on threads
// of their own, and only while the console is taken.
HANDLE found_input = INVALID_HANDLE_VALUE;
HANDLE found_screen = INVALID_HANDLE_VALUE;
DWORD found_input_mode = 0;
std::atomic<bool> console_taken{false};
HANDLE signal_event = nullptr;  // set by the control handler
HANDLE closed_event = nullptr;  // set once the console is given back
std::atomic<int> signal_number{0};
std::terminate_handler found_terminate = nullptr;

BOOL WINAPI on_control(DWORD type) {
  int number = 0;
  switch (type) {
    case CTRL_C_EVENT:
      return TRUE;  // a key in raw input; where it arrives as an event (wine) it still ends nothing
    case CTRL_BREAK_EVENT:
      number = SIGNAL_INTERRUPT;
      break;
    case CTRL_CLOSE_EVENT:
      number = SIGNAL_HANG_UP;
      break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      number = SIGNAL_TERMINATE;
      break;
    default:
      return FALSE;
  }
  signal_number.store(number);
  SetEvent(signal_event);
  // After these the system ends the process once the handler returns: the
  // main thread gives the console back first, or, busy with a command that
  // does not end, this thread does.
  if (type != CTRL_BREAK_EVENT && WaitForSingleObject(closed_event, 4000) != WAIT_OBJECT_0)
    give_console_back_now();
  return TRUE;
}

// A crash leaves the console usable, then goes on as it would have.
LONG WINAPI on_crash(EXCEPTION_POINTERS* /*unused*/) {
  give_console_back_now();
  return EXCEPTION_CONTINUE_SEARCH;
}

// abort(), from the program or the C++ runtime, raises SIGABRT; the default
// action, which ends the process, follows the handler's return.
void on_abort(int /*unused*/) { give_console_back_now(); }

// An exception nothing caught: the console back, then the runtime's end.
[[noreturn]] void on_terminate() {
  give_console_back_now();
  if (found_terminate != nullptr) found_terminate();
  std::abort();
}

// cmd.exe from the system's own folder unless ComSpec names another.
std::wstring command_processor() {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"ComSpec", path.data(), static_cast<DWORD>(path.size()));
  if (length > 0 && length < path.size()) return path.substr(0, length);
  return L"cmd.exe";
}

std::wstring wide(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring out(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), length);
  out.resize(static_cast<size_t>(length - 1));
  return out;
}

// The command line with its program's name, when it is a bare name, as the
// full path of the first one PATH holds: the current folder, where TEMP.FIL
// is written and others may write, is not looked in, even by a command
// processor that does not know NoDefaultCurrentDirectoryInExePath (wine's).
// `missing` is set where the bare name is on no folder of PATH.
std::wstring found_on_path(const std::wstring& line, bool& missing) {
  missing = false;
  const size_t end = line.find(L' ');
  const std::wstring name = line.substr(0, end);
  if (name.empty() || name.find_first_of(L"\\/:\"") != std::wstring::npos) return line;
  std::wstring path(32767, L'\0');
  const DWORD path_length = GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size()));
  missing = path_length == 0;
  if (path_length == 0 || path_length >= path.size()) return line;
  path.resize(path_length);
  std::wstring full(MAX_PATH, L'\0');
  const DWORD length =
      SearchPathW(path.c_str(), name.c_str(), L".exe", static_cast<DWORD>(full.size()), full.data(), nullptr);
  missing = length == 0;
  if (length == 0 || length >= full.size()) return line;
  full.resize(length);
  return L"\"" + full + L"\"" + (end == std::wstring::npos ? L"" : line.substr(end));
}

// cmd.exe's status for a name it cannot find.
constexpr int CMD_NOT_FOUND = 9009;

// Runs the command line through the command processor in a job of its own
// and waits until no process of the job is left: a child the command
// started and left running would write over the menus and take their keys.
// Returns the exit status of the command processor, 128 + 2 where Ctrl+C or
// Ctrl+Break ended it, as the POSIX build reports SIGINT, and -1 where it
// could not be started, or CMD_NOT_FOUND without running anything where
// `missing` (as found_on_path() sets it) says PATH does not hold it.
int run_as_job(const char* command_line, bool& missing) {
  const std::wstring found = found_on_path(wide(command_line), missing);
  // On no folder of PATH, the command processor would look in the current
  // folder after all: the command is not run, and reads as not found.
  if (missing) return CMD_NOT_FOUND;
  std::wstring line = L"\"" + command_processor() + L"\" /d /c \"" + found + L"\"";
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (job != nullptr && port != nullptr) {
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT link{};
    link.CompletionKey = job;
    link.CompletionPort = port;
    SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &link, sizeof link);
  }
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  // Suspended until it is in the job, so that nothing it starts escapes it.
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &start,
                     &process) == 0) {
    if (port != nullptr) CloseHandle(port);
    if (job != nullptr) CloseHandle(job);
    return -1;
  }
  const bool in_job = job != nullptr && AssignProcessToJobObject(job, process.hProcess) != 0;
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  // The job's last process gone is a message on the port; the count is
  // looked at as well, where the message was sent before this wait began.
  while (in_job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr) ==
            0 ||
        info.ActiveProcesses == 0)
      break;
    DWORD message = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* detail = nullptr;
    if (port != nullptr)
      GetQueuedCompletionStatus(port, &message, &key, &detail, 100);
    else
      Sleep(100);
  }
  if (port != nullptr) CloseHandle(port);
  if (job != nullptr) CloseHandle(job);
  if (code == STATUS_CONTROL_C_EXIT_CODE) return 128 + SIGNAL_INTERRUPT;
  return static_cast<int>(code);
}

// The size of the buffer's window, columns then rows.
COORD window_size(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen, &info) == 0) return {0, 0};
  return {static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
          static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

void write_text(HANDLE screen, const std::string& text) {
  DWORD written = 0;
  WriteConsoleA(screen, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

KeyEvent key_event_of(const KEY_EVENT_RECORD& key) {
  return {key.bKeyDown != 0, key.wVirtualKeyCode, static_cast<char16_t>(key.uChar.UnicodeChar),
          key.dwControlKeyState};
}

WCHAR glyph(uint8_t ch) {
  const char32_t u = cp437_to_unicode(ch);
  return u == 0 || u > 0xFFFF ? L' ' : static_cast<WCHAR>(u);
}

}  // namespace

void give_console_back_now() {
  give_output_code_page_back();
  if (!console_taken.exchange(false)) return;
  SetConsoleActiveScreenBuffer(found_screen);
  SetConsoleMode(found_input, found_input_mode);
}

std::string console_problem() {
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) == 0 ||
      GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) == 0)
    return "needs a console: standard input and output must be a console window";
  return "";
}

WindowsTerminal::WindowsTerminal(bool mouse) {
  std::fflush(stdout);
  std::fflush(stderr);
  input_ = GetStdHandle(STD_INPUT_HANDLE);
  user_screen_ = GetStdHandle(STD_OUTPUT_HANDLE);
  if (GetConsoleMode(input_, &found_input_mode_) == 0)
    throw std::runtime_error("the console input cannot be read");
  screen_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen_ == INVALID_HANDLE_VALUE) throw std::runtime_error("no screen buffer can be made");
  mouse_ = mouse;
  input_mode_ = program_input_mode(found_input_mode_, mouse);
  found_input = input_;
  found_screen = user_screen_;
  found_input_mode = found_input_mode_again(found_input_mode_);
  signal_number.store(0);
  signal_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  closed_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_control, TRUE);
  SetUnhandledExceptionFilter(on_crash);
  std::signal(SIGABRT, on_abort);
  found_terminate = std::set_terminate(on_terminate);
  set_up_ = true;
  take_console();
}

WindowsTerminal::~WindowsTerminal() { close(); }

void WindowsTerminal::close() {
  if (!set_up_) return;
  if (!away_) leave_console();
  CloseHandle(screen_);
  screen_ = INVALID_HANDLE_VALUE;
  SetUnhandledExceptionFilter(nullptr);
  std::signal(SIGABRT, SIG_DFL);
  std::set_terminate(found_terminate);
  SetEvent(closed_event);
  SetConsoleCtrlHandler(on_control, FALSE);
  set_up_ = false;
}

// The program's buffer shown and raw input, at the start and after a command.
void WindowsTerminal::take_console() {
  SetConsoleMode(input_, input_mode_);
  SetConsoleActiveScreenBuffer(screen_);
  held_buttons_ = 0;
  console_taken.store(true);
  away_ = false;
  take_size();
}

void WindowsTerminal::leave_console() {
  console_taken.store(false);
  SetConsoleActiveScreenBuffer(user_screen_);
  SetConsoleMode(input_, found_input_mode);
  away_ = true;
}

void WindowsTerminal::take_size() {
  const COORD size = window_size(screen_);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen_, &info) != 0 && size.X > 0 && size.Y > 0 &&
      (info.dwSize.X != size.X || info.dwSize.Y != size.Y)) {
    const SMALL_RECT at_top{0, 0, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(size.Y - 1)};
    SetConsoleWindowInfo(screen_, TRUE, &at_top);
    SetConsoleScreenBufferSize(screen_, size);
  }
  if (GetConsoleScreenBufferInfo(screen_, &info) != 0) {
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen_, L' ', cells, {0, 0}, &done);
    FillConsoleOutputAttribute(screen_, 0x07, cells, {0, 0}, &done);
  }
  layout_ = layout_of(size.Y, size.X);
  resized_ = false;
  drawn_ = false;
  shown_cursor_ = -1;
  shown_cursor_place_ = {-1, -1};
}

void WindowsTerminal::show(const Console& model, const CursorPlan& cursor) {
  if (!cursor.visible && shown_cursor_ != 0) {
    const CONSOLE_CURSOR_INFO hidden{25, FALSE};
    SetConsoleCursorInfo(screen_, &hidden);
    shown_cursor_ = 0;
  }
  write_cells(model);
  place_cursor(cursor);
}

// The smallest rectangle around what changed goes out in one call, on the
// rows the window shows, where the layout places the screen.
void WindowsTerminal::write_cells(const Console& model) {
  const auto& cells = model.cells();
  int top = SCREEN_ROWS;
  int bottom = -1;
  int left = SCREEN_COLUMNS;
  int right = -1;
  for (int row = 0; row < layout_.shown_rows; ++row) {
    for (int col = 0; col < SCREEN_COLUMNS; ++col) {
      const size_t i = static_cast<size_t>(row * SCREEN_COLUMNS + col);
      if (drawn_ && cells[i] == shown_[i]) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, col);
      right = std::max(right, col);
    }
  }
  shown_ = cells;
  drawn_ = true;
  if (bottom < 0) return;
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  std::vector<CHAR_INFO> out(static_cast<size_t>(width * height));
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      const Cell& cell = cells[static_cast<size_t>(row * SCREEN_COLUMNS + col)];
      CHAR_INFO& info = out[static_cast<size_t>((row - top) * width + (col - left))];
      info.Char.UnicodeChar = glyph(cell.ch);
      // The PC attribute byte is the console's own; its top bit is a bright
      // background here, which the POSIX build does not show either.
      WORD attr = cell.attr & 0x7F;
      // A blank's foreground never shows: black, it spares a terminal
      // behind the console (wine's) the change to light grey, which wine
      // makes with a reset that loses the background.
      if (cell.ch == 0x20 || cell.ch == 0 || cell.ch == 0xFF) attr &= 0x70;
      info.Attributes = attr;
    }
  }
  const Place at = layout_.origin;
  SMALL_RECT region{static_cast<SHORT>(at.column + left), static_cast<SHORT>(at.row + top),
                    static_cast<SHORT>(at.column + right), static_cast<SHORT>(at.row + bottom)};
  WriteConsoleOutputW(screen_, out.data(), {static_cast<SHORT>(width), static_cast<SHORT>(height)}, {0, 0},
                      &region);
}

// Shown or hidden, the cursor stands where the plan says: a hidden one on
// the focus, for a screen reader to follow.
void WindowsTerminal::place_cursor(const CursorPlan& cursor) {
  if (cursor.place) {
    const COORD place{static_cast<SHORT>(layout_.origin.column + cursor.place->column),
                      static_cast<SHORT>(layout_.origin.row + cursor.place->row)};
    if (place.X != shown_cursor_place_.X || place.Y != shown_cursor_place_.Y) {
      SetConsoleCursorPosition(screen_, place);
      shown_cursor_place_ = place;
    }
  }
  if (cursor.visible && shown_cursor_ != 1) {
    const CONSOLE_CURSOR_INFO shown{25, TRUE};
    SetConsoleCursorInfo(screen_, &shown);
    shown_cursor_ = 1;
  }
}

void WindowsTerminal::show_notice(const std::vector<NoticeLine>& notice) {
  if (drawn_) return;
  const CONSOLE_CURSOR_INFO hidden{25, FALSE};
  SetConsoleCursorInfo(screen_, &hidden);
  shown_cursor_ = 0;
  for (const NoticeLine& line : notice) {
    DWORD written = 0;
    WriteConsoleOutputCharacterA(screen_, line.text.data(), static_cast<DWORD>(line.text.size()),
                                 {static_cast<SHORT>(line.place.column), static_cast<SHORT>(line.place.row)},
                                 &written);
  }
  drawn_ = true;  // the notice is up; the model is drawn anew once the window is large enough
  shown_cursor_place_ = {-1, -1};
}

std::optional<InputEvent> WindowsTerminal::take_event() {
  if (events_.empty()) return std::nullopt;
  const InputEvent event = events_.front();
  events_.pop_front();
  return event;
}

int WindowsTerminal::wait_ms() { return static_cast<int>(SIZE_CHECK_MS); }

bool WindowsTerminal::wait(int timeout_ms) {
  const HANDLE handles[2] = {signal_event, input_};
  const DWORD ready =
      WaitForMultipleObjects(2, handles, FALSE, timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms));
  if (ready == WAIT_FAILED) return false;
  if (ready == WAIT_OBJECT_0 + 1) {
    INPUT_RECORD records[64];
    DWORD n = 0;
    if (ReadConsoleInputW(input_, records, 64, &n) == 0) return false;
    for (DWORD i = 0; i < n; ++i) read_event(records[i]);
  }
  // Size events and the time-out alike: the window may have changed.
  const COORD size = window_size(screen_);
  if (size.X != layout_.columns || size.Y != layout_.rows) resized_ = true;
  return true;
}

void WindowsTerminal::read_event(const INPUT_RECORD& record) {
  // Without the mouse asked for, a mouse event put in all the same is nothing.
  if (record.EventType == MOUSE_EVENT && mouse_) {
    const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
    const auto event = mouse_event(
        {mouse.dwMousePosition.X, mouse.dwMousePosition.Y, mouse.dwButtonState, mouse.dwEventFlags},
        held_buttons_);
    if ((mouse.dwEventFlags & (MOUSE_WHEELED | MOUSE_HWHEELED)) == 0) held_buttons_ = mouse.dwButtonState;
    if (event)
      if (const auto click = click_of(*event, layout_.origin.row, layout_.origin.column))
        events_.emplace_back(*click);
    return;
  }
  if (record.EventType != KEY_EVENT) return;
  const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  const std::string bytes = key_bytes(key_event_of(key));
  for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat)
    for (const char b : bytes) events_.emplace_back(static_cast<uint8_t>(b));
}

Happenings WindowsTerminal::happenings() {
  Happenings happened;
  happened.ending = signal_number.load();
  happened.resized = std::exchange(resized_, false);
  return happened;
}

int WindowsTerminal::pending_ending() { return signal_number.load(); }

void WindowsTerminal::hand_over() { leave_console(); }

void WindowsTerminal::take_back(bool after_command) {
  if (after_command) events_.clear();
  take_console();
}

CommandRun WindowsTerminal::run_command(const char* command_line) {
  // cmd.exe runs it, as the POSIX build's shell does. 9009 is a command's
  // own status where PATH holds it; not found, it is never run.
  bool missing = false;
  CommandRun ran;
  ran.status = run_as_job(command_line, missing);
  ran.not_found = missing && ran.status == CMD_NOT_FOUND;
  return ran;
}

void WindowsTerminal::flush_keys() { FlushConsoleInputBuffer(input_); }

void WindowsTerminal::show_failure(const std::string& message) {
  // The message starts a line of its own even when the command's output did not end its last line.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(user_screen_, &info) != 0 && info.dwCursorPosition.X != 0)
    write_text(user_screen_, "\r\n");
  write_text(user_screen_, message);
}

void WindowsTerminal::end_failure() { write_text(user_screen_, "\r\n"); }

void WindowsTerminal::wait_for_any_key() {
  SetConsoleMode(input_, program_input_mode(found_input_mode_, false));
  for (bool done = false; !done;) {
    const HANDLE handles[2] = {signal_event, input_};
    const DWORD ready = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (ready == WAIT_OBJECT_0 || ready == WAIT_FAILED) break;
    INPUT_RECORD records[16];
    DWORD n = 0;
    if (ReadConsoleInputW(input_, records, 16, &n) == 0) break;
    for (DWORD i = 0; i < n; ++i)
      if (records[i].EventType == KEY_EVENT && !key_bytes(key_event_of(records[i].Event.KeyEvent)).empty())
        done = true;
  }
  SetConsoleMode(input_, found_input_mode);
}

}  // namespace vsw::windows

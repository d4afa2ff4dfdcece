#include "terminal/windows/windows_terminal.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "terminal/windows/console_keys.h"

namespace vsw::windows {
namespace {

// Signal numbers of the POSIX build for the console's control events, so
// that both builds end with the same status.
constexpr int SIGNAL_HANG_UP = 1;     // the console window closes
constexpr int SIGNAL_INTERRUPT = 2;   // Ctrl+Break
constexpr int SIGNAL_TERMINATE = 15;  // log-off, shut-down

// Raw input: no line editing, no echo, Ctrl+C a key; size changes as events.
constexpr DWORD RAW_INPUT_MODE = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;

// How often the window's size is looked at where the console sends no event for it.
constexpr DWORD SIZE_CHECK_MS = 500;

// What the control handler and the crash filter need; they run on threads
// of their own, and only while the console is taken.
HANDLE found_input = INVALID_HANDLE_VALUE;
HANDLE found_screen = INVALID_HANDLE_VALUE;
DWORD found_input_mode = 0;
HANDLE signal_event = nullptr;  // set by the control handler
HANDLE closed_event = nullptr;  // set once the console is given back
std::atomic<int> signal_number{0};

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
  // main thread gives the console back first.
  if (type != CTRL_BREAK_EVENT) WaitForSingleObject(closed_event, 4000);
  return TRUE;
}

// A crash leaves the console usable, then goes on as it would have.
LONG WINAPI on_crash(EXCEPTION_POINTERS* /*unused*/) {
  SetConsoleActiveScreenBuffer(found_screen);
  SetConsoleMode(found_input, found_input_mode);
  return EXCEPTION_CONTINUE_SEARCH;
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

WCHAR glyph(uint8_t ch) {
  const char32_t u = cp437_to_unicode(ch);
  return u == 0 || u > 0xFFFF ? L' ' : static_cast<WCHAR>(u);
}

}  // namespace

std::string console_problem() {
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) == 0 ||
      GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) == 0)
    return "needs a console: standard input and output must be a console window";
  return "";
}

WindowsTerminal::WindowsTerminal() {
  input_ = GetStdHandle(STD_INPUT_HANDLE);
  user_screen_ = GetStdHandle(STD_OUTPUT_HANDLE);
  if (GetConsoleMode(input_, &found_input_mode_) == 0)
    throw std::runtime_error("the console input cannot be read");
  screen_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen_ == INVALID_HANDLE_VALUE) throw std::runtime_error("no screen buffer can be made");
  found_input = input_;
  found_screen = user_screen_;
  found_input_mode = found_input_mode_;
  signal_number.store(0);
  signal_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  closed_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_control, TRUE);
  SetUnhandledExceptionFilter(on_crash);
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
  SetEvent(closed_event);
  SetConsoleCtrlHandler(on_control, FALSE);
  set_up_ = false;
}

// The program's buffer shown and raw input, at the start and after a command.
void WindowsTerminal::take_console() {
  SetConsoleMode(input_, RAW_INPUT_MODE);
  SetConsoleActiveScreenBuffer(screen_);
  away_ = false;
  take_size();
}

void WindowsTerminal::leave_console() {
  SetConsoleActiveScreenBuffer(user_screen_);
  SetConsoleMode(input_, found_input_mode_);
  away_ = true;
}

// The window's size as it is now; the buffer is cut to it, so that nothing
// scrolls, and the next presentation draws everything.
void WindowsTerminal::take_size() {
  const COORD size = window_size(screen_);
  columns_ = size.X;
  rows_ = size.Y;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen_, &info) != 0 && columns_ > 0 && rows_ > 0 &&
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
  too_small_ = rows_ < SCREEN_ROWS || columns_ < SCREEN_COLUMNS;
  drawn_ = false;
  shown_cursor_ = -1;
  shown_cursor_place_ = {-1, -1};
}

void WindowsTerminal::present(const Console& model) {
  if (model.bells() != shown_bells_) {
    if (model.bells() > shown_bells_) write_text(screen_, "\a");
    shown_bells_ = model.bells();
  }
  if (too_small_) {
    show_too_small();
    return;
  }
  const bool visible = model.cursor_shape() != CURSOR_HIDDEN;
  const CONSOLE_CURSOR_INFO cursor{25, visible ? TRUE : FALSE};
  if (!visible && shown_cursor_ != 0) {
    SetConsoleCursorInfo(screen_, &cursor);
    shown_cursor_ = 0;
  }
  // The smallest rectangle around what changed goes out in one call.
  const auto& cells = model.cells();
  int top = SCREEN_ROWS;
  int bottom = -1;
  int left = SCREEN_COLUMNS;
  int right = -1;
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    for (int col = 0; col < SCREEN_COLUMNS; ++col) {
      const size_t i = static_cast<size_t>(row * SCREEN_COLUMNS + col);
      if (drawn_ && cells[i] == shown_[i]) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, col);
      right = std::max(right, col);
    }
  }
  if (bottom >= 0) {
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
    SMALL_RECT region{static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
                      static_cast<SHORT>(bottom)};
    WriteConsoleOutputW(screen_, out.data(), {static_cast<SHORT>(width), static_cast<SHORT>(height)}, {0, 0},
                        &region);
    shown_ = cells;
    drawn_ = true;
  }
  if (visible) {
    const COORD place{static_cast<SHORT>(model.cursor_column() - 1),
                      static_cast<SHORT>(model.cursor_row() - 1)};
    if (place.X != shown_cursor_place_.X || place.Y != shown_cursor_place_.Y) {
      SetConsoleCursorPosition(screen_, place);
      shown_cursor_place_ = place;
    }
    if (shown_cursor_ != 1) {
      SetConsoleCursorInfo(screen_, &cursor);
      shown_cursor_ = 1;
    }
  }
}

void WindowsTerminal::show_too_small() {
  if (drawn_) return;
  const std::string text = "Enlarge the window to " + std::to_string(SCREEN_COLUMNS) + "x" +
                           std::to_string(SCREEN_ROWS) + " (now " + std::to_string(columns_) + "x" +
                           std::to_string(rows_) + ")";
  const CONSOLE_CURSOR_INFO hidden{25, FALSE};
  SetConsoleCursorInfo(screen_, &hidden);
  shown_cursor_ = 0;
  const int len = static_cast<int>(text.size());
  const COORD place{static_cast<SHORT>(len < columns_ ? (columns_ - len) / 2 : 0),
                    static_cast<SHORT>(rows_ / 2)};
  DWORD written = 0;
  WriteConsoleOutputCharacterA(screen_, text.data(),
                               static_cast<DWORD>(std::min(len, std::max(columns_ - place.X, 0))), place,
                               &written);
  drawn_ = true;  // the message is up; the model is drawn anew once the window is large enough
  shown_cursor_place_ = {-1, -1};
}

uint8_t WindowsTerminal::next_key(const Console& model) {
  check_signal();
  present(model);
  for (;;) {
    if (!keys_.empty()) {
      const uint8_t key = keys_.front();
      keys_.pop_front();
      return key;
    }
    wait_for_input(model);
  }
}

void WindowsTerminal::check_signal() {
  if (const int number = signal_number.load(); number != 0) throw ConsoleSignal{number};
}

void WindowsTerminal::wait_for_input(const Console& model) {
  const HANDLE handles[2] = {signal_event, input_};
  const DWORD ready = WaitForMultipleObjects(2, handles, FALSE, SIZE_CHECK_MS);
  if (ready == WAIT_FAILED) throw InputClosed{};
  check_signal();
  if (ready == WAIT_OBJECT_0 + 1) {
    INPUT_RECORD records[64];
    DWORD n = 0;
    if (ReadConsoleInputW(input_, records, 64, &n) == 0) throw InputClosed{};
    for (DWORD i = 0; i < n; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      const std::string bytes =
          key_bytes({key.bKeyDown != 0, key.wVirtualKeyCode, static_cast<char16_t>(key.uChar.UnicodeChar),
                     key.dwControlKeyState});
      for (WORD repeat = 0; repeat < std::max<WORD>(key.wRepeatCount, 1); ++repeat)
        for (const char b : bytes) keys_.push_back(static_cast<uint8_t>(b));
    }
  }
  // Size events and the time-out alike: the window may have changed.
  const COORD size = window_size(screen_);
  if (size.X != columns_ || size.Y != rows_) {
    take_size();
    present(model);
  }
  // Keys typed on a screen too small to show the menus are not for them.
  if (too_small_) keys_.clear();
}

void WindowsTerminal::run(const char* command_line) {
  leave_console();
  // cmd.exe runs it, as the POSIX build's shell does; a name it cannot find ends with 9009.
  const int status = std::system(command_line);
  FlushConsoleInputBuffer(input_);
  const std::string message = command_failure(command_line, status);
  if (!message.empty()) {
    // The message starts a line of its own even when the command's output did not end its last line.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(user_screen_, &info) != 0 && info.dwCursorPosition.X != 0)
      write_text(user_screen_, "\r\n");
    write_text(user_screen_, message);
    wait_for_any_key();
    write_text(user_screen_, "\r\n");
    FlushConsoleInputBuffer(input_);
  }
  keys_.clear();
  take_console();
  check_signal();
}

// One key, in raw input of its own; the user's buffer stays shown.
void WindowsTerminal::wait_for_any_key() {
  SetConsoleMode(input_, RAW_INPUT_MODE);
  for (bool done = false; !done;) {
    const HANDLE handles[2] = {signal_event, input_};
    const DWORD ready = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (ready == WAIT_OBJECT_0 || ready == WAIT_FAILED) break;
    INPUT_RECORD records[16];
    DWORD n = 0;
    if (ReadConsoleInputW(input_, records, 16, &n) == 0) break;
    for (DWORD i = 0; i < n; ++i) {
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      if (records[i].EventType == KEY_EVENT &&
          !key_bytes({key.bKeyDown != 0, key.wVirtualKeyCode, static_cast<char16_t>(key.uChar.UnicodeChar),
                      key.dwControlKeyState})
               .empty())
        done = true;
    }
  }
  SetConsoleMode(input_, found_input_mode_);
}

}  // namespace vsw::windows

// libFuzzer target: the whole utility on an in-memory console, the input as
// its key bytes. Every run must end with status 0 through the shutdown path,
// read no key after the input has closed, leave a record whose bytes its
// menus offer, and never touch the frame, the title or the key legend while
// it waits for a key.
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/setup.h"
#include "record/settings_table.h"
#include "screen/draw.h"
#include "testkit/temp_dir.h"

namespace {

using vsw::Cell;
using vsw::Console;
using vsw::SCREEN_COLUMNS;
using vsw::SCREEN_ROWS;

[[noreturn]] __attribute__((format(printf, 1, 2))) void fail(const char* format, ...) {
  std::fputs("setup_fuzz: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::abort();
}

void dump_screen(const Console& con) {
  std::fprintf(stderr, "screen at that moment:\n%s", con.to_text().c_str());
}

constexpr const char* TITLE = "Orvane RT42-600/650 Multi-Font VSW Set-Up Utility 1.3";
constexpr int TITLE_COLUMN = 10;
constexpr int LEGEND_COLUMN = 6;
constexpr uint8_t ON_BLUE = 0x1F;  // white on blue: the frame and the title

// The key legend of row 24 as it must read, with the colour of each piece.
struct LegendPiece {
  std::string_view text;
  uint8_t attr;
};
constexpr LegendPiece LEGEND[] = {
    {"  \x18 \x19", 0x74}, {" :Move Cursor/Select Settings   ", 0x70},
    {"\x1B", 0x74},        {" :Previous Menu   ", 0x70},
    {"\x1A", 0x74},        {" :Next Menu  ", 0x70},
};

// The cells that no menu box, shadow or dialog ever reaches.
constexpr bool fixed_cell(int column, int row) {
  return row <= 2 || row >= SCREEN_ROWS - 1 || column == 2 || column == SCREEN_COLUMNS - 1;
}

constexpr size_t index_of(int column, int row) {
  return static_cast<size_t>((row - 1) * SCREEN_COLUMNS + (column - 1));
}

static_assert(sizeof(Cell) == 2, "cells compare as bytes");

constexpr size_t FIXED_CELL_COUNT = 4 * SCREEN_COLUMNS + 2 * (SCREEN_ROWS - 4);
constexpr std::array<size_t, FIXED_CELL_COUNT> FIXED_CELLS = [] {
  std::array<size_t, FIXED_CELL_COUNT> cells{};
  size_t n = 0;
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int column = 1; column <= SCREEN_COLUMNS; ++column)
      if (fixed_cell(column, row)) cells[n++] = index_of(column, row);
  return cells;
}();

std::string describe(const Cell& cell) {
  char text[32];
  std::snprintf(text, sizeof text, "byte 0x%02X attr 0x%02X", cell.ch, cell.attr);
  return text;
}

// What start-up must have drawn in the fixed cells, spelled out here rather
// than taken from the drawing code, so that a fault there shows too.
void check_start_up(const Console& con) {
  std::array<bool, SCREEN_COLUMNS * SCREEN_ROWS> drawn{};
  const auto expect = [&](int column, int row, uint8_t ch, uint8_t attr, const char* what) {
    const Cell& got = con.cell(column, row);
    drawn[index_of(column, row)] = true;
    if (got.ch == ch && got.attr == attr) return;
    dump_screen(con);
    fail("at the first key wait, %s at column %d, row %d is %s, not byte 0x%02X attr 0x%02X", what, column,
         row, describe(got).c_str(), ch, attr);
  };
  const int right = SCREEN_COLUMNS - 1;
  expect(2, 1, vsw::GLYPH_TOP_LEFT, ON_BLUE, "the frame");
  expect(right, 1, vsw::GLYPH_TOP_RIGHT, ON_BLUE, "the frame");
  expect(2, SCREEN_ROWS, vsw::GLYPH_BOTTOM_LEFT, ON_BLUE, "the frame");
  expect(right, SCREEN_ROWS, vsw::GLYPH_BOTTOM_RIGHT, ON_BLUE, "the frame");
  for (int column = 3; column < right; ++column) {
    expect(column, 1, vsw::GLYPH_HORIZONTAL, ON_BLUE, "the frame");
    expect(column, SCREEN_ROWS, vsw::GLYPH_HORIZONTAL, ON_BLUE, "the frame");
  }
  for (int row = 2; row < SCREEN_ROWS; ++row) {
    expect(2, row, vsw::GLYPH_VERTICAL, ON_BLUE, "the frame");
    expect(right, row, vsw::GLYPH_VERTICAL, ON_BLUE, "the frame");
  }
  int column = TITLE_COLUMN;
  for (const char* p = TITLE; *p != '\0'; ++p)
    expect(column++, 2, static_cast<uint8_t>(*p), ON_BLUE, "the title");
  column = LEGEND_COLUMN;
  for (const LegendPiece& piece : LEGEND)
    for (char ch : piece.text)
      expect(column++, SCREEN_ROWS - 1, static_cast<uint8_t>(ch), piece.attr, "the legend");
  // Everything else there is the blue screen; a blank's foreground never shows.
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int col = 1; col <= SCREEN_COLUMNS; ++col) {
      if (!fixed_cell(col, row) || drawn[index_of(col, row)]) continue;
      const Cell& got = con.cell(col, row);
      if (got.ch == ' ' && (got.attr & 0xF0) == 0x10) continue;
      dump_screen(con);
      fail("at the first key wait, column %d, row %d is %s, not a blank on blue", col, row,
           describe(got).c_str());
    }
}

// Plays the input as key bytes; when they run out the input closes, which
// sends the driver down its shutdown path. At every wait it checks that the
// fixed cells are as start-up left them and that the cursor is hidden.
class FuzzKeys : public vsw::KeySource {
 public:
  FuzzKeys(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t next_key(const Console& con) override {
    if (closed_) fail("a key was read after the input had closed (%zu key bytes given)", size_);
    ++waits_;
    check_screen(con);
    if (next_ == size_) {
      closed_ = true;
      throw vsw::InputClosed{};
    }
    return data_[next_++];
  }

  size_t consumed() const { return next_; }
  bool closed() const { return closed_; }

 private:
  void check_screen(const Console& con) {
    if (con.cursor_shape() != vsw::CURSOR_HIDDEN) {
      dump_screen(con);
      fail("the cursor is not hidden at key wait %zu, after %zu key bytes", waits_, next_);
    }
    if (waits_ == 1) {
      check_start_up(con);
      snapshot_ = con.cells();
      return;
    }
    // The whole fixed rows at once first: this check runs at every key.
    const Cell* now = con.cells().data();
    const Cell* then = snapshot_.data();
    constexpr size_t TWO_ROWS = 2 * SCREEN_COLUMNS * sizeof(Cell);
    constexpr size_t BOTTOM = index_of(1, SCREEN_ROWS - 1);
    bool same =
        std::memcmp(now, then, TWO_ROWS) == 0 && std::memcmp(now + BOTTOM, then + BOTTOM, TWO_ROWS) == 0;
    for (int row = 3; same && row < SCREEN_ROWS - 1; ++row)
      same = now[index_of(2, row)] == then[index_of(2, row)] &&
             now[index_of(SCREEN_COLUMNS - 1, row)] == then[index_of(SCREEN_COLUMNS - 1, row)];
    if (same) return;
    for (size_t i : FIXED_CELLS) {
      if (now[i] == then[i]) continue;
      dump_screen(con);
      fail("at key wait %zu, after %zu key bytes, column %zu, row %zu is %s; after start-up it was %s",
           waits_, next_, i % SCREEN_COLUMNS + 1, i / SCREEN_COLUMNS + 1, describe(now[i]).c_str(),
           describe(then[i]).c_str());
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t next_ = 0;
  size_t waits_ = 0;
  bool closed_ = false;
  std::array<Cell, SCREEN_COLUMNS * SCREEN_ROWS> snapshot_{};
};

// Runs nothing; it checks that SAVE handed over the record as it stands.
class CheckingShell : public vsw::Shell {
 public:
  explicit CheckingShell(const vsw::SettingsRecord& record) : record_(record) {}

  void run(const char* command_line) override {
    if (std::strcmp(command_line, vsw::SIBLING_COMMAND) != 0) fail("SAVE ran \"%s\"", command_line);
    std::FILE* file = std::fopen(vsw::HANDOFF_FILE, "rb");
    if (file == nullptr) fail("SAVE ran the sibling without %s", vsw::HANDOFF_FILE);
    std::array<uint8_t, vsw::RECORD_SIZE + 1> image{};
    const size_t n = std::fread(image.data(), 1, image.size(), file);
    std::fclose(file);
    if (n != vsw::RECORD_SIZE || std::memcmp(image.data(), record_.bytes.data(), vsw::RECORD_SIZE) != 0)
      fail("%s holds %zu bytes that are not the working record", vsw::HANDOFF_FILE, n);
  }

 private:
  const vsw::SettingsRecord& record_;
};

void check_record(const vsw::SettingsRecord& record) {
  for (size_t i = vsw::SETTING_COUNT; i < vsw::RECORD_SIZE; ++i)
    if (record[i] != 0) fail("record byte %zu is %d, not 0", i, record[i]);
  for (size_t i = 0; i < vsw::SETTING_COUNT; ++i)
    if (vsw::label_of(*vsw::SETTINGS[i].menu, record[i]) == nullptr)
      fail("record byte %zu (%s) is %d, which its menu does not offer", i, vsw::SETTINGS[i].name, record[i]);
}

void check_shut_down(const Console& con) {
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      const Cell& got = con.cell(column, row);
      if (got.ch == ' ' && got.attr == 0x0F) continue;
      dump_screen(con);
      fail("after the shutdown path, column %d, row %d is %s, not a blank white on black", column, row,
           describe(got).c_str());
    }
  if (con.cursor_shape() != vsw::CURSOR_NORMAL)
    fail("after the shutdown path the cursor shape is not normal");
  const vsw::Window whole{1, 1, SCREEN_COLUMNS, SCREEN_ROWS};
  if (con.window() != whole) fail("after the shutdown path the window is not the whole screen");
  if (con.bells() != 0) fail("the run sounded the bell %u times", con.bells());
}

// Totals over the process's life, for the figures a fuzzing session reports.
struct Totals {
  unsigned long long runs = 0;
  unsigned long long input_bytes = 0;
  unsigned long long key_bytes = 0;
};
Totals totals;
// Where SAVE writes its hand-off file: one private folder per process, made
// before the first run and removed, with what SAVE left in it, at the end.
std::optional<vsw::testkit::TempDir> work_dir;

void enter_work_dir() {
  try {
    work_dir.emplace("vsw-setup-fuzz");
  } catch (const std::exception& e) {
    fail("cannot make a working directory: %s", e.what());
  }
  if (chdir(work_dir->path().c_str()) != 0)
    fail("cannot enter %s: %s", work_dir->path().c_str(), strerror(errno));
}

void leave_work_dir() {
  if (!work_dir) return;
  [[maybe_unused]] const int left = chdir("/");
  work_dir.reset();
}

void report_totals() {
  leave_work_dir();
  if (totals.runs == 0) return;
  std::fprintf(stderr, "setup_fuzz: %llu runs, %llu input bytes, %llu key bytes read\n", totals.runs,
               totals.input_bytes, totals.key_bytes);
  // Processes that libFuzzer starts for -fork or -jobs add their line here.
  if (const char* path = std::getenv("VSW_FUZZ_STATS"); path != nullptr && *path != '\0') {
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%llu %llu %llu\n", totals.runs, totals.input_bytes,
                                totals.key_bytes);
    if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0) std::perror("setup_fuzz: VSW_FUZZ_STATS");
    close(fd);
  }
}

// Paths libFuzzer is given, for it to open after the first run has changed
// the working directory: made absolute now.
std::vector<std::string> arguments;
std::vector<char*> argument_pointers;

std::string absolute(const std::string& cwd, std::string_view path) {
  if (path.empty() || path.front() == '/') return std::string(path);
  return cwd + "/" + std::string(path);
}

void make_paths_absolute(int* argc, char*** argv) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) fail("cannot read the working directory: %s", strerror(errno));
  static constexpr std::string_view PATH_FLAGS[] = {
      "-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-merge_control_file=", "-features_dir="};
  arguments.emplace_back((*argv)[0]);  // libFuzzer insists on its own argv[0]
  // Crashes land where the fuzzer was started unless told otherwise.
  arguments.push_back(std::string("-artifact_prefix=") + cwd + "/");
  bool rest_ignored = false;
  for (int i = 1; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    if (rest_ignored) {
      arguments.push_back(arg);
      continue;
    }
    if (arg == "-ignore_remaining_args=1") rest_ignored = true;
    if (arg.empty() || arg.front() != '-') {
      arg = absolute(cwd, arg);
    } else {
      for (std::string_view flag : PATH_FLAGS)
        if (arg.starts_with(flag))
          arg = std::string(flag) + absolute(cwd, std::string_view(arg).substr(flag.size()));
    }
    arguments.push_back(arg);
  }
  for (std::string& a : arguments) argument_pointers.push_back(a.data());
  argument_pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = argument_pointers.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  make_paths_absolute(argc, argv);
  std::atexit(report_totals);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Only a process that runs inputs moves: one that merely starts others
  // (-jobs, -fork) keeps its logs where it was started.
  if (!work_dir) enter_work_dir();

  FuzzKeys keys(data, size);
  Console con(keys);
  vsw::SettingsRecord record;
  record.bytes.fill(0xEE);  // the run must start from the defaults, whatever it is handed
  CheckingShell shell(record);
  const int status = vsw::run_setup(con, shell, record);

  if (status != 0) fail("run_setup returned %d", status);
  if (keys.consumed() > size) fail("the run read %zu key bytes of %zu", keys.consumed(), size);
  check_record(record);
  check_shut_down(con);

  ++totals.runs;
  totals.input_bytes += size;
  totals.key_bytes += keys.consumed();
  return 0;
}

// Helpers for tests that run the whole utility on the in-memory console.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "driver/setup.h"
#include "screen/scripted_keys.h"

namespace vsw::testing {

// Key scripts: k::down * 3 + k::enter.
using Keys = std::vector<uint8_t>;
inline Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Keys operator*(const Keys& a, int n) {
  Keys out;
  for (int i = 0; i < n; ++i) out = out + a;
  return out;
}
namespace k {
inline const Keys up = {0, SCAN_UP};
inline const Keys down = {0, SCAN_DOWN};
inline const Keys left = {0, SCAN_LEFT};
inline const Keys right = {0, SCAN_RIGHT};
inline const Keys enter = {KEY_ENTER};
inline const Keys esc = {KEY_ESCAPE};
inline const Keys tilde = {KEY_TILDE};
inline const Keys none = {};
inline Keys bytes(std::string_view s) { return Keys(s.begin(), s.end()); }
}  // namespace k

// Records each command line and the hand-off file as it stood at that moment.
class FakeShell : public Shell {
 public:
  void run(const char* command_line) override {
    commands.emplace_back(command_line);
    std::ifstream in(HANDOFF_FILE, std::ios::binary);
    files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> commands;
  std::vector<std::string> files;
};

// One run of the utility on a scripted keyboard. After run(), `ended` tells
// whether the program left through its shutdown path or is waiting for a key.
struct Session {
  ScriptedKeys keys;
  Console con{keys};
  FakeShell shell;
  SettingsRecord record{};
  bool ended = false;
  int status = -1;

  explicit Session(const Keys& script) {
    for (uint8_t b : script) keys.add({b});
    try {
      status = run_setup(con, shell, record);
      ended = true;
    } catch (const ScriptEnded&) {
    }
  }
};

// Each test that touches files runs in a fresh folder of its own.
class InTempDir {
 public:
  InTempDir() {
    // mkdtemp's way, which Windows lacks: a new name until one is free.
    std::random_device seed;
    std::mt19937_64 names(seed());
    do {
      dir_ = std::filesystem::temp_directory_path() / ("vsw-test-" + std::to_string(names() % 1000000000));
    } while (!std::filesystem::create_directory(dir_));
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~InTempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  InTempDir(const InTempDir&) = delete;
  InTempDir& operator=(const InTempDir&) = delete;
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path old_;
};

// The screen's text from column `col` of `row`, `len` cells.
inline std::string text_at(const Console& con, int col, int row, int len) {
  std::string s;
  for (int c = col; c < col + len; ++c) s += static_cast<char>(con.cell(c, row).ch);
  return s;
}

// The keys that reach a setting's value menu from a fresh main menu highlight on COMMAND.
inline int steps(int from_row, int to_row) { return (to_row - from_row) / 2; }

}  // namespace vsw::testing

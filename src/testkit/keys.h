// The one vocabulary for scripting keys, in unit tests, end-to-end tests,
// benchmarks and the picture tool alike: DOWN * 6 + ENTER. A key is what the
// user presses; console_bytes() is what the console hands the program for
// it, and the end-to-end harness types the same key through its terminal.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/scripted_keys.h"

namespace vsw::testkit {

struct Key {
  enum class Kind : uint8_t { up, down, left, right, enter, escape, backspace, tab, character, byte };
  const char* name;  // for messages; nullptr for a character or a byte
  Kind kind;
  char32_t ch = 0;    // a character key's character (ASCII), or the byte itself
  bool ctrl = false;  // a character typed with Ctrl held

  // The bytes the console delivers for the key: 0 and the scan code for the
  // arrows, else one byte.
  std::vector<uint8_t> console_bytes() const;
};

inline constexpr Key UP{"Up", Key::Kind::up};
inline constexpr Key DOWN{"Down", Key::Kind::down};
inline constexpr Key LEFT{"Left", Key::Kind::left};
inline constexpr Key RIGHT{"Right", Key::Kind::right};
inline constexpr Key ENTER{"Enter", Key::Kind::enter};
inline constexpr Key ESCAPE{"Escape", Key::Kind::escape};
inline constexpr Key BACKSPACE{"Backspace", Key::Kind::backspace};
inline constexpr Key TAB{"Tab", Key::Kind::tab};
inline constexpr Key CTRL_C{"Ctrl+C", Key::Kind::character, U'c', true};
constexpr Key character(char ch) { return {nullptr, Key::Kind::character, static_cast<char32_t>(ch)}; }
inline constexpr Key TILDE = character('~');
// A byte as the console delivers it, whatever key would make it.
constexpr Key byte(uint8_t b) { return {nullptr, Key::Kind::byte, b}; }

// Keys in the order pressed. A single key stands for a script of one.
class Keys : public std::vector<Key> {
 public:
  using std::vector<Key>::vector;
  // Implicit on purpose: DOWN is a script too.
  Keys(const Key& key) : std::vector<Key>{key} {}  // NOLINT(google-explicit-constructor)
};
Keys operator*(const Keys& keys, int times);
Keys operator+(Keys a, const Keys& b);
inline Keys operator*(const Key& key, int times) { return Keys(static_cast<size_t>(times), key); }
inline Keys operator+(const Key& a, const Keys& b) { return Keys(a) + b; }
inline Keys operator+(const Key& a, const Key& b) { return Keys{a, b}; }

// Raw bytes, one key each.
Keys bytes(std::string_view raw);
Keys bytes(std::initializer_list<uint8_t> raw);

// "Down, Down, Enter"; "no key" for none.
std::string names(const Keys& keys);
// Everything the console delivers for `keys`, in order.
std::vector<uint8_t> console_bytes(const Keys& keys);
// Queues `keys` on a scripted keyboard.
void add(ScriptedKeys& script, const Keys& keys);

// A key by its word in a key script: up, down, left, right, enter, esc,
// backspace, tab, tilde (lower case only).
std::optional<Key> key_named(std::string_view word);

}  // namespace vsw::testkit

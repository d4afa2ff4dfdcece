/*
 * Turns scripted keys into the bytes a console delivers, and builds, prints and looks up such
 * scripts. The operators and bytes() build a Keys list; the free console_bytes() flattens it by
 * asking each Key in turn, and add() queues the flat result on a ScriptedKeys. names() and
 * key_named() serve people instead, the first for messages and the second for words in a written
 * script.
 */
#include "testkit/keys.h"

#include <string>

#include "screen/console.h"
#include "screen/cp437.h"

namespace vsw::testkit {

std::vector<uint8_t> Key::console_bytes() const {
  switch (kind) {
    case Kind::up:
      return {0, SCAN_UP};
    case Kind::down:
      return {0, SCAN_DOWN};
    case Kind::left:
      return {0, SCAN_LEFT};
    case Kind::right:
      return {0, SCAN_RIGHT};
    case Kind::enter:
      return {KEY_ENTER};
    case Kind::escape:
      return {KEY_ESCAPE};
    case Kind::backspace:
      return {KEY_BACKSPACE};
    case Kind::tab:
      return {9};
    case Kind::character:
      // Ctrl keeps the low five bits: Ctrl+C is 0x63 & 0x1F = 3, and a capital C gives the same.
      return {static_cast<uint8_t>(ctrl ? (ch & 0x1F) : ch)};
    case Kind::byte:
      return {static_cast<uint8_t>(ch)};
  }
  return {};
}

// A count of zero or less gives an empty script.
Keys operator*(const Keys& keys, int times) {
  Keys out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), keys.begin(), keys.end());
  return out;
}

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Keys bytes(std::string_view raw) {
  Keys out;
  for (const char c : raw) out.push_back(byte(static_cast<uint8_t>(c)));
  return out;
}

Keys bytes(std::initializer_list<uint8_t> raw) {
  Keys out;
  for (const uint8_t b : raw) out.push_back(byte(b));
  return out;
}

std::string names(const Keys& keys) {
  if (keys.empty()) return "no key";
  static const char* const DIGITS = "0123456789ABCDEF";
  std::string out;
  for (const Key& key : keys) {
    if (!out.empty()) out += ", ";
    // The name is tried first, so CTRL_C prints as Ctrl+C although its kind is character.
    if (key.name != nullptr) {
      out += key.name;
    } else if (key.kind == Key::Kind::byte) {
      out += "0x";
      out += DIGITS[(key.ch >> 4) & 15];
      out += DIGITS[key.ch & 15];
    } else {
      out += "'";
      append_utf8(out, key.ch);
      out += "'";
    }
  }
  return out;
}

std::vector<uint8_t> console_bytes(const Keys& keys) {
  std::vector<uint8_t> out;
  for (const Key& key : keys) {
    const std::vector<uint8_t> one = key.console_bytes();
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

void add(ScriptedKeys& script, const Keys& keys) {
  // An arrow queues two events, 0 and then its scan code, so the reader needs two reads for it.
  for (const uint8_t b : console_bytes(keys)) script.add({b});
}

std::optional<Key> key_named(std::string_view word) {
  struct Word {
    std::string_view word;
    Key key;
  };
  static constexpr Word WORDS[] = {
      {"up", UP},      {"down", DOWN}, {"left", LEFT},           {"right", RIGHT}, {"enter", ENTER},
      {"esc", ESCAPE}, {"tab", TAB},   {"backspace", BACKSPACE}, {"tilde", TILDE},
  };
  for (const Word& w : WORDS)
    if (w.word == word) return w.key;
  return std::nullopt;
}

}  // namespace vsw::testkit

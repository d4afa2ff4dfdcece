// A key source that plays a fixed list of key bytes, for tests and for the
// tools that draw screens without a terminal. When the list runs out it
// throws ScriptEnded, leaving the console as it stood at that wait.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "screen/console.h"

namespace vsw {

struct ScriptEnded {};

class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<uint8_t> keys) : keys_(keys) {}
  explicit ScriptedKeys(std::string_view keys) : keys_(keys.begin(), keys.end()) {}

  void add(std::initializer_list<uint8_t> keys) { keys_.insert(keys_.end(), keys); }
  void add(std::string_view keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  // When set, running out of keys ends the input instead of the script.
  void close_at_end(bool close) { close_at_end_ = close; }
  size_t remaining() const { return keys_.size(); }
  size_t waits() const { return waits_; }

  uint8_t next_key(const Console&) override {
    ++waits_;
    if (keys_.empty()) {
      if (close_at_end_) throw InputClosed{};
      throw ScriptEnded{};
    }
    const uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  std::deque<uint8_t> keys_;
  bool close_at_end_ = false;
  size_t waits_ = 0;
};

}  // namespace vsw

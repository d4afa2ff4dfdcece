// A key source that plays a fixed list of key bytes (and clicks), for tests
// and for the tools that draw screens without a terminal. When the list runs
// out it throws ScriptEnded, leaving the console as it stood at that wait.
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
  ScriptedKeys(std::initializer_list<uint8_t> keys) : keys_(keys.begin(), keys.end()) {}
  explicit ScriptedKeys(std::string_view keys) { add(keys); }

  void add(std::initializer_list<uint8_t> keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  void add(std::string_view keys) {
    for (const char key : keys) keys_.emplace_back(static_cast<uint8_t>(key));
  }
  void add(const Click& click) { keys_.emplace_back(click); }
  // When set, running out of keys ends the input instead of the script.
  void close_at_end(bool close) { close_at_end_ = close; }
  size_t remaining() const { return keys_.size(); }
  size_t waits() const { return waits_; }

  // A wait for a key drops the clicks before it, as a terminal does.
  uint8_t next_key(const Console& screen) override {
    for (;;)
      if (const InputEvent event = next_event(screen); const auto* key = std::get_if<uint8_t>(&event))
        return *key;
  }
  InputEvent next_event(const Console&) override {
    ++waits_;
    if (keys_.empty()) {
      if (close_at_end_) throw InputClosed{};
      throw ScriptEnded{};
    }
    const InputEvent event = keys_.front();
    keys_.pop_front();
    return event;
  }

 private:
  std::deque<InputEvent> keys_;
  bool close_at_end_ = false;
  size_t waits_ = 0;
};

}  // namespace vsw

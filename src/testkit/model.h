// The utility on the in-memory console, driven by scripted keys: what a
// screen must show after some keys, for tests, benchmarks and the picture
// tool.
#pragma once

#include <string>
#include <vector>

#include "driver/setup.h"
#include "screen/console.h"
#include "settings/settings_record.h"
#include "testkit/keys.h"
#include "testkit/scripted_keys.h"

namespace vsw::testkit {

// Runs nothing: SAVE's hand-off to the sibling is a no-op.
class NullShell : public Shell {
 public:
  void run(const char*) override {}
};

// Runs nothing, and records each command line and the hand-off file as it
// stood at that moment.
class RecordingShell : public Shell {
 public:
  void run(const char* command_line) override;
  std::vector<std::string> commands;
  std::vector<std::string> files;
};

// What a user does with keyboard and mouse, in order.
using Input = std::vector<InputEvent>;

// One run of the utility on a scripted keyboard, in the current folder (SAVE
// writes its file there). After the constructor, `ended` tells whether the
// program left through its shutdown path (with `status`) or stands at its
// wait for the next key.
struct Model {
  // From the defaults, or from `start` as a run given a saved record begins.
  explicit Model(const Keys& script, const SettingsRecord& start = DEFAULT_SETTINGS);
  // The same with clicks among the keys, as a terminal with a mouse delivers them.
  explicit Model(const Input& script, const SettingsRecord& start = DEFAULT_SETTINGS);
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  const Console& console() const { return con; }

  ScriptedKeys keys;
  Console con{keys};
  RecordingShell shell;
  SettingsRecord record{};
  bool ended = false;
  int status = -1;

 private:
  void run(const SettingsRecord& start);
};

}  // namespace vsw::testkit

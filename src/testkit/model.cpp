/*
 * Plays a whole script through run_setup during construction. Both constructors queue their input
 * before run(), because an empty queue ends the run at once.
 */
#include "testkit/model.h"

#include "testkit/temp_dir.h"

namespace vsw::testkit {

void RecordingShell::run(const char* command_line) {
  commands.emplace_back(command_line);
  files.push_back(read_file(HANDOFF_FILE));
}

Model::Model(const Keys& script, const SettingsRecord& start) {
  add(keys, script);
  run(start);
}

Model::Model(const Input& script, const SettingsRecord& start) {
  for (const InputEvent& event : script) {
    if (const auto* key = std::get_if<uint8_t>(&event))
      keys.add({*key});
    else
      keys.add(std::get<Click>(event));
  }
  run(start);
}

void Model::run(const SettingsRecord& start) {
  try {
    status = run_setup(con, shell, record, start);
    // Not reached when the script runs out: ended stays false and status -1.
    ended = true;
  } catch (const ScriptEnded&) {
  }
}

}  // namespace vsw::testkit

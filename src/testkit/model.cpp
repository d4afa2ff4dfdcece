#include "testkit/model.h"

#include "testkit/temp_dir.h"

namespace vsw::testkit {

void RecordingShell::run(const char* command_line) {
  commands.emplace_back(command_line);
  files.push_back(read_file(HANDOFF_FILE));
}

Model::Model(const Keys& script, const SettingsRecord& start) {
  add(keys, script);
  try {
    status = run_setup(con, shell, record, start);
    ended = true;
  } catch (const ScriptEnded&) {
  }
}

}  // namespace vsw::testkit

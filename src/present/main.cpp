// vswsetup: the printer set-up utility on the terminal it was started
// from, the same on every system; the system's backend comes from
// present/system.h.
#include <cstdio>
#include <memory>
#include <string>

#include "driver/setup.h"
#include "present/command_line.h"
#include "present/session.h"
#include "present/system.h"
#include "screen/console.h"
#include "settings/settings_record.h"

int main(int argc, char** argv) {
  const vsw::SystemRun system;
  const vsw::Command command = vsw::read_command_line(argc, argv);
  if (!command.run) return command.status;
  std::string problem;
  const std::unique_ptr<vsw::Backend> backend = vsw::open_backend(command, problem);
  if (!backend) {
    std::fprintf(stderr, "vswsetup: %s\n", problem.c_str());
    return 1;
  }
  int status = 0;
  try {
    vsw::Session session(*backend);
    vsw::Console con(session);
    vsw::SettingsRecord record{};
    status = vsw::run_setup(con, session, record, command.start);
    session.present(con);
  } catch (const vsw::Ending& ending) {
    status = 128 + ending.number;
  }
  backend->close();
  return status;
}

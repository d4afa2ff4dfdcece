// No terminal to draw on: standard streams elsewhere, an unknown terminal
// type or none; the utility refuses with one line and touches nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "driver/setup.h"
#include "e2e/e2e_support.h"
#include "settings/settings_record.h"

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;
struct NoTerminal {
  const char* name;
  pty::Stream in, out;  // the pty (terminal), /dev/null or a pipe
  const char* term;     // empty: TERM unset
  const char* says;     // part of the one line on standard error
};

void PrintTo(const NoTerminal& setting, std::ostream* out) { *out << setting.name; }

class NoTerminals : public ::testing::TestWithParam<NoTerminal> {};

TEST_P(NoTerminals, AreRefusedWithOneLineAndStatus1) {
  const NoTerminal& setting = GetParam();
  Session s;
  pty::Launch launch = s.launch();
  if (*setting.term == 0)
    launch.unset = {"TERM"};
  else
    launch.term = setting.term;
  launch.stdin_from = setting.in;
  launch.stdout_to = setting.out;
  launch.stderr_to = pty::Stream::pipe;
  s.term().start(launch);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  const std::string& err = s.term().piped_stderr();

  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.signal, 0) << status.describe();
  EXPECT_EQ(status.code, 1) << status.describe();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(err.empty() || err.back() != '\n') << err;
  EXPECT_EQ(err.rfind("vswsetup: ", 0), 0u) << err;
  EXPECT_NE(err.find(setting.says), std::string::npos) << err;
  EXPECT_EQ(s.term().piped_stdout(), "") << "standard output";
  EXPECT_EQ(s.term().output_since_mark(), "") << "the terminal";
  EXPECT_FALSE(fs::exists(s.work() / HANDOFF_FILE));
}

INSTANTIATE_TEST_SUITE_P(
    Refused, NoTerminals,
    ::testing::Values(
        NoTerminal{"StdinFromDevNullOutputOnPty", pty::Stream::dev_null, pty::Stream::terminal,
                   "xterm-256color", "terminal"},
        NoTerminal{"StdinFromDevNullOutputToPipe", pty::Stream::dev_null, pty::Stream::pipe, "xterm-256color",
                   "terminal"},
        NoTerminal{"OutputToPipe", pty::Stream::terminal, pty::Stream::pipe, "xterm-256color", "terminal"},
        NoTerminal{"UnknownTerminalType", pty::Stream::terminal, pty::Stream::terminal,
                   "nonexistent-terminal", "nonexistent-terminal"},
        // A type that would retitle the window and clear the screen, were it echoed raw.
        NoTerminal{"TerminalTypeWithEscapes", pty::Stream::terminal, pty::Stream::terminal,
                   "x\x1b]0;t\a\x1b[2J\xc2\x9b", "type 'x\\e]0;t\\a\\e[2J\\u009b' is not known"},
        NoTerminal{"NoTerminalType", pty::Stream::terminal, pty::Stream::terminal, "", "TERM"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vsw::e2e

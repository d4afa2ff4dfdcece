// The sibling's turn: a sibling killed, one that scribbles on the terminal,
// and keys typed while it runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "driver/setup.h"
#include "e2e/e2e_support.h"
#include "settings/settings_record.h"

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;
// The sibling's turn

// A sibling killed by SIGKILL: its status line, then one key of any kind
// brings the whole menu back, and only that key is taken.
struct KeyAtStatusLine {
  const char* name;
  Key key;
};

void PrintTo(const KeyAtStatusLine& key, std::ostream* out) { *out << key.name; }

class KilledSibling : public ::testing::TestWithParam<KeyAtStatusLine> {};

TEST_P(KilledSibling, IsReportedAndOneKeyBringsTheWholeMenuBack) {
  Session s;
  s.install_fake_sibling("kill -9 $$");
  ASSERT_TRUE(s.start());
  s.press(DOWN * 6 + ENTER);
  ASSERT_TRUE(
      s.shows_text(std::string(SIBLING_COMMAND) + " ended with status 137. Press any key to return."));
  s.press_unseen(GetParam().key);
  ASSERT_TRUE(s.shows_model()) << "the whole screen, SAVE highlighted";
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model()) << "EXIT highlighted: nothing of the key at the status line was left over";
  s.press(ENTER);
  EXPECT_TRUE(s.shows_model()) << "the exit dialog";
}

INSTANTIATE_TEST_SUITE_P(AnyKey, KilledSibling,
                         ::testing::Values(KeyAtStatusLine{"Enter", ENTER}, KeyAtStatusLine{"Down", DOWN},
                                           KeyAtStatusLine{"Left", LEFT}, KeyAtStatusLine{"Escape", ESCAPE},
                                           KeyAtStatusLine{"Letter", character('x')}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Sibling, ThatScribblesOnTheTerminalLeavesTheScreenWhole) {
  Session s;
  s.install_fake_sibling(
      "i=0; while [ $i -lt 500 ]; do echo \"sibling line $i\"; i=$((i+1)); done\n"
      "printf '\\033[31;44m\\033[5;5Hred on blue\\033[1;7m\\033[20;70Hbold reverse\\033[?25l'\n"
      "exit 0");
  ASSERT_TRUE(s.start());
  s.press(DOWN * 6);
  ASSERT_TRUE(s.shows_model());
  s.term().mark();
  s.press(ENTER);
  ASSERT_TRUE(s.term().wait_until(
      [](const pty::PtyTerminal& t) {
        return t.output_since_mark().find("bold reverse") != std::string::npos;
      },
      WAIT, "the sibling's output"));
  ASSERT_TRUE(s.shows_model()) << "the whole screen after the sibling";
  s.press(UP);
  EXPECT_TRUE(s.shows_model());
  s.press(Keys{DOWN, DOWN, ENTER});
  EXPECT_TRUE(s.shows_model()) << "the exit dialog";
  s.press(ENTER);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  EXPECT_EQ(status.code, 0) << status.describe();
  EXPECT_TRUE(gives_terminal_back(s.term()));
}

TEST(Sibling, KeysTypedWhileItRunsDoNotReachTheMenus) {
  Session s;
  const fs::path ready = s.work().parent_path() / "sibling-ready";
  const fs::path typed = s.work().parent_path() / "keys-typed";
  // It waits for the keys, within bounds, so that they come while it runs.
  s.install_fake_sibling("touch '" + ready.string() + "'\ni=0\nwhile [ ! -e '" + typed.string() +
                         "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\nexit 0");
  ASSERT_TRUE(s.start());
  s.press(DOWN * 6 + ENTER);
  ASSERT_TRUE(s.term().wait_until([&](const pty::PtyTerminal&) { return fs::exists(ready); }, WAIT,
                                  "the sibling to start"));
  s.press_unseen(DOWN);
  s.press_unseen(DOWN);
  // The terminal echoes them while the sibling has it: they have arrived.
  ASSERT_TRUE(s.term().wait_until(
      [](const pty::PtyTerminal& t) {
        const int row = row_containing(t, "^[");
        return row != 0 && t.row_text(row).find("^[", t.row_text(row).find("^[") + 2) != std::string::npos;
      },
      WAIT, "the echo of both keys"));
  std::ofstream(typed).put('\n');
  ASSERT_TRUE(s.term().wait_until([&](const pty::PtyTerminal& t) { return t.alternate_screen(); }, WAIT,
                                  "the utility to take the screen back"));
  ASSERT_TRUE(s.shows_model()) << "SAVE still highlighted";
  s.press(UP);
  EXPECT_TRUE(s.shows_model()) << "FORM highlighted: the two Downs were dropped";
}

// Where no alternate screen hides the menus (vt100; GNU screen by
// default), a failing sibling's output starts on a line of its own, not
// over the menus' last row, and its failure line follows it.
TEST(Sibling, WithoutAnAlternateScreenStartsOnACleanLine) {
  Session s;
  s.install_fake_sibling("echo 'sibling says'; exit 3");
  pty::Launch launch = s.launch();
  launch.term = "vt100";
  s.term().start(launch);
  ASSERT_TRUE(s.shows_text("MAIN MENU"));
  s.press(DOWN * 6 + ENTER);
  const std::string prompt = std::string(SIBLING_COMMAND) + " ended with status 3. Press any key to return.";
  ASSERT_TRUE(s.shows_text(prompt));
  const pty::PtyTerminal& t = s.term();
  const int row = row_containing(t, "sibling says");
  ASSERT_GT(row, 0);
  std::string line = t.row_text(row);
  line.erase(line.find_last_not_of(' ') + 1);
  EXPECT_EQ(line, "sibling says") << t.dump();
  EXPECT_EQ(row_containing(t, prompt), row + 1) << t.dump();
}

// The window made narrower while the sibling runs: the failure line
// follows the sibling's last line, with no row of blanks of the old width.
TEST(Sibling, FailureLineFollowsItsOutputInAWindowMadeNarrower) {
  Session s;
  const fs::path ready = s.work().parent_path() / "sibling-ready";
  const fs::path resized = s.work().parent_path() / "window-resized";
  s.install_fake_sibling(
      "touch '" + ready.string() + "'\ni=0\nwhile [ ! -e '" + resized.string() +
      "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\necho 'sibling says'\nexit 3");
  ASSERT_TRUE(s.start());
  s.press(DOWN * 6 + ENTER);
  pty::PtyTerminal& t = s.term();
  ASSERT_TRUE(
      t.wait_until([&](const pty::PtyTerminal&) { return fs::exists(ready); }, WAIT, "the sibling to start"));
  t.resize(60, 25);
  std::ofstream(resized).put('\n');
  const std::string prompt = std::string(SIBLING_COMMAND) + " ended with status 3. Press any key to return.";
  ASSERT_TRUE(s.shows_text(prompt));
  const int row = row_containing(t, "sibling says");
  ASSERT_GT(row, 0);
  EXPECT_EQ(row_containing(t, prompt), row + 1) << t.dump();
}

}  // namespace
}  // namespace vsw::e2e

// vswctl and the menus agree: the same choices, made with keys on a real
// terminal and SAVE, or with `vswctl set`, write the same record byte for
// byte; vswsetup opens on a text that vswctl exports, and F2 lists it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

namespace vsw::e2e {
namespace {

using testkit::hex;
using testkit::read_file;

// One choice: the keys from the main menu's COMMAND row back to it, and the
// same choice for vswctl.
struct Choice {
  Keys keys;
  const char* pair;
};

// clang-format off
const Choice CHOICES[] = {
    {ENTER + RIGHT + DOWN + LEFT + LEFT, "emulation=IBM"},
    {ENTER + DOWN * 3 + RIGHT + DOWN + LEFT + LEFT, "QUIET MODE=on"},
    {DOWN * 4 + ENTER + DOWN * 7 + RIGHT + DOWN + LEFT + LEFT + UP * 4, "line_spacing=8 LPI"},
    // Page 3 first, then page 2: the later page keeps its byte, as the menus keep it.
    {DOWN + ENTER + DOWN + RIGHT + UP + RIGHT + UP + RIGHT + DOWN * 5 + LEFT + LEFT + LEFT + LEFT + UP,
     "font=SLQ SCRIPT"},
    // Both pages open on MORE now: Down wraps to the first item.
    {DOWN + ENTER + DOWN + RIGHT + RIGHT + DOWN * 2 + LEFT + LEFT + LEFT + UP, "LQ/SLQ FONT=cinema"},
    {DOWN * 2 + ENTER + DOWN * 3 + RIGHT + UP + RIGHT + UP + RIGHT + DOWN + LEFT + LEFT + LEFT + LEFT + UP * 2,
     "intl. set=OPTION 2"},
    {DOWN * 5 + ENTER + DOWN * 4 + RIGHT + DOWN * 5 + RIGHT + DOWN * 3 + LEFT + LEFT + LEFT + UP * 5,
     "page_length=5\""},
    {DOWN * 4 + ENTER + DOWN * 6 + RIGHT + DOWN * 3 + LEFT + LEFT + UP * 4, "bottom-margin=4/6\""},
};
// clang-format on

// vswctl with `args` in `dir`, each argument quoted for the shell.
int vswctl(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  std::string command = "cd '" + dir.string() + "' && '" VSWCTL_PATH "'";
  for (const std::string& a : args) command += " '" + a + "'";
  return std::system(command.c_str());
}

TEST(VswctlAndMenus, TheSameChoicesWriteTheSameRecord) {
  Session s;
  s.install_fake_sibling("echo sibling-done");
  ASSERT_TRUE(s.start());
  testkit::TempDir scripted("vsw-ctl");
  for (const Choice& c : CHOICES) {
    SCOPED_TRACE(c.pair);
    s.press(c.keys);
    ASSERT_TRUE(s.shows_model());
    ASSERT_EQ(vswctl(scripted.path(), {"set", c.pair}), 0);
  }
  s.term().mark();
  s.press(DOWN * 6 + ENTER);
  ASSERT_TRUE(s.back_from_sibling("sibling-done"));
  const std::string by_keys = read_file(s.work() / HANDOFF_FILE);
  ASSERT_EQ(by_keys.size(), RECORD_SIZE);
  EXPECT_EQ(hex(read_file(scripted / HANDOFF_FILE)), hex(by_keys));
  EXPECT_NE(hex(by_keys), hex(std::string(DEFAULT_SETTINGS.bytes.begin(), DEFAULT_SETTINGS.bytes.end())));
}

// The terminal's F2 key, which libvterm sends as ESC O Q.
const VTermKey F2 = static_cast<VTermKey>(VTERM_KEY_FUNCTION(2));

TEST(VswctlAndMenus, VswsetupOpensOnAnExportedTextAndF2ListsIt) {
  testkit::TempDir scripted("vsw-ctl");
  ASSERT_EQ(vswctl(scripted.path(), {"set", "line_spacing=8 LPI", "emulation=IBM"}), 0);
  ASSERT_EQ(
      std::system(("cd '" + scripted.path().string() + "' && '" VSWCTL_PATH "' export --changed >office.txt")
                      .c_str()),
      0);
  const std::string text = read_file(scripted / "office.txt");
  SettingsRecord start = DEFAULT_SETTINGS;
  start[line_spacing] = 12;
  start[emulation] = 4;

  Session s;
  s.prepare([&](const std::filesystem::path& work) {
    std::ofstream(work / "office.txt", std::ios::binary) << text;
  });
  s.start_from(start);
  pty::Launch launch = s.launch();
  launch.argv.push_back("office.txt");
  ASSERT_TRUE(s.start(launch));
  // F2 and its closing key are not the model's: with both dropped the
  // screen is the one the keys give without them.
  const struct {
    Keys to;
    std::string (*close)(pty::PtyTerminal&);
  } stops[] = {
      {{}, [](pty::PtyTerminal& t) { return t.type(U'x'); }},
      {ENTER + RIGHT, [](pty::PtyTerminal& t) { return t.press(VTERM_KEY_UP); }},
  };
  for (const auto& stop : stops) {
    s.press(stop.to);
    ASSERT_TRUE(s.shows_model());
    s.term().press(F2);
    ASSERT_TRUE(s.shows_text("*LINE SPACING 8 LPI"));
    ASSERT_TRUE(s.shows_text("*EMULATION    IBM"));
    ASSERT_TRUE(s.shows_text(" PAGE LENGTH  11\""));
    stop.close(s.term());
    ASSERT_TRUE(s.shows_model()) << "after the box";
  }
}

// vswsetup says what is wrong with a text as vswctl does: FILE:LINE:, the
// value shown so that no control byte reaches the terminal; no screen.
TEST(VswctlAndMenus, VswsetupRefusesABadTextAsVswctlDoes) {
  Session s;
  s.prepare([](const std::filesystem::path& work) {
    std::ofstream(work / "office.txt", std::ios::binary)
        << "vswsetup settings 1\n\n\n\n\n\nemulation = \xc2\x9b"
           "2J\n";
  });
  pty::Launch launch = s.launch();
  launch.argv.push_back("office.txt");
  s.term().start(launch);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.code, 1) << status.describe();
  const std::string& output = s.term().output_since_mark();
  EXPECT_NE(output.find("vswsetup: office.txt:7: EMULATION has no value '\\u009b2J'; one of: STD/EPSON, IBM"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("\xc2\x9b"), std::string::npos) << output;
  EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos) << "the screen was taken";
}

}  // namespace
}  // namespace vsw::e2e

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "driver/setup.h"
#include "driver/test_support.h"

namespace vsw {
namespace {

using namespace vsw::testing;
namespace fs = std::filesystem;

const Keys SAVE = k::down * 6 + k::enter;
const Keys EXIT = k::up + k::enter;
const std::string DEFAULT_FILE(DEFAULT_SETTINGS.bytes.begin(), DEFAULT_SETTINGS.bytes.end());

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void expect_screens_alike(const Console& got, const Console& want, const char* what) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      ASSERT_TRUE(looks_alike(got.cell(c, r), want.cell(c, r))) << what << ": cell " << c << "," << r << "\n"
                                                                << got.to_text();
}

TEST(Save, WritesTheDefaultsAndRunsTheSiblingOnce) {
  InTempDir dir;
  Session s(SAVE);
  ASSERT_FALSE(s.ended);
  ASSERT_EQ(s.shell.commands, std::vector<std::string>{"WRTSET.EXE"});
  EXPECT_EQ(s.shell.files[0], DEFAULT_FILE);  // complete before the sibling starts
  EXPECT_EQ(DEFAULT_FILE.size(), 35U);
  EXPECT_EQ(read_file(HANDOFF_FILE), DEFAULT_FILE);
  EXPECT_EQ(fs::status(HANDOFF_FILE).permissions() & fs::perms::others_read, fs::perms::others_read);
  // Nothing but the highlight changed; it stands on SAVE.
  Session on_save(k::down * 6);
  expect_screens_alike(s.con, on_save.con, "after SAVE");
  EXPECT_EQ(s.con.window(), (Window{5, 4, 25, 24}));
  // No stray temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(Save, TwiceInARowOverwritesWithTheLaterRecord) {
  InTempDir dir;
  // SAVE, then EMULATION set to IBM, then SAVE again.
  Session s(SAVE + k::up * 6 + k::enter + k::right + k::down + k::left + k::left + k::down * 6 + k::enter);
  ASSERT_EQ(s.shell.files.size(), 2U);
  EXPECT_EQ(s.shell.files[0], DEFAULT_FILE);
  std::string second = DEFAULT_FILE;
  second[0] = 4;
  EXPECT_EQ(s.shell.files[1], second);
  EXPECT_EQ(read_file(HANDOFF_FILE), second);
  EXPECT_EQ(s.record[emulation], 4);  // SAVE keeps the record
}

TEST(Save, ReplacesASymbolicLinkInsteadOfFollowingIt) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#endif
  InTempDir dir;
  { std::ofstream("target") << "keep me"; }
  fs::create_symlink("target", HANDOFF_FILE);
  Session s(SAVE);
  EXPECT_FALSE(fs::is_symlink(HANDOFF_FILE));
  EXPECT_EQ(read_file(HANDOFF_FILE), DEFAULT_FILE);
  EXPECT_EQ(read_file("target"), "keep me");
  EXPECT_EQ(s.shell.commands.size(), 1U);
}

struct Fault {
  const char* what;
  void (*arrange)();
  const char* reason;
};

TEST(Save, AFileThatCannotBeWrittenStopsTheSiblingAndSaysWhy) {
  const Fault faults[] = {
      {"TEMP.FIL is a folder", [] { fs::create_directory(HANDOFF_FILE); }, "Is a directory"},
      {"read-only folder", [] { chmod(".", 0555); }, "Permission denied"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    InTempDir dir;
    f.arrange();
    if (std::string(f.what) == "read-only folder" && access(".", W_OK) == 0) {
      std::cout << "skipped: this user may write into a read-only folder\n";
      continue;
    }
    Session s(k::down + k::enter + k::right + k::down + k::left + k::left + k::down * 5 + k::enter);
    ASSERT_FALSE(s.ended);
    EXPECT_TRUE(s.shell.commands.empty());
    const std::string screen = s.con.to_text();
    EXPECT_NE(screen.find(std::string("TEMP.FIL could not be written: ") + f.reason), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("Press Any Key To Return To The Main Menu!"), std::string::npos);
    SettingsRecord want = DEFAULT_SETTINGS;
    want[zero_style] = 4;
    EXPECT_EQ(s.record, want);

    // One key brings the main menu back on SAVE: the Up arrow is one key, so the Down after it moves to EXIT.
    Session back(k::down + k::enter + k::right + k::down + k::left + k::left + k::down * 5 + k::enter +
                 k::up + k::down);
    Session on_exit(k::down * 7);
    expect_screens_alike(back.con, on_exit.con, "after the failure");
    EXPECT_EQ(back.record, want);
    chmod(".", 0755);
  }
}

TEST(Exit, EscapeLeavesNoTraceAndHighlightsExit) {
  InTempDir dir;
  Session s(EXIT + k::esc);
  ASSERT_FALSE(s.ended);
  Session on_exit(k::up);
  expect_screens_alike(s.con, on_exit.con, "after Escape");
  EXPECT_EQ(s.con.window(), (Window{5, 4, 20, 22}));
}

TEST(Exit, TheDialogShowsItsTextsAndIgnoresEveryOtherKey) {
  InTempDir dir;
  Session s(EXIT + k::down + k::left + k::bytes("~ab\b\t") + Keys{200, 0, 72});
  ASSERT_FALSE(s.ended);
  EXPECT_EQ(text_at(s.con, 36, 5, 23), "EXIT VSW SET-UP UTILITY");
  EXPECT_EQ(text_at(s.con, 22, 8, 51), "Do You Really Want To Leave The VSW Set-Up Utility?");
  EXPECT_EQ(text_at(s.con, 29, 21, 41), "Press \"Enter\" To Exit, \"Esc\" To Continue!");
  EXPECT_EQ(s.con.cell(36, 5).attr, 0x70);
  EXPECT_EQ(s.con.cell(20, 4).ch, 218);
  // The main menu stays visible at the left with EXIT highlighted.
  EXPECT_EQ(text_at(s.con, 7, 21, 11), "EXIT       ");
  EXPECT_EQ(s.con.cell(7, 21).attr, 0x0F);
}

TEST(Exit, EnterEndsWithoutWritingAndKeepsAnEarlierFile) {
  InTempDir dir;
  // SAVE, edit EMULATION, then EXIT confirmed: the file holds the first SAVE only.
  Session s(SAVE + k::up * 6 + k::enter + k::right + k::down + k::left + k::left + k::up + k::enter +
            k::enter + k::down);
  ASSERT_TRUE(s.ended);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.keys.remaining(), 2U);
  EXPECT_EQ(read_file(HANDOFF_FILE), DEFAULT_FILE);
  EXPECT_EQ(s.shell.commands.size(), 1U);
}

TEST(Exit, EachByteOfAnExtendedKeyCountsOnItsOwn) {
  InTempDir dir;
  Session esc(EXIT + Keys{0, KEY_ESCAPE});  // a scan code of 27 declines
  EXPECT_FALSE(esc.ended);
  EXPECT_EQ(esc.con.cell(7, 21).attr, 0x0F);
  Session enter(EXIT + Keys{0, KEY_ENTER});
  EXPECT_TRUE(enter.ended);
}

}  // namespace
}  // namespace vsw

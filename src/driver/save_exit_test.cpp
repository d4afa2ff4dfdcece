#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "driver/main_loop.h"
#include "driver/test_support.h"
#include "screen/draw.h"
#include "testkit/scripted_keys.h"

namespace vsw {
namespace {

using namespace vsw::testkit;
namespace fs = std::filesystem;

const Keys SAVE = DOWN * 6 + ENTER;
const Keys EXIT = UP + ENTER;
const std::string DEFAULT_FILE(DEFAULT_SETTINGS.bytes.begin(), DEFAULT_SETTINGS.bytes.end());

TEST(Save, WritesTheDefaultsAndRunsTheSiblingOnce) {
  InTempDir dir;
  Model s(SAVE);
  ASSERT_FALSE(s.ended);
  ASSERT_EQ(s.shell.commands, std::vector<std::string>{"WRTSET.EXE"});
  EXPECT_EQ(s.shell.files[0], DEFAULT_FILE);  // complete before the sibling starts
  EXPECT_EQ(DEFAULT_FILE.size(), 35U);
  EXPECT_EQ(read_file(HANDOFF_FILE), DEFAULT_FILE);
  EXPECT_EQ(fs::status(HANDOFF_FILE).permissions() & fs::perms::others_read, fs::perms::others_read);
  // Nothing but the highlight changed; it stands on SAVE.
  Model on_save(DOWN * 6);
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
  Model s(SAVE + UP * 6 + ENTER + RIGHT + DOWN + LEFT + LEFT + DOWN * 6 + ENTER);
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
  Model s(SAVE);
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
      {"TEMP.FIL is a folder", [] { fs::create_directory(HANDOFF_FILE); }, "Is a directory."},
      {"read-only folder", [] { chmod(".", 0555); }, "Permission denied."},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    InTempDir dir;
    f.arrange();
    if (std::string(f.what) == "read-only folder" && access(".", W_OK) == 0) {
      std::cout << "skipped: this user may write into a read-only folder\n";
      continue;
    }
    Model s(DOWN + ENTER + RIGHT + DOWN + LEFT + LEFT + DOWN * 5 + ENTER);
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
    Model back(DOWN + ENTER + RIGHT + DOWN + LEFT + LEFT + DOWN * 5 + ENTER + UP + DOWN);
    Model on_exit(DOWN * 7);
    expect_screens_alike(back.con, on_exit.con, "after the failure");
    EXPECT_EQ(back.record, want);
    chmod(".", 0755);
  }
}

// The key that closes the failure is dropped whole, an extended key's scan
// code too, even one that a navigator would take as a lead byte in turn: the
// main menu then stands on SAVE and Down moves to EXIT.
TEST(Save, AnyKeyClosesTheFailureAndIsDropped) {
  InTempDir dir;
  fs::create_directory(HANDOFF_FILE);
  const Model on_exit(DOWN * 7);
  const Keys closers[] = {character('x'),         ENTER, ESCAPE, UP, bytes({0, SCAN_SHIFT_TAB}),
                          bytes({0, SCAN_CTRL_2})};
  for (const Keys& closer : closers) {
    SCOPED_TRACE(names(closer));
    const Model back(SAVE + closer + DOWN);
    ASSERT_FALSE(back.ended);
    ASSERT_TRUE(back.shell.commands.empty());
    expect_screens_alike(back.con, on_exit.con, "closed, then Down");
  }
}

// A reason too long for one line goes on below at a blank, or inside a word
// longer than a line; the texts after it move down and nothing reaches the
// column before the dialog's right border.
TEST(Save, ALongReasonWrapsInsideTheDialog) {
  const std::string long_word = "/" + std::string(60, 'x');
  std::string endless;
  for (int i = 0; i < 40; ++i) endless += "word" + std::to_string(i) + " ";
  struct Case {
    std::string reason;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // The writer's reason has no full stop; the dialog's sentence gets one.
      {"Is a directory", {"TEMP.FIL could not be written: Is a directory."}},
      {"No space left on device", {"TEMP.FIL could not be written: No space left on", "device."}},
      {long_word, {"TEMP.FIL could not be written:", long_word.substr(0, 52), long_word.substr(52) + "."}},
      {endless,
       {"TEMP.FIL could not be written: word0 word1 word2",
        "word3 word4 word5 word6 word7 word8 word9 word10",
        "word11 word12 word13 word14 word15 word16 word17",
        "word18 word19 word20 word21 word22 word23 word24 wor"}},
  };
  constexpr int LEFT = 22;   // dialog column 4
  constexpr int FIRST = 8;   // dialog row 5
  constexpr int WIDTH = 52;  // a blank column is left before the border at column 75
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ScriptedKeys keys;
    Console con(keys);
    EXPECT_THROW(report_save_failure(con, c.reason), ScriptEnded);  // waiting for its key
    ScriptedKeys none;
    Console box(none);
    draw_dialog_box(box);
    const int after = FIRST + static_cast<int>(c.lines.size()) + 1;
    for (int row = FIRST; row < after; ++row) {
      const size_t i = static_cast<size_t>(row - FIRST);
      const std::string want = i < c.lines.size() ? c.lines[i] : "";
      EXPECT_EQ(text_at(con, LEFT, row, WIDTH), want + std::string(WIDTH - want.size(), ' '))
          << con.to_text();
      EXPECT_EQ(con.cell(LEFT + WIDTH, row), box.cell(LEFT + WIDTH, row)) << "row " << row;
    }
    EXPECT_EQ(text_at(con, LEFT, after, 47), "WRTSET.EXE was not run. Your settings are kept.");
    EXPECT_EQ(text_at(con, 28, 21, 41), "Press Any Key To Return To The Main Menu!");
  }
}

TEST(Exit, EscapeLeavesNoTraceAndHighlightsExit) {
  InTempDir dir;
  Model s(EXIT + ESCAPE);
  ASSERT_FALSE(s.ended);
  Model on_exit(UP);
  expect_screens_alike(s.con, on_exit.con, "after Escape");
  EXPECT_EQ(s.con.window(), (Window{5, 4, 20, 22}));
}

TEST(Exit, TheDialogShowsItsTextsAndIgnoresEveryOtherKey) {
  InTempDir dir;
  Model s(EXIT + DOWN + LEFT + bytes("~ab\b\t") + bytes({200, 0, 72}));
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
  Model s(SAVE + UP * 6 + ENTER + RIGHT + DOWN + LEFT + LEFT + UP + ENTER + ENTER + DOWN);
  ASSERT_TRUE(s.ended);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.keys.remaining(), 2U);
  EXPECT_EQ(read_file(HANDOFF_FILE), DEFAULT_FILE);
  EXPECT_EQ(s.shell.commands.size(), 1U);
}

TEST(Exit, EachByteOfAnExtendedKeyCountsOnItsOwn) {
  InTempDir dir;
  Model esc(EXIT + bytes({0, KEY_ESCAPE}));  // a scan code of 27 declines
  EXPECT_FALSE(esc.ended);
  EXPECT_EQ(esc.con.cell(7, 21).attr, 0x0F);
  Model enter(EXIT + bytes({0, KEY_ENTER}));
  EXPECT_TRUE(enter.ended);
}

}  // namespace
}  // namespace vsw

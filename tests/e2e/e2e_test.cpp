// The utility as a user meets it: the real program on a pseudo-terminal,
// read back through a terminal emulator and compared with the in-memory
// console that the same keys produce.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "e2e/e2e_support.h"
#include "settings/settings_record.h"

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;

using testkit::hex;
using testkit::read_file;

// A copy of the program in `folder`, to run it from a folder of a test's choosing.
std::string copy_of_the_program(const fs::path& folder) {
  const fs::path copy = folder / fs::path(VSWSETUP_PATH).filename();
  fs::copy_file(VSWSETUP_PATH, copy, fs::copy_options::overwrite_existing);
  return copy.string();
}

std::string text_of(pty::PtyTerminal& term, int column, int row, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) {
    const char32_t ch = term.cell(c, row).ch;
    out += ch < 0x80 ? static_cast<char>(ch) : '?';
  }
  return out;
}

// Checks the colours of `length` cells from (column, row); a blank shows no
// foreground, so only its background counts.
::testing::AssertionResult coloured(pty::PtyTerminal& term, int column, int row, int length, int fg, int bg) {
  for (int c = column; c < column + length; ++c) {
    const pty::ScreenCell cell = term.cell(c, row);
    if (cell.bg != bg || (cell.ch != U' ' && cell.fg != fg))
      return ::testing::AssertionFailure() << "column " << c << ", row " << row << " shows fg " << cell.fg
                                           << " bg " << cell.bg << ", not fg " << fg << " bg " << bg;
  }
  return ::testing::AssertionSuccess();
}

TEST(StartUp, ShowsTheConsolesScreenCellForCell) {
  Session s;
  EXPECT_TRUE(s.start());
  EXPECT_TRUE(s.term().alternate_screen()) << "the shell's screen is kept aside";
}

TEST(StartUp, PaintsTitleLegendAndMainMenuInTheirColours) {
  Session s;
  ASSERT_TRUE(s.start());
  pty::PtyTerminal& t = s.term();

  const std::string title = "Orvane RT42-600/650 Multi-Font VSW Set-Up Utility 1.3";
  EXPECT_EQ(text_of(t, 10, 2, static_cast<int>(title.size())), title);
  EXPECT_TRUE(coloured(t, 10, 2, static_cast<int>(title.size()), 15, 1));
  EXPECT_EQ(t.cell(2, 1).ch, U'┌');
  EXPECT_EQ(t.cell(79, 1).ch, U'┐');
  EXPECT_EQ(t.cell(2, 25).ch, U'└');
  EXPECT_EQ(t.cell(79, 25).ch, U'┘');
  EXPECT_EQ(t.cell(1, 13).bg, 1) << "the frame leaves column 1 blue";
  EXPECT_EQ(t.cell(80, 25).bg, 1) << "and column 80";

  // The legend: arrows in red, texts in black, all on light grey, columns 6 to 75.
  EXPECT_EQ(t.cell(8, 24).ch, U'↑');
  EXPECT_EQ(t.cell(10, 24).ch, U'↓');
  EXPECT_EQ(t.cell(43, 24).ch, U'←');
  EXPECT_EQ(t.cell(62, 24).ch, U'→');
  EXPECT_EQ(text_of(t, 11, 24, 30), " :Move Cursor/Select Settings ");
  EXPECT_EQ(text_of(t, 44, 24, 15), " :Previous Menu");
  EXPECT_EQ(text_of(t, 63, 24, 11), " :Next Menu");
  for (int c = 6; c <= 75; ++c) {
    const bool arrow = c == 8 || c == 10 || c == 43 || c == 62;
    EXPECT_TRUE(coloured(t, c, 24, 1, arrow ? 4 : 0, 7));
  }
  EXPECT_EQ(t.cell(5, 24).bg, 1);
  EXPECT_EQ(t.cell(76, 24).bg, 1);

  // The main menu box over columns 5 to 20, rows 4 to 22, its shadow one column left and one row down.
  EXPECT_EQ(t.cell(6, 4).ch, U'┌');
  EXPECT_EQ(t.cell(19, 4).ch, U'┐');
  EXPECT_EQ(t.cell(6, 22).ch, U'└');
  EXPECT_EQ(t.cell(19, 22).ch, U'┘');
  for (int row = 4; row <= 22; ++row) {
    EXPECT_EQ(t.cell(5, row).bg, 7) << "box row " << row;
    EXPECT_EQ(t.cell(20, row).bg, 7) << "box row " << row;
    EXPECT_EQ(t.cell(21, row).bg, 1) << "right of the box, row " << row;
  }
  for (int row = 5; row <= 23; ++row) EXPECT_EQ(t.cell(4, row).bg, 0) << "shadow row " << row;
  for (int c = 4; c <= 19; ++c) EXPECT_EQ(t.cell(c, 23).bg, 0) << "shadow column " << c;
  EXPECT_EQ(t.cell(20, 23).bg, 1);
  EXPECT_EQ(t.cell(4, 4).bg, 1);
  EXPECT_EQ(text_of(t, 7, 5, 12), "MAIN MENU   ");
  EXPECT_TRUE(coloured(t, 7, 5, 12, 4, 7));
  EXPECT_EQ(t.cell(7, 6).ch, U'═');

  // The highlight on COMMAND: white on black, exactly the label's 12 cells.
  EXPECT_EQ(text_of(t, 7, 7, 12), "COMMAND     ");
  EXPECT_TRUE(coloured(t, 7, 7, 12, 15, 0));
  EXPECT_EQ(t.cell(6, 7).bg, 7);
  EXPECT_EQ(t.cell(19, 7).bg, 7);
  EXPECT_EQ(text_of(t, 7, 9, 12), "FONT        ");
  EXPECT_TRUE(coloured(t, 7, 9, 12, 0, 7));
  EXPECT_FALSE(t.cursor_visible());
}

// The arrows as the program's chosen cursor key mode has them, and in the
// other family's form too, which terminals that ignore the mode send.
struct CursorKeys {
  const char* name;
  const char* forced_mode;  // fed to the emulator once the program has set its own; empty: keep it
};

void PrintTo(const CursorKeys& keys, std::ostream* out) { *out << keys.name; }

class MainMenuArrows : public ::testing::TestWithParam<CursorKeys> {};

TEST_P(MainMenuArrows, MoveTheHighlightAndWrapAtBothEnds) {
  Session s;
  ASSERT_TRUE(s.start());
  s.term().feed(GetParam().forced_mode);
  // Up from COMMAND wraps to EXIT, Down from EXIT wraps to COMMAND; then
  // down the whole menu and back up.
  for (const Key& key : Keys{UP, DOWN, DOWN, UP} + DOWN * 7 + UP * 7) {
    const std::string sent = s.press(key);
    ASSERT_TRUE(s.shows_model()) << "sent " << hex(sent);
  }
}

INSTANTIATE_TEST_SUITE_P(CursorKeyModes, MainMenuArrows,
                         ::testing::Values(CursorKeys{"ProgramsMode", ""}, CursorKeys{"Normal", "\x1b[?1l"},
                                           CursorKeys{"Application", "\x1b[?1h"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(MainMenu, TakesCtrlCAsAnOrdinaryControlByte) {
  Session s;
  ASSERT_TRUE(s.start());
  // Byte 3 leads an extended key, so the "P" after it is the scan code of Down.
  s.press(CTRL_C);
  s.press(character('P'));
  ASSERT_TRUE(s.shows_model());
  EXPECT_TRUE(s.term().running()) << s.term().exit_status().describe();
  s.press(CTRL_C);
  s.press(DOWN);
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model());
  EXPECT_TRUE(s.term().running()) << s.term().exit_status().describe();
}

TEST(Save, WritesTheDefaultRecordAndRunsTheSiblingOnPath) {
  Session s;
  s.install_fake_sibling("echo '" + std::string(SIBLING_DONE) + "'");
  ASSERT_TRUE(s.start());
  s.term().mark();
  s.press(TO_SAVE + ENTER);
  // The sibling's last words, then the menus again: its copy of the file is complete by then.
  ASSERT_TRUE(s.back_from_sibling(SIBLING_DONE));
  // A good run comes straight back, SAVE highlighted, nothing repainted.
  ASSERT_TRUE(s.shows_model());
  EXPECT_EQ(s.sibling_run_count(), 1);
  EXPECT_EQ(hex(read_file(s.work() / HANDOFF_FILE)), hex(DEFAULT_FILE_IMAGE));
  EXPECT_EQ(hex(read_file(s.sibling_saw())), hex(DEFAULT_FILE_IMAGE))
      << "the sibling found the file complete";
  // The utility hands the terminal over as a shell would have it.
  std::string modes = " " + read_file(s.sibling_modes()) + " ";
  std::replace(modes.begin(), modes.end(), '\n', ' ');
  for (const char* mode : {" icanon ", " echo ", " isig ", " icrnl ", " opost "})
    EXPECT_NE(modes.find(mode), std::string::npos) << "the sibling ran without" << mode << "\n" << modes;
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model()) << "the main menu reads keys again";

  // A second SAVE writes the file anew.
  s.press(UP);
  s.term().mark();
  s.press(ENTER);
  ASSERT_TRUE(s.back_from_sibling(SIBLING_DONE));
  EXPECT_EQ(s.sibling_run_count(), 2);
  EXPECT_TRUE(s.shows_model());
  EXPECT_EQ(hex(read_file(s.work() / HANDOFF_FILE)), hex(DEFAULT_FILE_IMAGE));
}

// Run by its path, from a folder that is not on PATH: the sibling beside
// it is found, looked for after everything on PATH.
TEST(Save, FindsTheSiblingBesideTheProgramLastOnPath) {
  Session s;
  s.install_fake_sibling("echo \"sibling-path:$PATH:end\"");
  pty::Launch launch = s.launch();
  launch.argv = {copy_of_the_program(s.bin())};
  launch.path = "/usr/bin:/bin";
  ASSERT_TRUE(s.start(launch));
  s.term().mark();
  s.press(TO_SAVE + ENTER);
  ASSERT_TRUE(s.back_from_sibling("sibling-path:/usr/bin:/bin:" + s.bin().string() + ":end"))
      << s.term().output_since_mark();
  EXPECT_EQ(s.sibling_run_count(), 1);
  EXPECT_TRUE(s.shows_model());
}

TEST(Save, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
  Session s;
  const fs::path target = s.work().parent_path() / "link-target.txt";
  std::ofstream(target) << "not to be touched";
  s.prepare([target](const fs::path& work) { fs::create_symlink(target, work / HANDOFF_FILE); });
  s.install_fake_sibling("echo '" + std::string(SIBLING_DONE) + "'");
  ASSERT_TRUE(s.start());
  s.term().mark();
  s.press(TO_SAVE + ENTER);
  ASSERT_TRUE(s.back_from_sibling(SIBLING_DONE));
  ASSERT_TRUE(s.shows_model());
  const fs::path file = s.work() / HANDOFF_FILE;
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  EXPECT_EQ(hex(read_file(file)), hex(DEFAULT_FILE_IMAGE));
  EXPECT_EQ(read_file(target), "not to be touched");
}

TEST(Save, RunsTheRealSibling) {
#ifndef WRTSET_DIR
  GTEST_SKIP() << "the sibling program is not part of this build";
#else
  const fs::path sibling = fs::path(WRTSET_DIR) / SIBLING_COMMAND;
  // Missing only where the programs under test come from another build.
  ASSERT_TRUE(fs::exists(sibling)) << sibling << " is missing beside the utility under test";
  Session s;
  ASSERT_TRUE(s.start(std::string(WRTSET_DIR) + ":/usr/bin:/bin"));
  s.press(TO_SAVE);
  ASSERT_TRUE(s.shows_model());
  s.term().mark();
  s.press(ENTER);
  // What it shows is its own affair; that it names the file it read is enough.
  ASSERT_TRUE(s.term().wait_until(
      [](const pty::PtyTerminal& t) { return t.output_since_mark().find(HANDOFF_FILE) != std::string::npos; },
      WAIT, "the sibling's report"));
  // The defaults are a good record: it succeeds and the menu is back at once.
  ASSERT_TRUE(s.shows_model(MAIN_MENU_AREA));
  EXPECT_EQ(hex(read_file(s.work() / HANDOFF_FILE)), hex(DEFAULT_FILE_IMAGE));
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model(MAIN_MENU_AREA));
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model(MAIN_MENU_AREA)) << "the exit dialog";
  s.press(ENTER);
  EXPECT_EQ(s.term().wait_exit(WAIT).code, 0);
#endif
}

// The hand-off file cannot be written: the utility says why, the sibling
// does not run, and a key brings the main menu back on SAVE.
struct WriteFault {
  const char* name;
  Fixture fixture;
  bool needs_a_user;  // permissions stop a user, never root
};

void PrintTo(const WriteFault& fault, std::ostream* out) { *out << fault.name; }

class SaveWriteFault : public ::testing::TestWithParam<WriteFault> {};

// While it lives, root's permission checks on files apply to this process as
// to any user's, so that the in-memory model meets the refusal the utility
// meets as user 65534. A program started meanwhile gets root's rights back.
class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    if (geteuid() != 0) return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (syscall(SYS_capget, &header, caps_) != 0) return;
    __user_cap_data_struct lowered[2] = {caps_[0], caps_[1]};
    lowered[0].effective &= ~(1U << CAP_DAC_OVERRIDE);
    dropped_ = syscall(SYS_capset, &header, lowered) == 0;
  }
  ~WithoutFileOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (dropped_) syscall(SYS_capset, &header, caps_);
  }
  WithoutFileOverride(const WithoutFileOverride&) = delete;
  WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;
  bool in_force() const { return dropped_ || geteuid() != 0; }

 private:
  __user_cap_data_struct caps_[2] = {};
  bool dropped_ = false;
};

TEST_P(SaveWriteFault, IsReportedAndTheSiblingIsNotRun) {
  std::optional<WithoutFileOverride> as_a_user;
  if (GetParam().needs_a_user) {
    as_a_user.emplace();
    ASSERT_TRUE(as_a_user->in_force()) << "root's file override could not be set aside";
  }
  Session s;
  s.install_fake_sibling();
  s.prepare(GetParam().fixture);
  ASSERT_TRUE(s.start(GetParam().needs_a_user ? unprivileged(s.launch()) : s.launch()));
  s.press(TO_SAVE + ENTER);
  ASSERT_TRUE(s.shows_text(std::string(HANDOFF_FILE) + " could not be written:"));
  EXPECT_TRUE(s.shows_model());
  s.press(ENTER);
  EXPECT_TRUE(s.shows_model());
  EXPECT_EQ(s.sibling_run_count(), 0);
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model());
  EXPECT_EQ(s.sibling_run_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveWriteFault,
    ::testing::Values(WriteFault{"ReadOnlyFolder",
                                 [](const fs::path& work) { fs::permissions(work, fs::perms(0555)); }, true},
                      WriteFault{"HandOffNameIsAFolder",
                                 [](const fs::path& work) { fs::create_directory(work / HANDOFF_FILE); },
                                 false}),
    [](const auto& param) { return std::string(param.param.name); });

// The sibling cannot be found or fails: the shell's and the sibling's words
// stay on the screen, a status line follows, and a key brings the menu back.
struct SiblingFault {
  const char* name;
  bool installed;
  const char* script;       // after the fake's logging
  const char* its_words;    // a text of the shell or of the sibling
  const char* status_line;  // ours
};

void PrintTo(const SiblingFault& fault, std::ostream* out) { *out << fault.name; }

class SaveSiblingFault : public ::testing::TestWithParam<SiblingFault> {};

TEST_P(SaveSiblingFault, IsShownAndAKeyReturnsToTheMenu) {
  const SiblingFault& fault = GetParam();
  Session s;
  pty::Launch launch = s.launch();
  if (fault.installed) {
    s.install_fake_sibling(fault.script);
  } else {
    // Not beside the program either: it is looked for there last.
    launch.argv = {copy_of_the_program(s.bin())};
    launch.path = "/usr/bin:/bin";
  }
  ASSERT_TRUE(s.start(launch));
  s.press(TO_SAVE + ENTER);
  const std::string status_line = fault.status_line;
  ASSERT_TRUE(s.shows_text(status_line));
  const int words = row_containing(s.term(), fault.its_words);
  EXPECT_NE(words, 0) << s.term().dump();
  EXPECT_LT(words, row_containing(s.term(), status_line)) << s.term().dump();
  EXPECT_EQ(hex(read_file(s.work() / HANDOFF_FILE)), hex(DEFAULT_FILE_IMAGE));

  s.press_unseen(ENTER);
  EXPECT_TRUE(s.shows_model(MAIN_MENU_AREA));
  EXPECT_FALSE(s.term().cursor_visible());
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model(MAIN_MENU_AREA));
  EXPECT_EQ(s.sibling_run_count(), fault.installed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveSiblingFault,
    ::testing::Values(SiblingFault{"NotOnPath", false, "", "not found",
                                   "WRTSET.EXE was not found on PATH (status 127). Press any "
                                   "key to return."},
                      SiblingFault{"EndsWithStatus3", true,
                                   "echo 'fake sibling: printer not answering'; exit 3",
                                   "fake sibling: printer not answering",
                                   "WRTSET.EXE ended with status 3. Press any key to return."}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Exit, EscapeClosesTheDialogAndReturnsToExit) {
  Session s;
  ASSERT_TRUE(s.start());
  s.press(UP);
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model()) << "the exit dialog";
  ASSERT_TRUE(s.shows_text("Do You Really Want To Leave The VSW Set-Up Utility?"));
  s.press(ESCAPE);
  EXPECT_TRUE(s.shows_model()) << "the dialog gone, EXIT highlighted";
  EXPECT_TRUE(s.term().running());
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model());
}

TEST(Exit, EnterEndsTheProgramAndGivesTheTerminalBack) {
  Session s;
  ASSERT_TRUE(s.start());
  const termios before = s.term().initial_modes();
  s.press(UP);
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model()) << "the exit dialog";
  s.press(ENTER);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.signal, 0);
  EXPECT_EQ(status.code, 0);

  pty::PtyTerminal& t = s.term();
  EXPECT_FALSE(t.alternate_screen());
  EXPECT_EQ(t.row_text(1).rfind(Session::MARKER, 0), 0u) << "the shell's screen is back\n" << t.dump();
  EXPECT_TRUE(t.cursor_visible());
  const termios after = t.current_modes();
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
  EXPECT_EQ(after.c_cc[VINTR], before.c_cc[VINTR]);
}

}  // namespace
}  // namespace vsw::e2e

// The menus on a real terminal: a setting edited in every category, the
// paged settings chosen from their last pages, and "~" as the way out of a
// value menu. After every key the screen must equal the in-memory console.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver/setup.h"
#include "e2e/e2e_support.h"
#include "settings/settings_record.h"

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;

// Main menu items, counted in Down presses from COMMAND.
constexpr int SAVE_ITEM = 6;
// What the fake sibling prints before it ends.

using ByteValues = std::vector<std::pair<Field, uint8_t>>;

std::string image_with(const ByteValues& changes) {
  SettingsRecord record = DEFAULT_SETTINGS;
  for (const auto& [byte, value] : changes) record[byte] = value;
  return {record.bytes.begin(), record.bytes.end()};
}

// Presses `keys` one at a time; the screen must follow the console after each.
::testing::AssertionResult press_and_follow(Session& s, const Keys& keys) {
  for (const Key& key : keys) {
    s.press(key);
    ::testing::AssertionResult shown = s.shows_model();
    if (!shown) return shown;
  }
  return ::testing::AssertionSuccess();
}

// One setting edited in one category: the way there, the moves in its value
// menu, and the byte that must change.
struct CategoryEdit {
  const char* name;
  int category;   // Down presses from COMMAND in the main menu
  int setting;    // Down presses from the category's first setting
  Key open;       // how both menus are entered: Enter or Right
  Keys in_value;  // moves in the value menu before Left commits
  Field byte;
  uint8_t value;
};

void PrintTo(const CategoryEdit& edit, std::ostream* out) { *out << edit.name; }

class CategoryEdits : public ::testing::TestWithParam<CategoryEdit> {};

TEST_P(CategoryEdits, ChangeOneByteOfTheSavedRecord) {
  const CategoryEdit& edit = GetParam();
  Session s;
  s.install_fake_sibling("echo '" + std::string(SIBLING_DONE) + "'");
  ASSERT_TRUE(s.start());
  const Keys to_value = DOWN * edit.category + edit.open + DOWN * edit.setting + edit.open;
  ASSERT_TRUE(press_and_follow(s, to_value + edit.in_value));
  // Left commits and shows the category with the setting highlighted, a
  // second Left the main menu with the category highlighted.
  ASSERT_TRUE(press_and_follow(s, LEFT * 2 + DOWN * (SAVE_ITEM - edit.category)));
  EXPECT_EQ(s.sibling_run_count(), 0);
  s.term().mark();
  s.press(ENTER);
  ASSERT_TRUE(s.back_from_sibling(SIBLING_DONE));
  ASSERT_TRUE(s.shows_model()) << "straight back, SAVE highlighted";
  const std::string want = image_with({{edit.byte, edit.value}});
  EXPECT_EQ(hex_of(file_content(s.work() / HANDOFF_FILE)), hex_of(want));
  EXPECT_EQ(hex_of(file_content(s.sibling_saw())), hex_of(want)) << "the file the sibling found";
  EXPECT_EQ(s.sibling_run_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCategory, CategoryEdits,
    ::testing::Values(CategoryEdit{"CommandQuietModeOn", 0, 3, ENTER, {DOWN}, quiet_mode, 4},
                      CategoryEdit{"FontZeroStyleSlashed", 1, 0, RIGHT, {DOWN}, zero_style, 4},
                      CategoryEdit{"CharacterCodePage865", 2, 2, ENTER, DOWN * 5, code_page, 12},
                      CategoryEdit{"PrintPitch17Cpi", 3, 1, RIGHT, DOWN * 3, print_pitch, 8},
                      // From "6 LPI", the default, down to the last item.
                      CategoryEdit{"PaperLineSpacing8Lpi", 4, 7, ENTER, {DOWN}, line_spacing, 12},
                      // From "ON", the default, up to "OFF".
                      CategoryEdit{"FormAutoCrOff", 5, 2, RIGHT, {UP}, auto_cr, 2}),
    [](const auto& param) { return std::string(param.param.name); });

// A paged setting chosen on its last page: the way through the pages, then
// Left back page by page to the category menu.
struct LastPageChoice {
  const char* name;
  int category;  // Down presses from COMMAND in the main menu
  int setting;   // Down presses from the category's first setting
  Keys pages;    // from the first page's start to the chosen item on the last page
  int page_count;
  ByteValues bytes;
  const char* setting_label;
  const char* reported;  // how WRTSET.EXE names the choice
};

void PrintTo(const LastPageChoice& choice, std::ostream* out) { *out << choice.name; }

// WRTSET.EXE's report line for `setting`, without the label and the blanks after it.
std::string reported_value(const std::string& report, const std::string& setting) {
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    const std::string lead = "  " + setting;
    if (line.rfind(lead, 0) != 0) continue;
    const size_t value = line.find_first_not_of(' ', lead.size());
    return value == std::string::npos ? std::string() : line.substr(value);
  }
  return "(no line for " + setting + ")";
}

// The real sibling run again by hand in `dir`: its exit status and its report.
CommandOutput run_sibling_in(const fs::path& dir, const fs::path& sibling) {
  return run_shell_command("cd '" + dir.string() + "' && '" + sibling.string() + "' 2>&1");
}

class LastPages : public ::testing::TestWithParam<LastPageChoice> {};

TEST_P(LastPages, AreSavedAndNamedByTheRealSibling) {
#ifndef WRTSET_DIR
  GTEST_SKIP() << "the sibling program is not part of this build";
#else
  const LastPageChoice& choice = GetParam();
  const fs::path sibling = fs::path(WRTSET_DIR) / SIBLING_COMMAND;
  // Missing only where the programs under test come from another build.
  ASSERT_TRUE(fs::exists(sibling)) << sibling << " is missing beside the utility under test";
  Session s;
  ASSERT_TRUE(s.start(std::string(WRTSET_DIR) + ":/usr/bin:/bin"));
  ASSERT_TRUE(press_and_follow(s, DOWN * choice.category + ENTER + DOWN * choice.setting + ENTER));
  ASSERT_TRUE(press_and_follow(s, choice.pages));
  // Each Left steps back one page, the earlier page's MORE item highlighted;
  // the last one commits from the first page to the category menu.
  ASSERT_TRUE(press_and_follow(s, LEFT * choice.page_count));
  ASSERT_TRUE(press_and_follow(s, Keys{LEFT} + DOWN * (SAVE_ITEM - choice.category)));
  s.term().mark();
  s.press(ENTER);
  ASSERT_TRUE(s.term().wait_until(
      [](const pty::PtyTerminal& t) {
        return t.output_since_mark().find(std::string("Settings read from ") + HANDOFF_FILE) !=
               std::string::npos;
      },
      WAIT, "the sibling's report"));
  EXPECT_NE(s.term().output_since_mark().find(choice.reported), std::string::npos)
      << "the sibling's report during SAVE";
  ASSERT_TRUE(s.shows_model()) << "the menus come back whole after the sibling";
  EXPECT_EQ(hex_of(file_content(s.work() / HANDOFF_FILE)), hex_of(image_with(choice.bytes)));

  const auto [status, report] = run_sibling_in(s.work(), sibling);
  EXPECT_EQ(status, 0) << report;
  EXPECT_EQ(reported_value(report, choice.setting_label), choice.reported) << report;
#endif
}

INSTANTIATE_TEST_SUITE_P(PagedSettings, LastPages,
                         ::testing::Values(
                             // Up from the first item wraps to MORE; Enter and Right both open the next page.
                             LastPageChoice{"FontFirenze",
                                            1,
                                            1,
                                            Keys{UP, ENTER, UP, RIGHT} + DOWN * 2,
                                            3,
                                            {{font_page1, 18}, {font_page2, 18}, {font_page3, 6}},
                                            "LQ/SLQ FONT",
                                            "FIRENZE (page 3)"},
                             LastPageChoice{"IntlSetOption3",
                                            2,
                                            3,
                                            DOWN * 8 + RIGHT + DOWN * 8 + ENTER + DOWN * 2,
                                            3,
                                            {{intl_set_page1, 18}, {intl_set_page2, 18}, {intl_set_page3, 6}},
                                            "INTL. SET",
                                            "OPTION 3 (page 3)"},
                             // Page 1 opens on 11", the default, four items above MORE.
                             LastPageChoice{"PageLength3Inches",
                                            5,
                                            4,
                                            DOWN * 5 + ENTER + DOWN * 7,
                                            2,
                                            {{page_length_page1, 18}, {page_length_page2, 16}},
                                            "PAGE LENGTH",
                                            "3\" (page 2)"}),
                         [](const auto& param) { return std::string(param.param.name); });

// "~" in a value menu: the program ends at once, saves nothing and gives
// the terminal back.
struct TildeExit {
  const char* name;
  Keys before;  // from the start to the value menu, highlight placed
};

void PrintTo(const TildeExit& exit, std::ostream* out) { *out << exit.name; }

class TildeInValueMenu : public ::testing::TestWithParam<TildeExit> {};

TEST_P(TildeInValueMenu, EndsTheProgramWithNothingWritten) {
  Session s;
  s.install_fake_sibling();
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(press_and_follow(s, GetParam().before));
  ASSERT_TRUE(s.term().running());
  s.press(character('~'));
  ASSERT_TRUE(ModelInFolder(s.keys(), {}).ended()) << "the in-memory console ends there too";
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.signal, 0);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(gives_terminal_back(s.term()));
  EXPECT_EQ(s.term().row_text(1).rfind(Session::MARKER, 0), 0u) << "the shell's screen is back\n"
                                                                << s.term().dump();
  EXPECT_FALSE(fs::exists(s.work() / HANDOFF_FILE));
  EXPECT_EQ(s.sibling_run_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(ValueMenus, TildeInValueMenu,
                         ::testing::Values(
                             // COMMAND > RAM USAGE, highlight moved to DOWNLOAD.
                             TildeExit{"PlainMenu", Keys{ENTER, DOWN, ENTER, DOWN}},
                             // PAPER > PAPER-OUT in the shared OFF/ON menu, highlight moved to OFF.
                             TildeExit{"OffOnMenu", DOWN * 4 + ENTER + DOWN + ENTER + UP},
                             // CHARACTER > INTL. SET: "~" on MORE SETS opens the next page, so it
                             // takes two of them to reach the last page.
                             TildeExit{"LastPage", DOWN * 2 + ENTER + DOWN * 3 + ENTER + UP + character('~') +
                                                       UP + character('~') + DOWN}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vsw::e2e

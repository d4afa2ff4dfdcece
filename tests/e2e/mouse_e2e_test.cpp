// The mouse on a real terminal: clicks and the wheel sent as the terminal
// reports them must leave the screen and the saved record exactly as the
// keys a user would press instead; --no-mouse asks for no reports and is
// not fooled by one; and every way out turns the reporting off.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "e2e/e2e_support.h"
#include "menus/menus.h"
#include "settings/settings_record.h"

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* MOUSE_ON = "\x1b[?1000h";
constexpr const char* MOUSE_OFF = "\x1b[?1000l";
constexpr const char* SGR_ON = "\x1b[?1006h";

// SGR mouse buttons: the left one, and the wheel's two directions.
constexpr int LEFT_BUTTON = 0;
constexpr int WHEEL_UP = 64;
constexpr int WHEEL_DOWN = 65;

// The exit dialog's answers, on its last text row.
constexpr int DIALOG_ROW = 21;
constexpr int ENTER_WORD_COLUMN = 36;
constexpr int ESC_WORD_COLUMN = 53;

// Keys that open page 1 of the LQ/SLQ FONT chain, which opens on TMS-ROMN.
const Keys TO_FONT_PAGE1 = DOWN + ENTER + DOWN + ENTER;

// A button pressed and let go at a cell, as the terminal reports it in the SGR form.
std::string sgr_click(int button, int column, int row) {
  const std::string at = std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row);
  // The wheel has no release.
  return "\x1b[<" + at + "M" + (button < WHEEL_UP ? "\x1b[<" + at + "m" : "");
}

// One thing the user does: keys typed, or a click or a wheel step that must
// act as `keys` do.
struct Step {
  Keys keys;
  std::optional<LabelCell> at;  // where the click lands; none for typed keys
  int button = LEFT_BUTTON;

  std::string describe() const {
    if (!at) return names(keys);
    return "button " + std::to_string(button) + " at column " + std::to_string(at->column) + ", row " +
           std::to_string(at->row) + " as " + names(keys);
  }
};

Step typed(const Keys& keys) { return {keys, std::nullopt}; }
Step click_on(const Menu& menu, int16_t row, const Keys& as) { return {as, label_cell(menu, row)}; }
Step wheel(int button, const Keys& as) { return {as, LabelCell{40, 12}, button}; }

// Does the step: the model takes its keys either way.
void act(Session& s, const Step& step) {
  if (step.at) {
    s.term().send_bytes(sgr_click(step.button, step.at->column, step.at->row));
    s.add_to_model(step.keys);
  } else {
    s.press(step.keys);
  }
}

// Does the step; the screen must then be the model's after the same keys.
::testing::AssertionResult take(Session& s, const Step& step) {
  act(s, step);
  ::testing::AssertionResult shown = s.shows_model();
  if (!shown) shown << "\nafter " << step.describe();
  return shown;
}

// The output after the last time the reporting was turned on.
std::string after_last_mouse_on(const std::string& output) {
  const size_t on = output.rfind(MOUSE_ON);
  return on == std::string::npos ? std::string() : output.substr(on);
}

// ---------------------------------------------------------------------------
// Clicks and the wheel, then SAVE

struct MouseRun {
  const char* name;
  std::vector<Step> steps;  // the last one reaches SAVE and chooses it
};

void PrintTo(const MouseRun& run, std::ostream* out) { *out << run.name; }

class MouseRuns : public ::testing::TestWithParam<MouseRun> {};

TEST_P(MouseRuns, GiveTheScreenAndTheRecordOfTheirKeys) {
  const MouseRun& run = GetParam();
  Session s;
  s.install_fake_sibling("echo '" + std::string(SIBLING_DONE) + "'");
  ASSERT_TRUE(s.start());
  for (size_t i = 0; i + 1 < run.steps.size(); ++i) ASSERT_TRUE(take(s, run.steps[i]));

  s.term().mark();
  const Step& save = run.steps.back();
  act(s, save);
  ASSERT_TRUE(s.back_from_sibling(SIBLING_DONE)) << "after " << save.describe();
  ASSERT_TRUE(s.shows_model()) << "back from the sibling";
  EXPECT_EQ(s.sibling_run_count(), 1);

  const std::vector<std::string> saved = ModelInFolder(s.keys(), {}).handed_off();
  ASSERT_EQ(saved.size(), 1u) << "the model saves once after " << names(s.keys());
  const std::string default_image(DEFAULT_SETTINGS.bytes.begin(), DEFAULT_SETTINGS.bytes.end());
  EXPECT_NE(hex_of(saved.front()), hex_of(default_image)) << "the run changes a setting";
  EXPECT_EQ(hex_of(file_content(s.sibling_saw())), hex_of(saved.front())) << "the file the sibling found";
  EXPECT_EQ(hex_of(file_content(s.work() / HANDOFF_FILE)), hex_of(saved.front()));

  // The sibling gets a terminal that reports nothing; the menus get the reports back.
  const std::string& output = s.term().output_since_mark();
  const size_t done = output.find(SIBLING_DONE);
  EXPECT_NE(output.substr(0, done).find(MOUSE_OFF), std::string::npos) << "no reset before the sibling";
  EXPECT_NE(output.find(MOUSE_ON, done), std::string::npos) << "no reporting after the sibling";

  // The menus go on from where the keys would have left them.
  s.press(Keys{UP, ENTER});
  EXPECT_TRUE(s.shows_model());
}

INSTANTIATE_TEST_SUITE_P(
    ClicksAndWheel, MouseRuns,
    ::testing::Values(MouseRun{"MainMenuItem",
                               {click_on(MAIN_MENU, FONT_ROW, DOWN + ENTER), typed(ENTER + DOWN + LEFT),
                                click_on(MAIN_MENU, SAVE_ROW, LEFT + DOWN * 5 + ENTER)}},
                      MouseRun{"CategoryItem",
                               {typed(ENTER), click_on(COMMAND_MENU, 10, DOWN * 3 + ENTER),
                                typed(DOWN + LEFT + LEFT), click_on(MAIN_MENU, SAVE_ROW, DOWN * 6 + ENTER)}},
                      MouseRun{"Value",
                               {typed(ENTER + ENTER), click_on(EMULATION_MENU, 4, DOWN + LEFT),
                                click_on(MAIN_MENU, SAVE_ROW, LEFT + DOWN * 6 + ENTER)}},
                      // MORE opens page 2, whose value Left takes back to page 1, MORE highlighted.
                      MouseRun{"More",
                               {typed(TO_FONT_PAGE1), click_on(FONT_PAGE1_MENU, MORE_ROW, UP + ENTER),
                                click_on(FONT_PAGE2_MENU, 4, DOWN + LEFT),
                                click_on(MAIN_MENU, SAVE_ROW, LEFT + LEFT + DOWN * 5 + ENTER)}},
                      // SAVE from a value menu, which takes its highlighted value on the way back.
                      MouseRun{"ParentMenuItemFromAValueMenu",
                               {typed(ENTER + ENTER + DOWN),
                                click_on(MAIN_MENU, SAVE_ROW, LEFT + LEFT + DOWN * 6 + ENTER)}},
                      MouseRun{"CategoryItemFromAValueMenu",
                               {typed(DOWN * 4 + ENTER + DOWN * 2 + ENTER + DOWN),
                                click_on(PAPER_MENU, 12, LEFT + DOWN * 2 + ENTER),
                                typed(DOWN + DOWN + LEFT + LEFT),
                                click_on(MAIN_MENU, SAVE_ROW, DOWN * 2 + ENTER)}},
                      MouseRun{"Wheel",
                               {wheel(WHEEL_DOWN, DOWN), wheel(WHEEL_DOWN, DOWN), wheel(WHEEL_UP, UP),
                                typed(ENTER + ENTER), wheel(WHEEL_UP, UP), typed(LEFT + LEFT),
                                wheel(WHEEL_DOWN, DOWN), typed(DOWN * 4 + ENTER)}}),
    [](const auto& param) { return std::string(param.param.name); });

// A click anywhere but on an item, and the wheel in the exit dialog, change
// nothing: the keys that follow act as if they had never come.
TEST(Clicks, ElsewhereDoNothing) {
  Session s;
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(take(s, typed(ENTER + ENTER)));
  const Step nothing[] = {
      {{}, LabelCell{60, 12}},   // the blue background
      {{}, LabelCell{6, 7}},     // left of a main menu label
      {{}, LabelCell{40, 1}},    // the frame
      {{}, LabelCell{200, 12}},  // beyond the window
      {{}, LabelCell{7, 7}, 2},  // the right button on a label
      {{}, LabelCell{7, 7}, 1},  // the middle button
  };
  for (const Step& step : nothing) ASSERT_TRUE(take(s, step));
  ASSERT_TRUE(take(s, typed(LEFT + LEFT + UP + ENTER)));  // the exit dialog
  ASSERT_TRUE(take(s, wheel(WHEEL_DOWN, {})));
  ASSERT_TRUE(take(s, Step{{}, LabelCell{50, DIALOG_ROW}}));  // the comma between its answers
  ASSERT_TRUE(take(s, Step{ESCAPE, LabelCell{ESC_WORD_COLUMN, DIALOG_ROW}}));
  ASSERT_TRUE(take(s, typed(DOWN)));
  EXPECT_TRUE(s.term().running());
}

// Keys and reports that arrive in one read are taken in the order they came.
TEST(Clicks, AmongKeysTypedAheadActInTheirOrder) {
  Session s;
  ASSERT_TRUE(s.start());
  const LabelCell character = label_cell(MAIN_MENU, CHARACTER_ROW);
  const LabelCell code_page = label_cell(CHARACTER_MENU, 8);
  s.term().send_bytes("\x1b[B" + sgr_click(LEFT_BUTTON, character.column, character.row) + "\x1b[B\x1b[B" +
                      sgr_click(LEFT_BUTTON, code_page.column, code_page.row) + "\x1b[A");
  s.add_to_model(DOWN + DOWN + ENTER + DOWN + DOWN + ENTER + UP);
  EXPECT_TRUE(s.shows_model());
}

// ---------------------------------------------------------------------------
// A window larger than the screen

// The 80x25 run's screen, cell for cell, where the large window shows it.
::testing::AssertionResult shows_shifted(pty::PtyTerminal& big, const pty::PtyTerminal& normal, int left,
                                         int top) {
  const auto same = [&](const pty::PtyTerminal& t) {
    for (int row = 1; row <= SCREEN_ROWS; ++row)
      for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const pty::ScreenCell c = t.cell(column + left, row + top);
        const pty::ScreenCell n = normal.cell(column, row);
        if (c.ch != n.ch || c.bg != n.bg || (c.ch != U' ' && c.fg != n.fg)) return false;
      }
    return true;
  };
  const pty::WaitResult result = big.wait_until(same, WAIT, "the 80x25 screen where the window centres it");
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.report << "\nthe 80x25 run:\n" << normal.dump();
}

// The window's cells around the screen are no menu's: a click lands on the
// cell drawn there, not on the cell the same numbers name on an 80x25 screen.
TEST(LargeWindow, ClicksLandOnTheCellsTheyPoint) {
  constexpr int LEFT_MARGIN = 20;
  constexpr int TOP_MARGIN = 7;
  Session normal;
  ASSERT_TRUE(normal.start());
  Session s;
  s.term().resize(SCREEN_COLUMNS + 2 * LEFT_MARGIN, SCREEN_ROWS + 2 * TOP_MARGIN + 1);
  s.term().start(s.launch());
  ASSERT_TRUE(shows_shifted(s.term(), normal.term(), LEFT_MARGIN, TOP_MARGIN)) << "at the start";
  const auto in_window = [](LabelCell cell) {
    return LabelCell{cell.column + LEFT_MARGIN, cell.row + TOP_MARGIN};
  };
  // Where each click lands in the window, and the keys it stands for.
  const Step steps[] = {
      {{}, label_cell(MAIN_MENU, COMMAND_ROW)},  // in the surround, where COMMAND stands on an 80x25 screen
      {{}, label_cell(MAIN_MENU, FONT_ROW)},     // on the frame
      {DOWN + ENTER, in_window(label_cell(MAIN_MENU, FONT_ROW))},
      {DOWN + ENTER, in_window(label_cell(FONT_MENU, 6))},
      {UP + ENTER, in_window(label_cell(FONT_PAGE1_MENU, MORE_ROW))},
      {DOWN, LabelCell{2, 2}, WHEEL_DOWN},  // the wheel turns anywhere
      {LEFT * 3 + DOWN * 6 + ENTER, in_window(label_cell(MAIN_MENU, EXIT_ROW))},
      {ESCAPE, in_window(LabelCell{ESC_WORD_COLUMN, DIALOG_ROW})},
  };
  for (const Step& step : steps) {
    s.term().send_bytes(sgr_click(step.button, step.at->column, step.at->row));
    normal.press(step.keys);
    ASSERT_TRUE(normal.shows_model());
    ASSERT_TRUE(shows_shifted(s.term(), normal.term(), LEFT_MARGIN, TOP_MARGIN))
        << "after " << step.describe();
  }
  // The same state underneath: the keys that follow act alike.
  normal.press(Keys{DOWN, ENTER});
  s.press(Keys{DOWN, ENTER});
  ASSERT_TRUE(normal.shows_model());
  EXPECT_TRUE(shows_shifted(s.term(), normal.term(), LEFT_MARGIN, TOP_MARGIN));
}

// ---------------------------------------------------------------------------
// --no-mouse

TEST(NoMouse, AsksForNoReportsAndTakesNoReportForKeys) {
  Session s;
  pty::Launch launch = s.launch();
  launch.argv.emplace_back("--no-mouse");
  ASSERT_TRUE(s.start(launch));
  ASSERT_TRUE(take(s, typed(ENTER + ENTER)));  // a value menu, where "~" would end the program
  // Reports in the X10 form, the only one whose bytes can hold a "~": in the
  // column, the row and both, pressed and let go.
  for (const char* report : {"\x1b[M ~(", "\x1b[M#~(", "\x1b[M (~", "\x1b[M#(~", "\x1b[M ~~"}) {
    s.term().send_bytes(report);
    ASSERT_TRUE(s.shows_model()) << "after " << hex_of(report);
    ASSERT_TRUE(s.term().running()) << "ended by " << hex_of(report);
  }
  // A report the terminal sends all the same is nothing, even on an item
  // (IBM here): the keys after it act as if it had not come.
  s.term().send_bytes(sgr_click(LEFT_BUTTON, 35, 7));
  s.term().send_bytes(sgr_click(LEFT_BUTTON, 60, 12));
  ASSERT_TRUE(take(s, typed(DOWN + LEFT)));
  EXPECT_TRUE(s.term().running());
  ASSERT_TRUE(take(s, typed(ENTER)));
  s.press(TILDE);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.code, 0) << status.describe();
  const std::string& output = s.term().output_since_mark();
  EXPECT_EQ(output.find(MOUSE_ON), std::string::npos) << "the button reporting turned on";
  EXPECT_EQ(output.find(SGR_ON), std::string::npos) << "the SGR form turned on";
  EXPECT_TRUE(gives_terminal_back(s.term()));
}

// A terminal whose entry names no mouse keys may not know the modes either:
// it is sent none.
TEST(NoMouse, OnATerminalWithoutMouseKeysNoModeIsSent) {
  Session s;
  pty::Launch launch = s.launch();
  launch.term = "vt100";
  s.term().start(launch);
  ASSERT_TRUE(s.shows_text("MAIN MENU"));
  s.press(Keys{UP, ENTER});
  ASSERT_TRUE(s.shows_text("To Exit"));
  s.press(ENTER);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.code, 0) << status.describe();
  const std::string& output = s.term().output_since_mark();
  EXPECT_EQ(output.find(MOUSE_ON), std::string::npos);
  EXPECT_EQ(output.find(SGR_ON), std::string::npos);
}

// ---------------------------------------------------------------------------
// A stop that never happens

// Started as a session of its own, the program is an orphaned process group,
// whose stops the system discards: it gives the terminal away and takes it
// back at once, and the reporting must be on again for the menus.
TEST(DiscardedStop, TurnsTheReportingBackOn) {
  Session s;
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(take(s, typed(ENTER)));
  s.term().mark();
  const uint64_t before = pty::bytes_read(s.term().pid());
  s.term().send_signal(SIGTSTP);
  ASSERT_TRUE(s.term().wait_until(
      [&](const pty::PtyTerminal& t) {
        const std::string& output = t.output_since_mark();
        return pty::bytes_read(t.pid()) > before && output.find(MOUSE_OFF) != std::string::npos &&
               output.find(MOUSE_ON, output.rfind(MOUSE_OFF)) != std::string::npos;
      },
      WAIT, "the reporting off for the stop, then on again"));
  ASSERT_TRUE(s.shows_model());
  ASSERT_TRUE(take(s, click_on(COMMAND_MENU, 8, DOWN * 2 + ENTER)));
}

// ---------------------------------------------------------------------------
// Endings

struct Ending {
  const char* name;
  std::vector<Step> steps;
  int signal = 0;      // sent from outside after the steps; 0 for none
  int code = 0;        // the exit status; -1 when it must die of `killed_by`
  int killed_by = 0;   // 0 when it must exit
  bool small = false;  // started in a window too small for the menus, left with Escape
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class MouseEndings : public ::testing::TestWithParam<Ending> {};

TEST_P(MouseEndings, TurnTheReportingOff) {
  const Ending& ending = GetParam();
  Session s;
  pty::PtyTerminal& t = s.term();
  if (ending.small) {
    t.resize(60, 20);
    t.start(s.launch());
    ASSERT_TRUE(s.shows_text("Enlarge the window"));
    s.press_unseen(ESCAPE);
  } else {
    ASSERT_TRUE(s.start());
    for (const Step& step : ending.steps) {
      if (ModelInFolder(s.keys() + step.keys, {}).ended()) {
        act(s, step);  // the last step ends the program: no screen to compare
        break;
      }
      ASSERT_TRUE(take(s, step));
    }
  }
  if (ending.signal != 0) t.send_signal(ending.signal);
  const pty::ExitStatus status = t.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << t.dump();
  EXPECT_EQ(status.code, ending.code) << status.describe();
  EXPECT_EQ(status.signal, ending.killed_by) << status.describe();
  // The emulator keeps reporting after a reset, so the reset is looked for as bytes.
  const std::string& output = t.output_since_mark();
  ASSERT_NE(output.find(MOUSE_ON), std::string::npos) << "the reporting was never on";
  EXPECT_NE(after_last_mouse_on(output).find(MOUSE_OFF), std::string::npos)
      << "no reset after the last " << hex_of(MOUSE_ON);
  EXPECT_TRUE(gives_terminal_back(t));
  EXPECT_FALSE(fs::exists(s.work() / HANDOFF_FILE)) << "nothing is saved";
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, MouseEndings,
    ::testing::Values(Ending{"Exit", {typed(UP + ENTER), typed(ENTER)}},
                      Ending{"ExitByClicks",
                             {click_on(MAIN_MENU, EXIT_ROW, UP + ENTER),
                              Step{ENTER, LabelCell{ENTER_WORD_COLUMN, DIALOG_ROW}}}},
                      Ending{"TildeInAValueMenu", {typed(ENTER + ENTER), typed(TILDE)}},
                      Ending{"Sigterm", {typed(ENTER + ENTER)}, SIGTERM, 128 + SIGTERM},
                      Ending{"Sighup", {typed(ENTER)}, SIGHUP, 128 + SIGHUP},
                      Ending{"SigintInTheExitDialog", {typed(UP + ENTER)}, SIGINT, 128 + SIGINT},
                      // A crash gives the terminal back from its signal handler before it dies.
                      Ending{"Sigsegv", {typed(DOWN + ENTER)}, SIGSEGV, -1, SIGSEGV},
                      Ending{"TooSmallWindowEscape", {}, 0, 0, 0, true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vsw::e2e

// Terminals with few or no colours, without UTF-8, or told to use no colour:
// the screen stays usable and the highlight shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/e2e_support.h"

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;
// Poor terminals

struct PoorTerminal {
  const char* name;
  const char* term;
  const char* locale;
  bool no_colour;  // NO_COLOR set
  enum Colours { none, eight, sixteen } colours;
};

void PrintTo(const PoorTerminal& terminal, std::ostream* out) { *out << terminal.name; }

// How a cell shows, all of it but its glyph.
struct Look {
  int fg, bg;
  bool bold, reverse;
  friend bool operator==(const Look&, const Look&) = default;
};

Look look_of(const pty::ScreenCell& cell) { return {cell.fg, cell.bg, cell.bold, cell.reverse}; }

// The main menu's labels stand in column 7, on screen rows 7, 9, ... 21.
constexpr int MAIN_ITEMS = 8;
int main_label_row(int item) { return 7 + 2 * item; }

constexpr const char* MAIN_LABELS[MAIN_ITEMS] = {"COMMAND", "FONT", "CHARACTER", "PRINT",
                                                 "PAPER",   "FORM", "SAVE",      "EXIT"};

// The one main-menu label that looks unlike all the others, which look
// alike; -1 when there is not exactly one, or while the menu is not drawn whole.
int highlighted_item(const pty::PtyTerminal& t) {
  for (int item = 0; item < MAIN_ITEMS; ++item) {
    const std::string label = MAIN_LABELS[item];
    for (size_t i = 0; i < label.size(); ++i)
      if (t.cell(7 + static_cast<int>(i), main_label_row(item)).ch != static_cast<char32_t>(label[i]))
        return -1;
  }
  std::vector<Look> looks;
  for (int item = 0; item < MAIN_ITEMS; ++item) looks.push_back(look_of(t.cell(7, main_label_row(item))));
  for (int item = 0; item < MAIN_ITEMS; ++item) {
    const Look& other = looks[item == 0 ? 1 : 0];
    bool alone = looks[static_cast<size_t>(item)] != other;
    for (int i = 0; i < MAIN_ITEMS && alone; ++i)
      if (i != item && looks[static_cast<size_t>(i)] != other) alone = false;
    if (alone) return item;
  }
  return -1;
}

// Glyphs a terminal may show for the screen: ASCII, box lines, arrows.
bool plain_glyph(char32_t ch) {
  return (ch >= 0x20 && ch < 0x7F) || (ch >= 0x2500 && ch <= 0x257F) || (ch >= 0x2190 && ch <= 0x2193);
}

// Every cell in the console's colours, whatever glyph stands for its own.
::testing::AssertionResult colours_as(const pty::PtyTerminal& t, const Console& model) {
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      const Cell& want = model.cell(column, row);
      const pty::ScreenCell got = t.cell(column, row);
      const int fg = want.attr & 0x0F;
      const int bg = (want.attr >> 4) & 0x07;
      if (got.bg != bg || (got.ch != U' ' && got.fg != fg))
        return ::testing::AssertionFailure()
               << "column " << column << ", row " << row << " shows fg " << got.fg << " bg " << got.bg
               << ", the console has fg " << fg << " bg " << bg;
    }
  return ::testing::AssertionSuccess();
}

class PoorTerminals : public ::testing::TestWithParam<PoorTerminal> {};

TEST_P(PoorTerminals, ShowAUsableScreenWithAMovingHighlight) {
  const PoorTerminal& p = GetParam();
  Session s;
  pty::Launch launch = s.launch();
  launch.term = p.term;
  launch.locale = p.locale;
  if (p.no_colour) launch.env.emplace_back("NO_COLOR", "1");
  s.term().start(launch);
  pty::PtyTerminal& t = s.term();
  ASSERT_TRUE(s.shows_text("MAIN MENU"));

  for (int step = 0; step < 4; ++step) {
    if (step > 0) s.press(DOWN);
    ASSERT_TRUE(t.wait_until([&](const pty::PtyTerminal& term) { return highlighted_item(term) == step; },
                             WAIT, "the highlight on main menu item " + std::to_string(step)));
    const Look bar = look_of(t.cell(7, main_label_row(step)));
    const Look label = look_of(t.cell(7, main_label_row(step + 1)));
    switch (p.colours) {
      case PoorTerminal::none:
        EXPECT_TRUE(bar.reverse != label.reverse || bar.bold != label.bold);
        break;
      case PoorTerminal::eight:
        EXPECT_NE(bar.bg, label.bg);
        EXPECT_TRUE(bar.bold) << "bright white as bold";
        EXPECT_EQ(bar.fg, 15);
        break;
      case PoorTerminal::sixteen: {
        const ModelInFolder model(s.keys(), {});
        EXPECT_TRUE(t.wait_until(
            [&](const pty::PtyTerminal& term) { return bool(colours_as(term, model.console())); }, WAIT,
            "the console's colours"))
            << colours_as(t, model.console()).message();
        break;
      }
    }
  }
  std::string title;
  for (int column = 7; column < 16; ++column) title += static_cast<char>(t.cell(column, 5).ch);
  EXPECT_EQ(title, "MAIN MENU");
  // Frame and box corners and edges, from the line-drawing set where there is no UTF-8.
  EXPECT_EQ(t.cell(2, 1).ch, U'┌');
  EXPECT_EQ(t.cell(79, 25).ch, U'┘');
  EXPECT_EQ(t.cell(3, 1).ch, U'─');
  EXPECT_EQ(t.cell(2, 2).ch, U'│');
  EXPECT_EQ(t.cell(6, 4).ch, U'┌');
  EXPECT_EQ(t.cell(19, 4).ch, U'┐');
  EXPECT_EQ(t.cell(6, 22).ch, U'└');
  EXPECT_EQ(t.cell(19, 22).ch, U'┘');
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int column = 1; column <= SCREEN_COLUMNS; ++column)
      EXPECT_TRUE(plain_glyph(t.cell(column, row).ch))
          << "column " << column << ", row " << row << " shows U+" << std::hex
          << static_cast<uint32_t>(t.cell(column, row).ch) << std::dec << "\n"
          << t.dump();

  s.press(Keys{UP, UP, UP, UP, ENTER});  // EXIT
  ASSERT_TRUE(s.shows_text("Do You Really Want To Leave The VSW Set-Up Utility?"));
  s.press(ENTER);
  const pty::ExitStatus status = t.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << t.dump();
  EXPECT_EQ(status.code, 0) << status.describe();
  EXPECT_TRUE(gives_terminal_back(t));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PoorTerminals,
    ::testing::Values(PoorTerminal{"LinuxConsole", "linux", "C.UTF-8", false, PoorTerminal::eight},
                      PoorTerminal{"Xterm", "xterm", "C.UTF-8", false, PoorTerminal::eight},
                      PoorTerminal{"Vt100", "vt100", "C.UTF-8", false, PoorTerminal::none},
                      PoorTerminal{"NoColor", "xterm-256color", "C.UTF-8", true, PoorTerminal::none},
                      PoorTerminal{"LocaleC", "xterm-256color", "C", false, PoorTerminal::sixteen},
                      PoorTerminal{"LocaleCVt100", "vt100", "C", false, PoorTerminal::none}),
    [](const auto& param) { return std::string(param.param.name); });

// GNU screen holds a lone Escape while clicks are reported: inside it
// (STY set, or a screen terminal type) no clicks are asked for unless
// --mouse asks for them.
struct MouseCase {
  const char* name;
  const char* term;
  bool sty;
  bool tmux;           // TMUX set: tmux, which names its terminals "screen" too
  const char* option;  // nullptr for none
  bool clicks;
};

void PrintTo(const MouseCase& c, std::ostream* out) { *out << c.name; }

class InsideGnuScreen : public ::testing::TestWithParam<MouseCase> {};

TEST_P(InsideGnuScreen, ClicksAreAskedForOnlyWithTheOption) {
  const MouseCase& c = GetParam();
  Session s;
  pty::Launch launch = s.launch();
  launch.term = c.term;
  launch.unset.clear();
  for (const auto& [name, value, set] :
       {std::tuple{"STY", "1234.pts-0.host", c.sty}, std::tuple{"TMUX", "tmux-socket,1234,0", c.tmux}}) {
    if (set)
      launch.env.emplace_back(name, value);
    else
      launch.unset.emplace_back(name);
  }
  if (c.option != nullptr) launch.argv.emplace_back(c.option);
  s.term().start(launch);
  ASSERT_TRUE(s.shows_text("MAIN MENU"));
  const bool asked = s.term().output_since_mark().find("\x1b[?1000h") != std::string::npos;
  EXPECT_EQ(asked, c.clicks);
  // Escape reaches the exit dialog's answer all the same.
  s.press(Keys{UP, ENTER});
  ASSERT_TRUE(s.shows_text("Do You Really Want To Leave The VSW Set-Up Utility?"));
  s.press(ESCAPE);
  EXPECT_TRUE(
      s.term().wait_until([](const pty::PtyTerminal& t) { return row_containing(t, "Do You Really") == 0; },
                          WAIT, "the dialog to close"));
}

INSTANTIATE_TEST_SUITE_P(
    Mouse, InsideGnuScreen,
    ::testing::Values(MouseCase{"Xterm", "xterm-256color", false, false, nullptr, true},
                      MouseCase{"StySet", "xterm-256color", true, false, nullptr, false},
                      MouseCase{"ScreenTerm", "screen", false, false, nullptr, false},
                      MouseCase{"ScreenVariant", "screen-256color", false, false, nullptr, false},
                      MouseCase{"TmuxWithScreenTerm", "screen", false, true, nullptr, true},
                      MouseCase{"StySetWithMouse", "xterm-256color", true, false, "--mouse", true},
                      MouseCase{"ScreenTermWithMouse", "screen", false, false, "--mouse", true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vsw::e2e

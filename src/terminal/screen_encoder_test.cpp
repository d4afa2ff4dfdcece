/*
 * Checks the encoder from two sides: by what its bytes make a terminal emulator show, and by the
 * exact bytes where their economy matters. Capabilities values built here describe kinds of
 * terminal, from a full xterm down to one with little beyond clearing and cursor addressing. In
 * the parameterised test a sequence of slightly changed screens goes through encode_frame into
 * libvterm, whose cells are then held against what look_of asks for. The byte tests mainly draw a
 * first frame to fill a TerminalState, change a few cells and compare the next call's output. That
 * state carries over between calls, so a frame's bytes make sense only after the earlier ones, in
 * order.
 */
#include "terminal/screen_encoder.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "screen/console.h"
#include "screen/cp437.h"

namespace vsw {
namespace {

constexpr int CELLS = SCREEN_COLUMNS * SCREEN_ROWS;
// Pairs as in acsc: the VT100 letter of a glyph, then the byte this terminal wants for it. Here
// each letter stands for itself, so a horizontal line goes out as 'q'.
constexpr const char* XTERM_LINE_DRAWING = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

// Starts an ECMA-48 control sequence. The capabilities and the expected bytes are both built with
// it, so they are spelled alike.
std::string csi(const std::string& body) { return "\x1b[" + body; }
std::string number(int n) { return std::to_string(n); }

// An xterm as its terminfo entry describes it.
Capabilities xterm(ColourMode colours = ColourMode::sixteen, bool utf8 = true) {
  Capabilities c;
  c.colours = colours;
  c.ansi = true;
  // This reset also selects the ASCII set. With `ansi` on, the tests expect the plain combined
  // form instead, such as csi("0m").
  c.attributes_off = "\x1b(B" + csi("m");
  c.default_colours = csi("39;49m");
  c.bold = csi("1m");
  c.reverse = csi("7m");
  // Colours 0 to 7 become 30 to 37 and the bright ones 90 to 97: 4 gives "34m", 15 gives "97m".
  c.foreground = [](int n) { return csi((n < 8 ? "3" + number(n) : "9" + number(n - 8)) + "m"); };
  c.background = [](int n) { return csi("4" + number(n) + "m"); };
  c.line_drawing_on = "\x1b(0";
  c.line_drawing_off = "\x1b(B";
  c.clear = csi("H") + csi("2J");
  c.home = csi("H");
  c.line_start = "\r";
  c.down = "\n";
  c.up = csi("A");
  c.right = csi("C");
  c.left = "\b";
  // The encoder counts rows and columns from 0, the terminal from 1: move(6, 6) is "7;7H".
  // to_column and to_row below add the same one.
  c.move = [](int row, int column) { return csi(number(row + 1) + ";" + number(column + 1) + "H"); };
  c.down_by = [](int n) { return csi(number(n) + "B"); };
  c.up_by = [](int n) { return csi(number(n) + "A"); };
  c.right_by = [](int n) { return csi(number(n) + "C"); };
  c.left_by = [](int n) { return csi(number(n) + "D"); };
  c.to_column = [](int column) { return csi(number(column + 1) + "G"); };
  c.to_row = [](int row) { return csi(number(row + 1) + "d"); };
  c.repeat_last = [](int n) { return csi(number(n) + "b"); };
  c.erase_by = [](int n) { return csi(number(n) + "X"); };
  c.margins_off = csi("?7l");
  c.margins_on = csi("?7h");
  c.auto_margins = true;
  // Together with auto_margins: a glyph in the last column leaves the cursor there, and the wrap
  // comes with the next glyph. The bottom-right cell can therefore be written without scrolling.
  c.wrap_deferred = true;
  c.erase_in_background = true;
  // The UTF-8 table takes no pairs; without UTF-8 the line-drawing set serves the boxes and ASCII
  // the rest.
  c.glyphs = make_glyph_table(utf8, utf8 ? "" : XTERM_LINE_DRAWING);
  return c;
}

// A VT100-like terminal: no combined SGR, the line-drawing set by shifting
// (selected with ESC ) 0 first), an sgr0 that shifts back.
Capabilities vt100_like() {
  Capabilities c = xterm(ColourMode::eight, false);
  c.ansi = false;
  // The trailing shift means a reset of the attributes also leaves the line-drawing set. An
  // encoder that still took that set as selected after a reset would show the next box glyphs as
  // letters.
  c.attributes_off = csi("m") + "\x0f";
  // Shifts between two sets that must have been assigned beforehand; the TerminfoStrings entry
  // does that in its `set_up`.
  c.line_drawing_on = "\x0e";
  c.line_drawing_off = "\x0f";
  return c;
}

// Cursor addressing and clearing, nothing else to help.
Capabilities sparse() {
  Capabilities c = xterm();
  c.home.clear();
  c.line_start.clear();
  c.down.clear();
  c.up.clear();
  c.right.clear();
  c.left.clear();
  // Assigning nullptr leaves a Formatted that tests false, the parameterised counterpart of an
  // empty string. `move` and `clear` stay, so the encoder can still reach any cell and start from
  // a known screen.
  c.down_by = nullptr;
  c.up_by = nullptr;
  c.right_by = nullptr;
  c.left_by = nullptr;
  c.to_column = nullptr;
  c.to_row = nullptr;
  c.erase_by = nullptr;
  c.repeat_last = nullptr;
  c.erase_in_background = false;
  return c;
}

Screen filled(uint8_t attr) {
  // A blank in each cell, all with one attribute: the low four bits are the foreground and the
  // bits from 4 up the background, so 0x1F is white on blue.
  Screen s;
  s.fill(Cell{' ', attr});
  return s;
}

// Writes code page 437 bytes into consecutive cells, from index row * 80 + column: row 2, column
// 10 starts at 170. Nothing clips the text, so a string too long for its row runs on into the
// next, and the caller must keep it inside the screen.
void put(Screen& s, int row, int column, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i)
    s[static_cast<size_t>(row * SCREEN_COLUMNS + column) + i] = Cell{static_cast<uint8_t>(text[i]), attr};
}

// libvterm as the terminal: what the bytes really show.
class Emulator {
 public:
  // libvterm takes rows before columns, the reverse of this constructor. The UTF-8 mode is set
  // before the reset, so that the screen starts out in it.
  Emulator(int columns, int rows, bool utf8) : vt_(vterm_new(rows, columns)), columns_(columns), rows_(rows) {
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  // The destructor frees vt_, so a copy would free the same terminal a second time.
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // Parser state, cursor, attributes and cells persist between calls, which is what lets a later
  // frame send differences only.
  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    return c;
  }
  Place cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.row, pos.col};
  }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  VTerm* vt_;
  // Belongs to vt_ and goes with it, so the destructor frees vt_ alone.
  VTermScreen* screen_;
  int columns_;
  int rows_;
};

// A cell that was erased holds 0, and the second half of a double-width character holds all ones.
// Both count as a blank, so erasing cells and writing spaces over them compare as equal.
char32_t shown_char(const VTermScreenCell& c) {
  return c.chars[0] == 0 || c.chars[0] == static_cast<uint32_t>(-1) ? U' '
                                                                    : static_cast<char32_t>(c.chars[0]);
}

// What a glyph's bytes show: UTF-8, or a letter of the VT100 line-drawing set.
char32_t glyph_char(const Glyph& g) {
  // The bytes are a letter here, while libvterm reports the character that the letter draws. A
  // letter missing from the switch becomes '?', which fails the comparison with a drawn line.
  if (g.line_drawing) {
    switch (g.bytes[0]) {
      case 'j':
        return U'┘';
      case 'k':
        return U'┐';
      case 'l':
        return U'┌';
      case 'm':
        return U'└';
      case 'n':
        return U'┼';
      case 'q':
        return U'─';
      case 't':
        return U'├';
      case 'u':
        return U'┤';
      case 'v':
        return U'┴';
      case 'w':
        return U'┬';
      case 'x':
        return U'│';
      case 'a':
        return U'▒';
      default:
        return U'?';
    }
  }
  for (int b = 0; b < 256; ++b) {
    std::string utf8;
    append_utf8(utf8, cp437_to_unicode(static_cast<uint8_t>(b)));
    if (utf8 == g.bytes) return cp437_to_unicode(static_cast<uint8_t>(b));
  }
  return static_cast<char32_t>(static_cast<unsigned char>(g.bytes[0]));
}

// Compares one colour with a pen's wish. ANY accepts whatever is there, and DEFAULT accepts only
// the terminal's own colour, not a numbered one that happens to look the same. For a number the
// default is ruled out first, because libvterm flags it separately from the colour's type. UNKNOWN
// is negative and so matches no index.
bool colour_is(const VTermColor& c, int8_t want, bool foreground) {
  if (want == Pen::ANY) return true;
  const bool is_default = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c);
  if (want == Pen::DEFAULT) return is_default;
  return !is_default && VTERM_COLOR_IS_INDEXED(&c) && int{c.indexed.idx} == int{want};
}

// Every cell of the emulator as `screen` wants it on this terminal; the rest
// of a larger terminal blank in its own colours.
::testing::AssertionResult shows(const Emulator& e, const Capabilities& caps, const Screen& screen) {
  // Goes over the emulator's whole size, not just 80x25, so that colour spilling into a larger
  // window is caught too.
  for (int row = 0; row < e.rows(); ++row) {
    for (int column = 0; column < e.columns(); ++column) {
      const VTermScreenCell c = e.cell(row, column);
      const bool inside = row < SCREEN_ROWS && column < SCREEN_COLUMNS;
      // Outside the console's cells a blank with the default background and no reverse is wanted;
      // its foreground and boldness cannot be seen and are left open.
      const Look want = inside ? look_of(caps, screen[static_cast<size_t>(row * SCREEN_COLUMNS + column)])
                               : Look{&caps.glyphs[' '], {Pen::ANY, Pen::DEFAULT, Pen::ANY, 0}};
      // Foreground and boldness may be ANY, as a blank shows neither. Glyph, background and
      // reverse have to match.
      const bool right =
          shown_char(c) == glyph_char(*want.glyph) && colour_is(c.fg, want.pen.fg, true) &&
          colour_is(c.bg, want.pen.bg, false) &&
          (want.pen.bold == Pen::ANY || c.attrs.bold == static_cast<unsigned>(want.pen.bold)) &&
          c.attrs.reverse == static_cast<unsigned>(want.pen.reverse);
      // Reports the first wrong cell, row by row. The int{...} conversions make the int8_t pen
      // values print as numbers instead of characters.
      if (!right)
        return ::testing::AssertionFailure()
               << "row " << row << ", column " << column << " shows U+" << std::hex
               << static_cast<uint32_t>(shown_char(c)) << std::dec << " bold " << c.attrs.bold << " reverse "
               << c.attrs.reverse << "; wanted \"" << want.glyph->bytes << "\" fg " << int{want.pen.fg}
               << " bg " << int{want.pen.bg} << " bold " << int{want.pen.bold} << " reverse "
               << int{want.pen.reverse};
    }
  }
  return ::testing::AssertionSuccess();
}

// Screens that change the way the menus change them: boxes drawn and erased,
// labels repainted in other colours, text anywhere, the last column and the
// bottom-right cell included.
std::vector<Screen> changing_screens(unsigned seed, int count) {
  // A fixed seed repeats the same screens on each run, so the frame number in a failure can be
  // reproduced.
  std::mt19937 rng(seed);
  const auto below = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Plain letters first, then bytes that show as blanks, box pieces, arrows and shades. The order
  // matters: case 3 below draws from the first four only, to get a glyph that is not blank.
  const uint8_t glyphs[] = {'A',  'z',  '7',  '~',  ' ', 0,  255, 0xDA, 0xBF, 0xC0,
                            0xD9, 0xC4, 0xB3, 0xCD, 24,  25, 26,  27,   0xB1, 0xDB};
  // Background 0 to 7 above a foreground of 0 to 15: 3 and 10 give 0x3A. The top bit stays clear.
  const auto attr = [&] { return static_cast<uint8_t>(below(8) << 4 | below(16)); };
  // Kept across the whole loop: each frame is the previous one with one to four changes, which
  // puts the encoder's differences to the test and not just its full redraws.
  Screen s = filled(0x17);
  std::vector<Screen> out;
  for (int k = 0; k < count; ++k) {
    for (int op = below(4) + 1; op > 0; --op) {
      const int row = below(SCREEN_ROWS);
      const int column = below(SCREEN_COLUMNS);
      switch (below(5)) {
        case 0: {  // a box, or the blue that erases one
          // One past the last row, cut at the screen's edge: row 20 with a height of 12 gives 32,
          // held to 25. The box always has at least one cell.
          const int bottom = std::min(SCREEN_ROWS, row + 1 + below(12));
          const int right = std::min(SCREEN_COLUMNS, column + 1 + below(30));
          const uint8_t a = attr();
          for (int r = row; r < bottom; ++r)
            for (int c = column; c < right; ++c)
              s[static_cast<size_t>(r * SCREEN_COLUMNS + c)] = Cell{' ', a};
          break;
        }
        case 1: {  // a text
          const uint8_t a = attr();
          for (int c = column; c < std::min(SCREEN_COLUMNS, column + 1 + below(20)); ++c)
            s[static_cast<size_t>(row * SCREEN_COLUMNS + c)] = Cell{glyphs[below(std::size(glyphs))], a};
          break;
        }
        case 2: {  // a label repainted in other colours
          const uint8_t a = attr();
          // Only the attribute changes and the characters stay, so an encoder that compared
          // characters alone would miss it.
          for (int c = column; c < std::min(SCREEN_COLUMNS, column + 12); ++c)
            s[static_cast<size_t>(row * SCREEN_COLUMNS + c)].attr = a;
          break;
        }
        case 3:  // the last column, the bottom-right cell
          // A visible glyph at a row's end brings on the wrap, and the corner cell is the one that
          // could scroll the screen. If the row is the last one, the second assignment replaces
          // the first.
          s[static_cast<size_t>(row * SCREEN_COLUMNS + SCREEN_COLUMNS - 1)] = Cell{glyphs[below(4)], attr()};
          s[CELLS - 1] = Cell{glyphs[below(std::size(glyphs))], attr()};
          break;
        default:  // a blank whose foreground changes, which shows nothing
          s[static_cast<size_t>(row * SCREEN_COLUMNS + column)] = Cell{' ', attr()};
          break;
      }
    }
    out.push_back(s);
  }
  return out;
}

struct Terminal {
  const char* name;
  // A plain function pointer, which lambdas without captures convert to; each test calls it for a
  // fresh value that it may change.
  Capabilities (*caps)();
  int columns;
  int rows;
  // Has to agree with the glyph table that `caps` builds: UTF-8 glyphs need an emulator that
  // decodes UTF-8.
  bool utf8;
  std::string set_up;  // what the backend would have sent before
};

// googletest finds this by the argument's type and prints the name in place of the object's raw
// bytes.
void PrintTo(const Terminal& t, std::ostream* out) { *out << t.name; }

// Each kind of terminal with and without the repeat of the last glyph.
class EncoderOnTerminals : public ::testing::TestWithParam<std::tuple<Terminal, bool>> {};

// Each frame goes out after the last, and the emulator must show it whole;
// now and then something else scribbles on the terminal and the encoder is
// told to forget what it knew.
TEST_P(EncoderOnTerminals, ShowsEveryFrameAndPutsTheCursorWhereAsked) {
  const auto& [t, repeat] = GetParam();
  Capabilities caps = t.caps();
  // Set in both directions, since the terminal's own capabilities may have it or not: the one with
  // cursor addressing only gains it, an xterm loses it.
  if (repeat)
    caps.repeat_last = [](int n) { return csi(number(n) + "b"); };
  else
    caps.repeat_last = nullptr;
  Emulator e(t.columns, t.rows, t.utf8);
  e.feed(t.set_up);
  // Starts with the screen unknown, so the first frame clears it. Only the size has to be given,
  // and forget() leaves that alone.
  TerminalState state;
  state.columns = t.columns;
  state.rows = t.rows;
  std::mt19937 rng(7);
  int k = 0;
  for (const Screen& screen : changing_screens(11, 160)) {
    ++k;
    if (k % 40 == 0) {
      // Then the backend takes the terminal back with its set-up.
      e.feed("\x1b[31;43;1;7mscribble\x1b[5;5H" + std::string(t.utf8 ? "" : "\x1b(0") + t.set_up);
      // The scribble left other colours, bold, reverse, another cursor position and perhaps
      // another character set. Without this call the next frame would send differences from a
      // screen that is no longer there. It happens at frames 40, 80, 120 and 160.
      state.forget();
    }
    // About half the frames ask for no cursor; then it may end up anywhere and is not checked.
    std::optional<Place> cursor;
    if (rng() % 2 == 0) {
      // Often just past a row's end, where a deferred wrap would leave it.
      const int row = static_cast<int>(rng() % SCREEN_ROWS);
      cursor = Place{row, rng() % 3 == 0 ? 0 : static_cast<int>(rng() % SCREEN_COLUMNS)};
    }
    // encode_frame records the new screen in `state` as it goes, so its bytes must reach the
    // emulator exactly once and before the next call.
    e.feed(encode_frame(caps, screen, cursor, state));
    // Stops at the first wrong frame: the later ones build on it and would fail for the same
    // reason.
    ASSERT_TRUE(shows(e, caps, screen)) << "frame " << k;
    if (cursor) {
      ASSERT_EQ(e.cursor(), *cursor) << "frame " << k;
    }
  }
}

// Nine terminals, each with and without the repeat, make eighteen tests.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EncoderOnTerminals,
    ::testing::Combine(::testing::Values(Terminal{"Xterm16Colours", [] { return xterm(); }, 80, 25, true, ""},
                      Terminal{"LargerWindow", [] { return xterm(); }, 100, 30, true, ""},
                      Terminal{"EightColours", [] { return xterm(ColourMode::eight); }, 80, 25, true, ""},
                      Terminal{"LineDrawingSet", [] { return xterm(ColourMode::eight, false); }, 80, 25,
                               false, ""},
                      Terminal{"NoColours", [] { return xterm(ColourMode::none); }, 80, 25, true, ""},
                      Terminal{"TerminfoStrings", vt100_like, 80, 25, false, "\x1b(B\x1b)0"},
                      Terminal{"OnlyCursorAddressing", sparse, 80, 25, true, ""},
                      Terminal{"NoAutoMargins",
                               [] {
                                 // The flag and the terminal must agree, so this entry's `set_up`
                                 // turns wrapping off in the emulator as well.
                                 Capabilities c = xterm();
                                 c.auto_margins = false;
                                 return c;
                               },
                               80, 25, true, "\x1b[?7l"},
                      Terminal{"NoBackgroundErase",
                               [] {
                                 Capabilities c = xterm();
                                 c.erase_in_background = false;
                                 return c;
                               },
                               80, 25, true, ""}),
                       ::testing::Bool()),
    [](const auto& param) {
      // Test names must differ, so the runs with the repeat get a suffix: "NoColours" and
      // "NoColoursWithRepeat".
      return std::string(std::get<0>(param.param).name) + (std::get<1>(param.param) ? "WithRepeat" : "");
    });

// Moving a menu bar changes two labels in two colour pairs. Starting with the label whose colours
// are already set costs one colour change instead of two, so the order of the output follows the
// pen and not the rows.
TEST(ScreenEncoderTest, HighlightMoveRepaintsTheLabelInTheCurrentColoursFirst) {
  const Capabilities caps = xterm();
  constexpr uint8_t LABEL = 0x70;  // black on light grey
  constexpr uint8_t BAR = 0x0F;    // white on black
  Screen screen = filled(0x17);
  put(screen, 6, 6, "LINE SPACING", LABEL);
  put(screen, 8, 6, "FORM LENGTH ", LABEL);
  TerminalState state;
  // Called for its effect on `state`; the bytes of the first frame are checked elsewhere.
  encode_frame(caps, screen, std::nullopt, state);
  put(screen, 6, 6, "LINE SPACING", BAR);
  EXPECT_EQ(encode_frame(caps, screen, std::nullopt, state), csi("7;7H") + csi("97;40m") + "LINE SPACING");

  // The colours are still the bar's: the new bar goes first, and nothing
  // resets them at the end.
  put(screen, 6, 6, "LINE SPACING", LABEL);
  put(screen, 8, 6, "FORM LENGTH ", BAR);
  EXPECT_EQ(encode_frame(caps, screen, std::nullopt, state),
            csi("9;7H") + "FORM LENGTH " + csi("7;7H") + csi("30;47m") + "LINE SPACING");
  // Row 8 goes first again, but for another reason: the last frame ended in the label's colours,
  // and now row 8 is the label. Before, the pen held the bar's colours and row 8 was the bar.
  put(screen, 8, 6, "FORM LENGTH ", LABEL);
  put(screen, 6, 6, "LINE SPACING", BAR);
  EXPECT_EQ(encode_frame(caps, screen, std::nullopt, state),
            csi("9;7H") + "FORM LENGTH " + csi("7;7H") + csi("97;40m") + "LINE SPACING");
}

TEST(ScreenEncoderTest, SendsNothingForCellsThatLookAlike) {
  struct Case {
    const char* what;
    ColourMode colours;
    Cell before;
    Cell after;
  };
  // Each pair differs in its bytes but gives the same Look. Under eight colours, for example, 'A'
  // in 0x00 is black on black and becomes a blank on black, just like ' ' in 0x07.
  const Case cases[] = {
      {"a blank's foreground", ColourMode::sixteen, {' ', 0x17}, {' ', 0x1E}},
      {"blank bytes", ColourMode::sixteen, {0, 0x17}, {255, 0x14}},
      {"black on black as a blank", ColourMode::eight, {'A', 0x00}, {' ', 0x07}},
      {"dark colours without colours", ColourMode::none, {'A', 0x01}, {'A', 0x04}},
      {"bright colours without colours", ColourMode::none, {'A', 0x7F}, {'A', 0x7C}},
  };
  for (const Case& c : cases) {
    const Capabilities caps = xterm(c.colours);
    Screen screen = filled(0x17);
    screen[500] = c.before;
    TerminalState state;
    encode_frame(caps, screen, std::nullopt, state);
    // Taken before the change, to show that one frame is enough for the encoder to know the
    // screen; an empty answer after the change then means that the two cells look alike.
    EXPECT_EQ(encode_frame(caps, screen, std::nullopt, state), "") << c.what << ": the same screen";
    screen[500] = c.after;
    EXPECT_EQ(encode_frame(caps, screen, std::nullopt, state), "") << c.what;
  }
}

TEST(ScreenEncoderTest, ColourChangesTakeTheShortestForm) {
  struct Case {
    const char* what;
    ColourMode colours;
    bool ansi;
    Cell before;
    Cell after;
    std::string change;
  };
  // PC attributes and ANSI number red and blue the other way round: foreground 4 is sent as 31 and
  // background 1 as <bg4>. Bold and reverse have no switch of their own to turn them off here, so
  // losing one takes a reset, after which the colours are sent again: 0x0F to 0x07 gives
  // "0;37;40m".
  const Case cases[] = {
      {"same colours", ColourMode::sixteen, true, {'A', 0x1F}, {'B', 0x1F}, ""},
      {"both colours", ColourMode::sixteen, true, {'A', 0x1F}, {'B', 0x70}, csi("30;47m")},
      {"foreground only, PC red", ColourMode::sixteen, true, {'A', 0x1F}, {'B', 0x14}, csi("31m")},
      {"a blank keeps the foreground", ColourMode::sixteen, true, {'A', 0x1F}, {' ', 0x70}, csi("47m")},
      {"bright as bold", ColourMode::eight, true, {'A', 0x07}, {'B', 0x0F}, csi("1m")},
      {"bold off resets", ColourMode::eight, true, {'A', 0x0F}, {'B', 0x07}, csi("0;37;40m")},
      {"reverse and bold", ColourMode::none, true, {'A', 0x07}, {'B', 0x7F}, csi("1;7m")},
      {"reverse off", ColourMode::none, true, {'A', 0x70}, {'B', 0x07}, csi("0m")},
      {"terminfo: bold", ColourMode::eight, false, {'A', 0x07}, {'B', 0x0F}, "<bold>"},
      {"terminfo: background", ColourMode::eight, false, {'A', 0x07}, {'B', 0x17}, "<bg4>"},
      {"terminfo: bold off", ColourMode::eight, false, {'A', 0x0F}, {'B', 0x07}, "<sgr0><op><fg7><bg0>"},
  };
  for (const Case& c : cases) {
    Capabilities caps = xterm(c.colours);
    if (!c.ansi) {
      // Readable markers instead of escape sequences, so that the expected text shows which
      // strings went out and in which order.
      caps.ansi = false;
      caps.attributes_off = "<sgr0>";
      caps.default_colours = "<op>";
      caps.bold = "<bold>";
      caps.foreground = [](int n) { return "<fg" + number(n) + ">"; };
      caps.background = [](int n) { return "<bg" + number(n) + ">"; };
    }
    // Blanks on black, which the clear alone can provide. The cell at index 0 is then the last one
    // written, and the pen holds exactly the `before` look.
    Screen screen = filled(0x07);
    screen[0] = c.before;
    TerminalState state;
    encode_frame(caps, screen, std::nullopt, state);
    screen[0] = c.after;
    // The cursor stands in column 1 after the first glyph, and the carriage return is the shortest
    // way back to column 0.
    EXPECT_EQ(encode_frame(caps, screen, std::nullopt, state),
              "\r" + c.change + static_cast<char>(c.after.ch))
        << c.what;
  }
}

TEST(ScreenEncoderTest, AnUnknownScreenIsClearedInTheBackgroundMostBlanksWant) {
  Screen screen = filled(0x17);
  put(screen, 0, 1, "X", 0x1F);
  TerminalState state;
  const std::string first = encode_frame(xterm(), screen, std::nullopt, state);
  // The blank before the glyph is written again: shorter than a move.
  EXPECT_EQ(first, csi("0;97;44m") + csi("H") + csi("2J") + " X");

  // Larger than the screen: the rest stays in the terminal's own colours,
  // so every cell is written.
  TerminalState larger;
  larger.columns = 100;
  larger.rows = 30;
  const std::string all = encode_frame(xterm(), screen, std::nullopt, larger);
  // rfind with position 0 tests for a prefix. A clear in blue would also fill the columns from 80
  // and the rows from 25, so here the default colours go first.
  EXPECT_EQ(all.rfind(csi("0m") + csi("H") + csi("2J"), 0), 0u) << all.substr(0, 40);

  // Once known, it stays known; forgotten, it is cleared again.
  EXPECT_EQ(encode_frame(xterm(), screen, std::nullopt, state), "");
  state.forget();
  EXPECT_EQ(encode_frame(xterm(), screen, std::nullopt, state), first);
}

// A terminal without bce erases in its own colours, whatever the pen: the
// clear of an unknown screen goes out in the default colours, and blanks
// are written, never erased. libvterm erases in the pen's colour either
// way, so only the bytes tell.
TEST(ScreenEncoderTest, WithoutBackgroundEraseClearsInDefaultColoursAndErasesNothing) {
  Screen screen = filled(0x17);
  put(screen, 0, 1, "X", 0x1F);
  // Forty letters in row 5, columns 10 to 49. Going back to `screen` afterwards leaves one long
  // run of blanks to restore.
  Screen label = screen;
  put(label, 5, 10, std::string(40, 'A'), 0x1F);
  for (const bool bce : {true, false}) {
    Capabilities caps = xterm();
    caps.erase_in_background = bce;
    TerminalState state;
    const std::string first = encode_frame(caps, screen, std::nullopt, state);
    encode_frame(caps, label, std::nullopt, state);
    // The label goes: forty blanks where it stood.
    const std::string blanks = encode_frame(caps, screen, std::nullopt, state);
    if (bce) {
      EXPECT_EQ(first, csi("0;97;44m") + csi("H") + csi("2J") + " X");
      // The cursor is still on row 5 after the label, so a column move is enough, and the pen's
      // background is already blue. One erase covers the forty cells.
      EXPECT_EQ(blanks, csi("11G") + csi("40X"));
    } else {
      EXPECT_EQ(first.rfind(csi("0m") + csi("H") + csi("2J"), 0), 0u) << first.substr(0, 40);
      // One written blank and 39 repeats make the same forty cells.
      EXPECT_EQ(blanks, csi("11G") + " " + csi("39b"));
    }
  }
}

// On a terminal that wraps at once, a glyph in the last cell would push the whole screen up a
// line. The encoder has to turn wrapping off around that glyph or, where it cannot, leave the cell
// unwritten.
TEST(ScreenEncoderTest, TheBottomRightCellNeverScrolls) {
  struct Case {
    const char* what;
    bool auto_margins;
    bool deferred;
    bool margins;
    int columns;
    std::string written;  // "" when it must not be written
  };
  const Case cases[] = {
      {"deferred wrap", true, true, true, 80, "X"},
      {"immediate wrap, margins turned off around it", true, false, true, 80, csi("?7l") + "X" + csi("?7h")},
      {"immediate wrap and nothing to stop it", true, false, false, 80, ""},
      {"no wrap at all", false, false, false, 80, "X"},
      {"not the terminal's last cell", true, false, false, 81, "X"},
  };
  for (const Case& c : cases) {
    Capabilities caps = xterm();
    caps.auto_margins = c.auto_margins;
    caps.wrap_deferred = c.deferred;
    if (!c.margins) caps.margins_off = caps.margins_on = "";
    Screen screen = filled(0x17);
    TerminalState state;
    // Only the width varies. With 81 columns the console's last cell has one more to its right, so
    // writing it cannot wrap.
    state.columns = c.columns;
    encode_frame(caps, screen, std::nullopt, state);
    screen[CELLS - 1] = Cell{'X', 0x1F};
    const std::string out = encode_frame(caps, screen, std::nullopt, state);
    if (c.written.empty()) {
      EXPECT_EQ(out.find('X'), std::string::npos) << c.what;
    } else {
      // Searches for the part that matters, as the move to the corner and a colour change come
      // before it.
      EXPECT_NE(out.find(c.written), std::string::npos) << c.what << ": " << out;
      // What follows does not trust a cursor that may wait to wrap at the screen's end.
      if (c.columns == SCREEN_COLUMNS) {
        EXPECT_FALSE(state.cursor.has_value()) << c.what;
      }
    }
  }
}

TEST(ScreenEncoderTest, LineDrawingGlyphsSwitchTheCharacterSetOncePerRun) {
  const Capabilities caps = xterm(ColourMode::sixteen, false);
  Screen screen = filled(0x17);
  TerminalState state;
  encode_frame(caps, screen, std::nullopt, state);
  put(screen, 2, 10, "\xDA\xC4\xC4\xBF", 0x1F);
  // A separate call because a hex escape takes in every hex digit that follows: "\xBF" directly
  // before "AB" would be read as one long number.
  put(screen, 2, 14, "AB", 0x1F);
  EXPECT_EQ(encode_frame(caps, screen, std::nullopt, state),
            csi("3;11H") + csi("97m") + "\x1b(0lqqk\x1b(BAB");
}

TEST(ScreenEncoderTest, MessageOnAClearedScreenInTheTerminalsOwnColours) {
  const Capabilities caps = xterm();
  Screen screen = filled(0x17);
  TerminalState state;
  encode_frame(caps, screen, std::nullopt, state);
  // Places count from 0: {12, 20} is sent as "13;21H".
  const MessageLine lines[] = {{{12, 20}, "Enlarge the window"}, {{13, 22}, "to 80x23"}};
  EXPECT_EQ(encode_message(caps, state, lines), csi("0m") + csi("H") + csi("2J") + csi("13;21H") +
                                                    "Enlarge the window" + csi("14;23H") + "to 80x23");
  EXPECT_FALSE(state.screen_known);
  // The clear comes directly after a single colour sequence at the start of the output. The screen
  // holds only blanks, so that sequence names a background and no foreground.
  EXPECT_EQ(encode_frame(caps, screen, std::nullopt, state).find(csi("H") + csi("2J")), csi("0;44m").size());
}

TEST(ScreenEncoderTest, GlyphsAsTheLocaleAndTheTerminalAllow) {
  struct Case {
    const char* what;
    bool utf8;
    const char* line_drawing;
    uint8_t byte;
    std::string bytes;
    bool in_line_set;
  };
  // The arrow, byte 24, shows the order of choice: with a '-' pair in the set it is drawn from
  // there, without one it falls back to the ASCII '^'. The double line has no counterpart in the
  // set and takes the single one.
  const Case cases[] = {
      {"UTF-8 corner", true, "", 0xDA, "\u250C", false},
      {"UTF-8 arrow", true, "", 24, "\u2191", false},
      {"UTF-8 letter", true, "", 'A', "A", false},
      {"blank bytes", true, "", 0, " ", false},
      {"blank 255", false, XTERM_LINE_DRAWING, 255, " ", false},
      {"line-drawing corner", false, XTERM_LINE_DRAWING, 0xDA, "l", true},
      {"double line as single", false, XTERM_LINE_DRAWING, 0xCD, "q", true},
      {"arrow the set lacks", false, XTERM_LINE_DRAWING, 24, "^", false},
      {"arrow of the Linux console's set", false, "++,,--..00``aajjkkllmmqqxx", 24, "-", true},
      {"corner without a set", false, "", 0xDA, "+", false},
      {"no ASCII stand-in", false, "", 0xE0, "?", false},
  };
  for (const Case& c : cases) {
    // Copied on purpose: the table is a temporary that ends with this statement, and a reference
    // into it would be left dangling.
    const Glyph g = make_glyph_table(c.utf8, c.line_drawing)[c.byte];
    EXPECT_EQ(g.bytes, c.bytes) << c.what;
    EXPECT_EQ(g.line_drawing, c.in_line_set) << c.what;
  }
}

TEST(ScreenEncoderTest, LooksInEachColourMode) {
  constexpr int8_t ANY = Pen::ANY;
  constexpr int8_t DEF = Pen::DEFAULT;
  struct Case {
    const char* what;
    ColourMode colours;
    Cell cell;
    // In the order foreground, background, bold, reverse, with colours already in ANSI numbers.
    Pen pen;
    bool blank;
  };
  // With eight colours, 0x08 is not a blank although both colour numbers are 0, because bold makes
  // the foreground visible as dark grey. Without colours, only a light grey background turns into
  // reverse: 0x70 does, 0x1F does not.
  const Case cases[] = {
      {"white on blue", ColourMode::sixteen, {'A', 0x1F}, {15, 4, 0, 0}, false},
      {"red on light grey", ColourMode::sixteen, {'A', 0x74}, {1, 7, 0, 0}, false},
      {"a blank", ColourMode::sixteen, {' ', 0x1F}, {ANY, 4, ANY, 0}, true},
      {"bright as bold", ColourMode::eight, {'A', 0x0F}, {7, 0, 1, 0}, false},
      {"black on black is a blank", ColourMode::eight, {'A', 0x00}, {ANY, 0, ANY, 0}, true},
      {"dark grey on black", ColourMode::eight, {'A', 0x08}, {0, 0, 1, 0}, false},
      {"light grey background as reverse", ColourMode::none, {'A', 0x70}, {DEF, DEF, 0, 1}, false},
      {"bright as bold, no colours", ColourMode::none, {'A', 0x1F}, {DEF, DEF, 1, 0}, false},
      {"a reverse blank", ColourMode::none, {' ', 0x7F}, {DEF, DEF, ANY, 1}, true},
  };
  for (const Case& c : cases) {
    const Capabilities caps = xterm(c.colours);
    const Look l = look_of(caps, c.cell);
    EXPECT_EQ(l.pen, c.pen) << c.what;
    // Compares the bytes, since different code page bytes can show as the same blank.
    EXPECT_EQ(l.glyph->bytes == " ", c.blank) << c.what;
  }
}

}  // namespace
}  // namespace vsw

namespace vsw {
namespace {

TEST(ScreenEncoderTest, RunsOfOneGlyphAreRepeatedWhereThatIsShorter) {
  struct Case {
    const char* what;
    bool utf8;
    bool has_repeat;
    int column;
    std::string text;
    std::string sent;  // after the move to row 3, `column`
  };
  const std::string line(20, '\xC4');
  // A repeat pays only when its sequence is shorter than the glyphs it replaces: for "AAA" it
  // would take four bytes to save two. In the last case one A and 17 repeats fill columns 60 to
  // 77, and the two that reach the edge are written out.
  const Case cases[] = {
      {"a line in UTF-8", true, true, 10, line, "\u2500" + csi("19b")},
      {"too short to pay", true, true, 10, "AAA", "AAA"},
      {"letters then a run", true, true, 10, "AB" + std::string(12, 'B'), "AB" + csi("12b")},
      {"no repeat on this terminal", true, false, 10, "AAAAAAAA", "AAAAAAAA"},
      {"the line-drawing set is never repeated", false, true, 10, line, "\x1b(0" + std::string(20, 'q')},
      {"the last two columns written plainly", true, true, 60, std::string(20, 'A'), "A" + csi("17b") + "AA"},
  };
  for (const Case& c : cases) {
    Capabilities caps = xterm(ColourMode::sixteen, c.utf8);
    if (!c.has_repeat) caps.repeat_last = nullptr;
    Screen screen = filled(0x17);
    TerminalState state;
    encode_frame(caps, screen, std::nullopt, state);
    put(screen, 3, c.column, c.text, 0x1F);
    EXPECT_EQ(encode_frame(caps, screen, std::nullopt, state),
              csi("4;" + number(c.column + 1) + "H") + csi("97m") + c.sent)
        << c.what;
  }
}

TEST(ScreenEncoderTest, RowChangesTakeTheCheapestMove) {
  struct Case {
    const char* what;
    int column;
    int width;
    std::string between;  // from the first row's end to the second row's start
  };
  // Each expected move is the shortest in bytes. Two backspaces and a line feed take three, and a
  // counted move back by two would already need four on its own; for six cells the count wins with
  // four against six. From column 0 a carriage return does it in one.
  const Case cases[] = {
      {"back two cells and down", 10, 2, "\b\b\n"},
      {"back by a count and down", 10, 6, csi("6D") + "\n"},
      {"to the line start and down", 0, 6, "\r\n"},
  };
  for (const Case& c : cases) {
    const Capabilities caps = xterm();
    Screen screen = filled(0x17);
    TerminalState state;
    encode_frame(caps, screen, std::nullopt, state);
    const std::string text(static_cast<size_t>(c.width), 'X');
    put(screen, 5, c.column, text, 0x1F);
    put(screen, 6, c.column, text, 0x1F);
    const std::string out = encode_frame(caps, screen, std::nullopt, state);
    // The first frame left the cursor home: a row move alone reaches column 0.
    const std::string head =
        (c.column == 0 ? csi("6d") : csi("6;" + number(c.column + 1) + "H")) + csi("97m");
    // The same saving applies inside a row: six X's go out as one and "5b", five bytes in all,
    // while two are written plainly.
    const std::string row = c.width > 4 ? "X" + csi(number(c.width - 1) + "b") : text;
    EXPECT_EQ(out, head + row + c.between + row) << c.what;
  }
}

}  // namespace
}  // namespace vsw

namespace vsw {
namespace {

// Row versions let a frame pass over rows the console did not write; once
// the encoder forgets the terminal, every row counts again.
TEST(ScreenEncoderTest, RowsWhoseVersionStandsAreNotLookedAt) {
  const Capabilities caps = xterm();
  Screen screen = filled(0x17);
  RowVersions versions{};
  TerminalState state;
  encode_frame(caps, screen, std::nullopt, state, &versions);
  // Changes the cells without a new version, which the console would not do. The empty answer
  // shows that the encoder went by the version and did not compare the row.
  put(screen, 3, 10, "AB", 0x1F);
  EXPECT_EQ(encode_frame(caps, screen, std::nullopt, state, &versions), "") << "row 3 kept its version";
  // Any value other than the recorded one counts as a change. The skipped letters are still
  // missing from what the encoder believes is shown, so they are sent now.
  versions[3] = 1;
  EXPECT_EQ(encode_frame(caps, screen, std::nullopt, state, &versions), csi("4;11H") + csi("97m") + "AB");
  put(screen, 5, 0, "C", 0x1F);
  // Drops the recorded versions along with the screen, so row 5 is drawn although its version
  // never moved.
  state.forget();
  EXPECT_NE(encode_frame(caps, screen, std::nullopt, state, &versions).find('C'), std::string::npos)
      << "a forgotten screen is drawn whole";
  // Again without a new version, but this time the call passes no versions at all.
  put(screen, 6, 0, "D", 0x1F);
  EXPECT_NE(encode_frame(caps, screen, std::nullopt, state).find('D'), std::string::npos)
      << "without versions every row is looked at";
}

}  // namespace
}  // namespace vsw

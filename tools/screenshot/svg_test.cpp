/*
 * Draws on a Console and compares pieces of the SVG text that render_svg makes of it. The expected
 * positions follow from 1-based columns and rows, cells of 10 by 20 units and a text baseline 15
 * units below the top of a cell. The scripted keys are there only because a Console is constructed
 * with them.
 */
#include "screenshot/svg.h"

#include <gtest/gtest.h>

#include <string>

#include "testkit/scripted_keys.h"

namespace vsw {
namespace {

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SvgTest : public ::testing::Test {
 protected:
  // Writes `text` at screen (column, row) in the given colours.
  void put(int column, int row, uint8_t fg, uint8_t bg, const char* text) {
    // The full-screen window makes window coordinates equal screen coordinates. The text is passed
    // as the format itself, so it must hold no percent sign.
    con.set_window(1, 1, 80, 25);
    con.set_foreground(fg);
    con.set_background(bg);
    con.move_cursor(static_cast<int16_t>(column), static_cast<int16_t>(row));
    con.write_formatted(text);
  }

  // Declared before con, which is constructed with it: members are initialised in this order.
  ScriptedKeys keys;
  Console con{keys};
};

TEST_F(SvgTest, BlankScreenIsOneBlackRectPerRowAndNoText) {
  const std::string svg = render_svg(con, "");
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  EXPECT_NE(svg.find("width=\"800\" height=\"500\" viewBox=\"0 0 800 500\""), std::string::npos);
  EXPECT_EQ(count(svg, "<rect "), 25u);
  EXPECT_EQ(count(svg, "width=\"800\" height=\"20\" fill=\"#000000\""), 25u);
  EXPECT_EQ(count(svg, "<text"), 0u);
  EXPECT_EQ(count(svg, "<title>"), 0u);
}

TEST_F(SvgTest, BackgroundRunsBecomeRectsAtTheirColumns) {
  put(3, 2, WHITE, BLUE, "A<&>B");
  const std::string svg = render_svg(con, "");
  // The text fills columns 3 to 7: two black cells before it (0 to 20), five blue ones (20 to 70),
  // and 73 black ones up to 800.
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"20\" width=\"20\" height=\"20\" fill=\"#000000\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"20\" y=\"20\" width=\"50\" height=\"20\" fill=\"#0000AA\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"70\" y=\"20\" width=\"730\" height=\"20\" fill=\"#000000\"/>"),
            std::string::npos);
  // Row 2 gives three rectangles and the other 24 rows one each: 3 + 24 = 27.
  EXPECT_EQ(count(svg, "<rect "), 27u);
}

TEST_F(SvgTest, TextIsEscapedAndPinnedToItsCells) {
  put(3, 2, WHITE, BLUE, "A<&>B");
  const std::string svg = render_svg(con, "");
  // Row 2 has its baseline at 20 + 15 = 35. textLength counts cells, not escaped characters: five
  // cells make 50, though the markup is 15 characters long.
  EXPECT_NE(svg.find("<text x=\"20\" y=\"35\" textLength=\"50\" lengthAdjust=\"spacingAndGlyphs\" "
                     "fill=\"#FFFFFF\">A&lt;&amp;&gt;B</text>"),
            std::string::npos);
}

TEST_F(SvgTest, ForegroundRuns) {
  struct Case {
    const char* what;
    uint8_t second_fg;
    const char* expected;  // the <text> elements of row 5, in order
  };
  // Row 5 has its baseline at 4 * 20 + 15 = 95. AB takes columns 1 and 2, the blanks 3 and 4, CD 5
  // and 6, and E 7, hence x values of 0, 40 and 60.
  const Case cases[] = {
      {"blanks end a run, so each run starts at its own column", BLACK,
       "<text x=\"0\" y=\"95\" textLength=\"20\" lengthAdjust=\"spacingAndGlyphs\" "
       "fill=\"#000000\">AB</text>\n"
       "<text x=\"40\" y=\"95\" textLength=\"30\" lengthAdjust=\"spacingAndGlyphs\" "
       "fill=\"#000000\">CDE</text>\n"},
      {"a new colour starts a new run without a blank", RED,
       "<text x=\"0\" y=\"95\" textLength=\"20\" lengthAdjust=\"spacingAndGlyphs\" "
       "fill=\"#000000\">AB</text>\n"
       "<text x=\"40\" y=\"95\" textLength=\"20\" lengthAdjust=\"spacingAndGlyphs\" "
       "fill=\"#AA0000\">CD</text>\n"
       "<text x=\"60\" y=\"95\" textLength=\"10\" lengthAdjust=\"spacingAndGlyphs\" "
       "fill=\"#000000\">E</text>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedKeys none;
    Console fresh(none);
    fresh.set_background(LIGHT_GREY);
    fresh.clear_window();
    fresh.move_cursor(1, 5);
    fresh.set_foreground(BLACK);
    fresh.write_formatted("AB");
    fresh.set_foreground(WHITE);
    fresh.write_formatted("  ");  // a blank's own colour never shows
    fresh.set_foreground(c.second_fg);
    fresh.write_formatted("CD");
    fresh.set_foreground(BLACK);
    fresh.write_formatted("E");
    const std::string svg = render_svg(fresh, "");
    const size_t first = svg.find("<text x=\"0\" y=\"95\"");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(svg.substr(first, std::string(c.expected).size()), c.expected);
    // The comparison above covers only as much text as is expected; the count shows that no
    // further run follows.
    EXPECT_EQ(count(svg, "<text"), count(c.expected, "<text"));
  }
}

TEST_F(SvgTest, ColoursAndGlyphs) {
  struct Case {
    const char* what;
    uint8_t attr;
    uint8_t byte;
    const char* rect_fill;
    const char* text;  // empty: no ink
  };
  // attr holds the foreground in its low four bits and the background in bits 4 to 6: 0x6E is
  // colour 14 on 6. In 0x9F bit 7 is set too, and the background is still 1, blue.
  const Case cases[] = {
      {"box corner", 0x7F, 218, "#AAAAAA", "fill=\"#FFFFFF\">\u250C</text>"},
      {"underline glyph in yellow on brown", 0x6E, 205, "#AA5500", "fill=\"#FFFF55\">\u2550</text>"},
      {"legend arrow", 0x74, 24, "#AAAAAA", "fill=\"#AA0000\">\u2191</text>"},
      {"the blink bit does not brighten the background", 0x9F, 'x', "#0000AA", "fill=\"#FFFFFF\">x</text>"},
      {"dark grey on blue", 0x18, '#', "#0000AA", "fill=\"#555555\">#</text>"},
      {"byte 0 shows no ink", 0x4F, 0, "#AA0000", ""},
      {"byte 255 shows no ink", 0x4F, 255, "#AA0000", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedKeys none;
    Console fresh(none);
    // Bit 7 goes in with the foreground, since the background is cut to three bits; the assertion
    // below makes sure the console stored the intended byte.
    fresh.set_foreground(c.attr & 0x8F);
    fresh.set_background((c.attr >> 4) & 0x07);
    fresh.move_cursor(1, 1);
    // Passing the byte through %c lets byte 0 be written, which would otherwise end the C string.
    fresh.write_formatted("%c", static_cast<int>(c.byte));
    ASSERT_EQ(fresh.cell(1, 1).attr, c.attr);
    const std::string svg = render_svg(fresh, "");
    // The rest of the row stays black, so the coloured run is exactly one cell, 10 units wide.
    EXPECT_NE(svg.find(std::string("<rect x=\"0\" y=\"0\" width=\"10\" height=\"20\" fill=\"") + c.rect_fill),
              std::string::npos);
    if (*c.text == '\0') {
      EXPECT_EQ(count(svg, "<text"), 0u);
    } else {
      EXPECT_NE(svg.find(c.text), std::string::npos);
    }
  }
}

TEST_F(SvgTest, TitleIsEscapedAndKeepsItsUtf8) {
  const std::string svg = render_svg(con, "PAPER > LINE SPACING & \u2192 more");
  // The arrow's UTF-8 bytes are all above 0x7F, so the escaping passes them through.
  EXPECT_NE(svg.find("<title>PAPER &gt; LINE SPACING &amp; \u2192 more</title>"), std::string::npos);
}

TEST(PcColour, StandardVgaPalette) {
  const char* expected[] = {"#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA",
                            "#AA5500", "#AAAAAA", "#555555", "#5555FF", "#55FF55", "#55FFFF",
                            "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};
  for (int i = 0; i < 16; ++i) EXPECT_STREQ(pc_colour(i), expected[i]) << i;
}

}  // namespace
}  // namespace vsw

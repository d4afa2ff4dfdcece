/*
 * Feeds byte strings to a Utf8Decoder one byte at a time and compares the log of its answers with
 * the expected one, so a case fixes at which byte a verdict falls, not only what it is.
 */
#include "screen/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vsw {
namespace {

// Every step a byte string takes, with the code point of each character.
std::string steps(const std::string& bytes) {
  Utf8Decoder d;
  std::string out;
  for (const char c : bytes) {
    switch (d.feed(static_cast<uint8_t>(c))) {
      case Utf8Step::incomplete:
        out += '.';
        break;
      case Utf8Step::character:
        // The number is decimal: C3 A9 carries 3 and 41, and 3 * 64 + 41 gives "U+233".
        out += "U+" + std::to_string(d.code_point()) + ' ';
        break;
      case Utf8Step::invalid:
        out += "bad ";
        break;
      // The cutting byte is not fed again here, so E2 94 41 logs "..cut " without a U+65.
      case Utf8Step::interrupted:
        out += "cut ";
        break;
    }
  }
  return out + (d.pending() ? "pending" : "");
}

TEST(Utf8DecoderTest, StepsOfEachKindOfSequence) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string steps;
  };
  const std::vector<Case> cases = {
      {"ASCII", "A", "U+65 "},
      {"two bytes", "\xC3\xA9", ".U+233 "},
      {"three bytes", "\xE2\x94\x82", "..U+9474 "},
      {"four bytes", "\xF0\x9F\x98\x80", "...U+128512 "},
      {"the last code point", "\xF4\x8F\xBF\xBF", "...U+1114111 "},
      {"beyond the last code point", "\xF4\x90\x80\x80", "...bad "},
      {"overlong, told at its end", "\xE0\x80\xAF", "..bad "},
      {"surrogate", "\xED\xA0\x80", "..bad "},
      {"lead bytes that only start overlong forms", "\xC0\xC1", "bad bad "},
      {"lead bytes beyond U+10FFFF", "\xF5\xFF", "bad bad "},
      {"stray continuation", "\x80", "bad "},
      {"cut by ASCII, which starts afresh",
       "\xE2\x94"
       "A",
       "..cut "},
      {"unfinished", "\xE2\x94", "..pending"},
  };
  for (const Case& c : cases) EXPECT_EQ(steps(c.bytes), c.steps) << c.what;

  // E2 alone leaves a sequence open; had reset() kept it, 'a' would come back as interrupted.
  Utf8Decoder d;
  d.feed(0xE2);
  d.reset();
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(d.feed('a'), Utf8Step::character);
}

}  // namespace
}  // namespace vsw

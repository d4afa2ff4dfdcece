/*
 * Tables of words pin which of the three readings a word gets, the bytes that come out, and the
 * refusal of malformed 0x words.
 */
#include "screenshot/key_script.h"

#include <gtest/gtest.h>

namespace vsw {
namespace {

TEST(KeyScript, WordsBecomeTheBytesTheConsoleDelivers) {
  struct Case {
    std::vector<std::string> words;
    std::vector<uint8_t> bytes;
  };
  // An arrow key delivers two bytes, a 0 and then its code, so four arrows make eight bytes.
  const Case cases[] = {
      {{}, {}},
      {{"up", "down", "left", "right"}, {0, 72, 0, 80, 0, 75, 0, 77}},
      {{"enter", "esc", "backspace", "tab", "tilde"}, {13, 27, 8, 9, 126}},
      {{"0x03", "0X1b", "0xff"}, {3, 27, 255}},
      {{"~", "PM", "Down"}, {'~', 'P', 'M', 'D', 'o', 'w', 'n'}},  // names are lower case
      {{"0x"}, {'0', 'x'}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto bytes = parse_key_script(c.words, error);
    ASSERT_TRUE(bytes.has_value()) << error;
    EXPECT_EQ(*bytes, c.bytes);
  }
}

TEST(KeyScript, AHexWordThatIsNoByteIsRefused) {
  for (const char* word : {"0x1", "0x123", "0xZZ", "0x-1"}) {
    std::string error;
    // The good word in front shows that one bad word refuses the whole script.
    const std::vector<std::string> words = {"down", word};
    EXPECT_FALSE(parse_key_script(words, error).has_value()) << word;
    EXPECT_NE(error.find(word), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vsw

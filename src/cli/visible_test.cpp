#include "cli/visible.h"

#include <gtest/gtest.h>

#include <string>

namespace vsw::cli {
namespace {

TEST(Visible, ShowsWhatATerminalWouldActOnAsEscapes) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"TEMP.FIL", "TEMP.FIL"},
      {"C:\\TEMP\\A B.FIL", "C:\\TEMP\\A B.FIL"},  // backslashes and blanks stand
      {"-\x1b[2J", "-\\e[2J"},
      {"x\x1b]0;t\a", "x\\e]0;t\\a"},
      {"a\tb\nc\rd\b\v\f", "a\\tb\\nc\\rd\\b\\v\\f"},
      {std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f"},
      {"\x9b"
       "2J",
       "\\x9b2J"},  // 8-bit CSI alone
      {"\xc2\x9b"
       "2J",
       "\\u009b2J"},  // the same in UTF-8
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\u0080\\u009f\xc2\xa0"},
      {"caf\xc3\xa9 \xd0\x9b \xe2\x82\xac \xf0\x9f\x96\xa8",
       "caf\xc3\xa9 \xd0\x9b \xe2\x82\xac \xf0\x9f\x96\xa8"},
      {"caf\xe9", "caf\\xe9"},                       // Latin-1, not UTF-8
      {"\xc0\x9b", "\\xc0\\x9b"},                    // overlong
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe2\x82", "\\xe2\\x82"},                    // cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(visible(c.name), c.shown);
  }
}

TEST(Visible, LeavesNoByteATerminalActsOn) {
  for (int c = 0; c < 256; ++c)
    for (const std::string& name :
         {std::string(1, static_cast<char>(c)), "\xc2" + std::string(1, static_cast<char>(c))}) {
      const std::string out = visible(name);
      for (size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<unsigned char>(out[i]);
        EXPECT_FALSE(b < 0x20 || b == 0x7f) << c;
        // A byte from 0x80 up is only ever part of a well-formed character above U+009F.
        if (b == 0xc2) {
          EXPECT_GE(static_cast<unsigned char>(out.at(i + 1)), 0xa0) << c;
        }
        if (b >= 0x80 && b < 0xc0 && (i == 0 || static_cast<unsigned char>(out[i - 1]) < 0x80))
          ADD_FAILURE() << c;
      }
    }
}

}  // namespace
}  // namespace vsw::cli

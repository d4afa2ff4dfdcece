// UTF-8 read a byte at a time: the one decoder behind the keyboard, the
// sibling's JSON output and the test harness, so that they agree on what a
// well-formed character is. (Encoding is append_utf8 in cp437.h.)
#pragma once

#include <cstdint>

namespace vsw {

// What one byte did to the character being read.
enum class Utf8Step : uint8_t {
  incomplete,   // a lead or continuation byte: the character is not complete yet
  character,    // a well-formed character is complete: see code_point()
  invalid,      // the bytes since the last step other than incomplete form no character
  interrupted,  // this byte cannot continue the pending character, which is given
                // up; the byte itself starts afresh and must be fed again
};

class Utf8Decoder {
 public:
  // Overlong forms, surrogates and code points beyond U+10FFFF are told
  // once the last byte of their length has come, so that such a character is
  // one invalid step however many bytes it has.
  constexpr Utf8Step feed(uint8_t byte) {
    if (needed_ == 0) {
      if (byte < 0x80) {
        code_point_ = byte;
        return Utf8Step::character;
      }
      // C0 and C1 can only start overlong forms, F5 and up only code points
      // beyond U+10FFFF; 80 to BF continue a character that is not there.
      if (byte < 0xC2 || byte > 0xF4) return Utf8Step::invalid;
      length_ = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      needed_ = length_ - 1;
      code_point_ = byte & (0x7Fu >> length_);
      return Utf8Step::incomplete;
    }
    if ((byte & 0xC0) != 0x80) {
      needed_ = 0;
      return Utf8Step::interrupted;
    }
    code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
    if (--needed_ > 0) return Utf8Step::incomplete;
    constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool well_formed = code_point_ >= SMALLEST[length_] && code_point_ <= 0x10FFFF &&
                             (code_point_ < 0xD800 || code_point_ > 0xDFFF);
    return well_formed ? Utf8Step::character : Utf8Step::invalid;
  }

  // The character of the last `character` step.
  constexpr char32_t code_point() const { return code_point_; }
  // Some bytes of a character have come, not all.
  constexpr bool pending() const { return needed_ > 0; }
  constexpr void reset() { needed_ = 0; }

 private:
  char32_t code_point_ = 0;
  int length_ = 0;
  int needed_ = 0;
};

}  // namespace vsw

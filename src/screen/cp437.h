// Code page 437: the glyph of every byte the console can hold, as Unicode,
// and a plain ASCII stand-in for displays that can show neither.
#pragma once

#include <cstdint>
#include <string>

namespace vsw {

char32_t cp437_to_unicode(uint8_t byte);
// A printable ASCII character that resembles the glyph ('+' for corners,
// '-' and '|' for lines, '^' 'v' '<' '>' for the arrows, '?' otherwise).
char cp437_to_ascii(uint8_t byte);
// The code page 437 byte showing this character, or 0 when there is none.
uint8_t unicode_to_cp437(char32_t ch);
void append_utf8(std::string& out, char32_t ch);

}  // namespace vsw

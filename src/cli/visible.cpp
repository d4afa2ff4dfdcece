/*
 * Rewrites a string so that control characters and malformed bytes show as backslash escapes,
 * while printable ASCII and well-formed UTF-8 from U+00A0 up pass unchanged. The loop takes one
 * character off the front per turn and asks utf8_length how many bytes a non-ASCII one spans. An
 * answer of 0 escapes a single byte, so reading resumes at the very next one.
 */
#include "cli/visible.h"

namespace vsw::cli {
namespace {

constexpr char HEX[] = "0123456789abcdef";

void put_hex(std::string& out, const char* prefix, unsigned char c) {
  out += prefix;
  out += HEX[c >> 4];
  out += HEX[c & 0xf];
}

bool continuation(unsigned char c) { return (c & 0xc0) == 0x80; }

// The length of the well-formed UTF-8 sequence of two bytes or more at the
// start of `s`, or 0: no overlong forms, no surrogates, nothing past U+10FFFF.
size_t utf8_length(std::string_view s) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = at(0);
  size_t n = 0;
  // These bounds are for the second byte alone: 0xe0 0x9f is refused as overlong, 0xed 0xa0 as a
  // surrogate, 0xf4 0x90 as too high.
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    if (c == 0xe0) low = 0xa0;
    if (c == 0xed) high = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    if (c == 0xf0) low = 0x90;
    if (c == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (s.size() < n || at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < n; ++i)
    if (!continuation(at(i))) return 0;
  return n;
}

}  // namespace

std::string visible(std::string_view name) {
  // NAMED and LETTERS pair up by position: the escape byte is at index 7, as is 'e'.
  static constexpr std::string_view NAMED = "\a\b\t\n\v\f\r\x1b";
  static constexpr std::string_view LETTERS = "abtnvfre";
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    const auto c = static_cast<unsigned char>(name[0]);
    size_t used = 1;
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else if (const size_t named = NAMED.find(static_cast<char>(c)); named != std::string_view::npos) {
      out += '\\';
      out += LETTERS[named];
    } else if (c < 0x80) {
      put_hex(out, "\\x", c);
    } else if ((used = utf8_length(name)) == 0) {
      used = 1;
      put_hex(out, "\\x", c);
    } else if (c == 0xc2 && static_cast<unsigned char>(name[1]) < 0xa0) {
      put_hex(out, "\\u00", static_cast<unsigned char>(name[1]));
    } else {
      out += name.substr(0, used);
    }
    name.remove_prefix(used);
  }
  return out;
}

}  // namespace vsw::cli

/*
 * Translates the words in order into one run of bytes, trying key names first, then 0x bytes, then
 * plain characters. A bad 0x word ends the whole parse, and the bytes gathered so far are dropped.
 */
#include "screenshot/key_script.h"

#include <string_view>

#include "testkit/keys.h"

namespace vsw {
namespace {

int hex_digit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> parse_key_script(std::span<const std::string> words, std::string& error) {
  std::vector<uint8_t> bytes;
  for (const std::string& word : words) {
    if (const std::optional<testkit::Key> named = testkit::key_named(word)) {
      const std::vector<uint8_t> key = named->console_bytes();
      bytes.insert(bytes.end(), key.begin(), key.end());
    } else if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
      // A bare 0x does not get here and is typed as characters; anything longer needs exactly two
      // digits, so 0x1b gives 1 * 16 + 11 = 27.
      if (word.size() != 4 || hex_digit(word[2]) < 0 || hex_digit(word[3]) < 0) {
        error = "not a byte: " + word;
        return std::nullopt;
      }
      bytes.push_back(static_cast<uint8_t>(hex_digit(word[2]) * 16 + hex_digit(word[3])));
    } else {
      bytes.insert(bytes.end(), word.begin(), word.end());
    }
  }
  return bytes;
}

}  // namespace vsw

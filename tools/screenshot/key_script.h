// Key scripts for the picture tool: words on a command line to the key bytes
// the console delivers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vsw {

// Each word is a key's word in the test kit's vocabulary (up, down, left,
// right, enter, esc, backspace, tab, tilde), a byte written 0xHH, or else
// typed as its own characters. Returns
// nothing, and names the bad word in `error`, when a 0x word is no byte.
std::optional<std::vector<uint8_t>> parse_key_script(std::span<const std::string> words, std::string& error);

}  // namespace vsw

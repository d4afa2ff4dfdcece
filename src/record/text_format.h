// The settings as text, as `vswctl export` writes it and `vswctl import`
// and `vswsetup FILE` read it:
//
//   vswsetup settings 1
//   # comments and blank lines anywhere after the first line
//   line_spacing = 8 LPI
//
// A setting the text does not name takes its default. Names and values are
// matched as record::find_setting and record::find_value match them. CR LF
// line ends and a UTF-8 byte-order mark are accepted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "settings/settings_record.h"

namespace vsw::record {

// The first line: the format's name and its version.
inline constexpr std::string_view TEXT_FORMAT_NAME = "vswsetup settings";
inline constexpr int TEXT_FORMAT_VERSION = 1;
// What a reader takes at most, so that a runaway input is refused, not read.
inline constexpr size_t MAX_TEXT_SIZE = 1 << 20;
inline constexpr size_t MAX_LINE_LENGTH = 1024;

// What is wrong with an input: where (line 0 when the input as a whole is
// at fault) and a one-line message.
struct ReadProblem {
  size_t line = 0;
  std::string message;
};

// The text of `record`: every setting, or with `changed_only` those that
// differ from the defaults. Above each, a comment with its menu label, its
// legal values and its default.
std::string write_text(const SettingsRecord& record, bool changed_only);

// Reads a settings text into `out`, made from the defaults. On a problem,
// `out` is left as it was and the problem is returned; an empty message
// means success.
ReadProblem read_text(std::string_view text, SettingsRecord& out);

// The input without a UTF-8 byte-order mark.
std::string_view without_bom(std::string_view text);

}  // namespace vsw::record

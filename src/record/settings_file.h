// Reading settings from a file in any of the forms the programs take: the
// 35-byte record SAVE writes, a settings text, or the settings as JSON.
#pragma once

#include <string>
#include <string_view>

#include "record/text_format.h"
#include "settings/settings_record.h"

namespace vsw::record {

// Whether `content` is meant as a settings text or JSON rather than a
// record: it starts (after a byte-order mark and blanks) with the text's
// format name or with '{' or '['. No record starts so: its first byte is a row code.
bool is_settings_text(std::string_view content);

// A settings text or JSON, told apart by their first character.
ReadProblem read_settings(std::string_view content, SettingsRecord& out);

// Reads `path` whole, up to MAX_TEXT_SIZE bytes and a byte more; only a
// regular file is read. Returns an empty string, or why it could not be read.
std::string read_whole_file(const std::string& path, std::string& content);

// The settings file `path` holds, in `out`: no message when it is good,
// otherwise the one-line reason ("cannot be read: ...", "is 34 bytes long,
// not 35", "LINE SPACING has no value ..." with the text's line), and `out`
// is left as it was.
ReadProblem load_settings_file(const std::string& path, SettingsRecord& out);

// The one form every program gives a problem with a file in:
// "FILE:7: message" for a problem on a line, else "FILE: message", the
// file's name as cli::visible shows it.
std::string located(std::string_view file, const ReadProblem& problem);

}  // namespace vsw::record

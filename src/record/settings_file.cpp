/*
 * Tells a file's form from its first bytes and passes it to the matching reader.
 * load_settings_file starts with read_file: a record is checked and copied straight from the head
 * that returns, while a text or JSON is read again, whole, and parsed by read_settings. Problems
 * travel as a ReadProblem, which located turns into one line.
 */
#include "record/settings_file.h"

#include <algorithm>
#include <fstream>

#include "cli/visible.h"
#include "record/json_format.h"
#include "record/record_check.h"

namespace vsw::record {

bool is_settings_text(std::string_view content) {
  content = without_bom(content);
  while (!content.empty() && (content.front() == ' ' || content.front() == '\t' || content.front() == '\r' ||
                              content.front() == '\n'))
    content.remove_prefix(1);
  return content.starts_with(TEXT_FORMAT_NAME) || content.starts_with('{') || content.starts_with('[');
}

ReadProblem read_settings(std::string_view content, SettingsRecord& out) {
  std::string_view start = without_bom(content);
  while (!start.empty() &&
         (start.front() == ' ' || start.front() == '\t' || start.front() == '\r' || start.front() == '\n'))
    start.remove_prefix(1);
  // Blanks were skipped only for this choice: the reader gets `content` uncut, so leading lines
  // still count.
  if (start.starts_with('{') || start.starts_with('[')) return read_json(content, out);
  return read_text(content, out);
}

std::string read_whole_file(const std::string& path, std::string& content) {
  content.clear();
  // The record checker's reader refuses folders, FIFOs and devices without
  // waiting on them; what it lets through is a regular file.
  FileImage image;
  if (std::string unread = read_file(path, image); !unread.empty()) return unread;
  // The head holds up to a record and one byte, so a 36-byte file is complete here and a 37-byte
  // one needs the second read.
  if (image.size <= image.head.size()) {
    content.assign(image.head.begin(), image.head.end());
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "it could not be opened again";
  // The spare byte lets read_text see that a file is over the limit; cut at MAX_TEXT_SIZE, it
  // would pass for whole.
  content.resize(MAX_TEXT_SIZE + 1);
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // Meeting the end early sets eofbit and failbit, not badbit, so a file shorter than the buffer
  // is no failure.
  if (in.bad()) return "a read failed";
  content.resize(static_cast<size_t>(in.gcount()));
  return {};
}

std::string located(std::string_view file, const ReadProblem& problem) {
  std::string out = cli::visible(file);
  if (problem.line != 0) out += ":" + std::to_string(problem.line);
  return out + ": " + problem.message;
}

ReadProblem load_settings_file(const std::string& path, SettingsRecord& out) {
  FileImage image;
  if (std::string unread = read_file(path, image); !unread.empty()) return {0, "cannot be read: " + unread};
  const std::string_view head(reinterpret_cast<const char*>(image.head.data()), image.head.size());
  if (!is_settings_text(head)) {
    std::string problem = check_file(image);
    if (problem.empty()) std::copy(image.head.begin(), image.head.end(), out.bytes.begin());
    return {0, problem};
  }
  std::string content;
  if (std::string unread = read_whole_file(path, content); !unread.empty())
    return {0, "cannot be read: " + unread};
  return read_settings(content, out);
}

}  // namespace vsw::record

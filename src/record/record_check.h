// Reading and checking a settings record file: the one checker for every
// program that takes such a file (WRTSET.EXE, and the utility resuming from
// one). It needs the settings table and nothing of the terminal or the menus'
// loops.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The one place these programs take the settings table from.
#include "record/settings_table.h"
#include "settings/settings_record.h"

namespace vsw {

// Empty when `image` is a record the utility could have written; otherwise
// what is wrong with it, naming the byte where there is one.
std::string check_image(std::span<const uint8_t> image);

// What read_file found: enough of the file's first bytes to tell a record
// from a longer file, and the file's length.
struct FileImage {
  std::vector<uint8_t> head;
  uint64_t size = 0;
};

// Reads the bytes exactly as they are (binary mode where the system has
// another). Only a regular file is read: a folder, FIFO or device is refused
// without waiting for it. Returns an empty string, or why `path` could not be
// read.
std::string read_file(const std::string& path, FileImage& image);

// check_image for a file that read_file read.
std::string check_file(const FileImage& image);

// read_file and check_file in one: empty when `path` holds a good record,
// now in `out`; otherwise the one-line reason WRTSET.EXE gives after the
// file's name ("cannot be read: No such file or directory", "is 34 bytes
// long, not 35", "byte 0 (emulation) holds 0, which ..."), and `out` is left
// as it was.
std::string load_record_file(const std::string& path, SettingsRecord& out);

}  // namespace vsw

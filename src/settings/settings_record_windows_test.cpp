// The record file on Windows: the replace keeps what the earlier file's
// attributes and security say about it, as a rename keeps the mode on POSIX.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "settings/settings_record.h"
#include "testkit/temp_dir.h"

namespace vsw {
namespace {

namespace fs = std::filesystem;
using vsw::testkit::InTempDir;
using vsw::testkit::read_file;

const SettingsRecord RECORD = [] {
  SettingsRecord r = DEFAULT_SETTINGS;
  r[emulation] = 4;
  return r;
}();
const std::string RECORD_BYTES(RECORD.bytes.begin(), RECORD.bytes.end());

constexpr DWORD KEPT = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool no_temporary_left() {
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string().starts_with(".TEMP.FIL.")) return false;
  return true;
}

// A read-only TEMP.FIL is replaced and stays read-only, as on POSIX, where
// the folder decides; hidden and system files stay so.
TEST(WriteRecordFileOnWindows, KeepsTheEarlierFilesAttributes) {
  struct Case {
    const char* what;
    DWORD attributes;  // -1: no earlier file
  };
  const Case cases[] = {
      {"no earlier file", INVALID_FILE_ATTRIBUTES},  {"a plain file", 0},
      {"a read-only file", FILE_ATTRIBUTE_READONLY}, {"a hidden file", FILE_ATTRIBUTE_HIDDEN},
      {"a read-only, hidden system file", KEPT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InTempDir dir;
    if (c.attributes != INVALID_FILE_ATTRIBUTES) {
      { std::ofstream(HANDOFF_FILE, std::ios::binary) << "an earlier file"; }
      ASSERT_TRUE(SetFileAttributesA(HANDOFF_FILE, c.attributes == 0 ? FILE_ATTRIBUTE_NORMAL : c.attributes));
    }
    WrittenRecord written = write_record_file(HANDOFF_FILE, RECORD);
    EXPECT_EQ(written.failure(), "");
    written.hand_back();
    EXPECT_EQ(read_file(HANDOFF_FILE), RECORD_BYTES);
    const DWORD now = GetFileAttributesA(HANDOFF_FILE);
    EXPECT_EQ(now & KEPT, c.attributes == INVALID_FILE_ATTRIBUTES ? 0 : c.attributes);
    EXPECT_TRUE(no_temporary_left());
    SetFileAttributesA(HANDOFF_FILE, FILE_ATTRIBUTE_NORMAL);  // for the folder's removal
  }
}

TEST(WriteRecordFileOnWindows, AFolderThereIsAClearFailure) {
  InTempDir dir;
  fs::create_directory(HANDOFF_FILE);
  EXPECT_EQ(write_record_file(HANDOFF_FILE, RECORD).failure(), "Is a directory");
  EXPECT_TRUE(fs::is_directory(HANDOFF_FILE));
  EXPECT_TRUE(no_temporary_left());
}

}  // namespace
}  // namespace vsw

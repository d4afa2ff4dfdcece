/*
 * Checks both ends of a temporary folder's life: a folder that cannot be made throws and leaves
 * the current folder alone, and one that was made goes away with its read-only contents.
 */
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace vsw::testkit {
namespace {

namespace fs = std::filesystem;

// TMPDIR for the while, so that the folders land elsewhere.
class TmpDirSetTo {
 public:
  explicit TmpDirSetTo(const std::string& dir) {
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    if (const char* old = getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TmpDirSetTo() {
    if (old_)
      setenv("TMPDIR", old_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  TmpDirSetTo(const TmpDirSetTo&) = delete;
  TmpDirSetTo& operator=(const TmpDirSetTo&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(TempDir, RefusesToGoOnWhenNoFolderCanBeMade) {
  // A folder in which not even root can make another.
  const TmpDirSetTo proc("/proc");
  EXPECT_THROW(TempDir("vsw-kit"), std::runtime_error);
  EXPECT_THROW(InTempDir("vsw-kit"), std::runtime_error);
  EXPECT_NE(fs::current_path(), fs::path("/proc"));
}

TEST(TempDir, TakesEverythingWithItReadOnlyPartsIncluded) {
  fs::path kept;
  const fs::path before = fs::current_path();
  {
    const InTempDir in("vsw-kit");
    // A copy, since the path is checked after `in` has gone.
    kept = in.path();
    EXPECT_EQ(fs::current_path(), kept);
    fs::create_directories("a/b");
    fs::permissions("a/b", fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions("a", fs::perms::owner_read | fs::perms::owner_exec);
  }
  // InTempDir's members go in reverse order, so the working folder is restored before the
  // temporary one is removed.
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
}  // namespace vsw::testkit

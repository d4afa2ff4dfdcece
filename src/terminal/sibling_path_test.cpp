/*
 * Checks how the program's own folder is put at the end of PATH, from the pure string function up
 * to a real command run with the result. Expected strings pin the joining rules, the folder lookup
 * is compared with a separate reading of the same system link, and the last test lets a shell
 * report the PATH it saw through its exit status. That last test changes the environment of the
 * whole process.
 */
#include "terminal/sibling_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vsw {
namespace {

TEST(SiblingPath, TheOwnFolderGoesLastOnceAndOnlyWhereItIsMissing) {
  struct Case {
    const char* path;
    const char* folder;
    std::string want;
  };
  // Entries are compared whole and as text, so a trailing slash or a longer name with the same
  // beginning counts as a different folder.
  const Case cases[] = {
      {"/usr/bin:/bin", "/opt/vsw/bin", "/usr/bin:/bin:/opt/vsw/bin"},
      {"/opt/vsw/bin:/usr/bin", "/opt/vsw/bin", "/opt/vsw/bin:/usr/bin"},  // already first: kept first
      {"/usr/bin:/opt/vsw/bin", "/opt/vsw/bin", "/usr/bin:/opt/vsw/bin"},
      {"/usr/bin:/opt/vsw/bin/", "/opt/vsw/bin", "/usr/bin:/opt/vsw/bin/:/opt/vsw/bin"},
      {"/opt/vsw/binary", "/opt/vsw/bin", "/opt/vsw/binary:/opt/vsw/bin"},
      {"", "/opt/vsw/bin", ":/opt/vsw/bin"},  // the empty entry, the current folder, stays first
      {"/usr/bin:", "/opt/vsw/bin", "/usr/bin::/opt/vsw/bin"},
      {"/usr/bin", "/my folder", "/usr/bin:/my folder"},
      {"/usr/bin", "/a:b", "/usr/bin"},  // would be two entries
      {"/usr/bin", "", "/usr/bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // For "/usr/bin:" the search reads entry 0 to 8, then an empty one at 9, matches neither and
    // appends, hence the double colon.
    EXPECT_EQ(path_ending_with(c.path, c.folder), c.want);
  }
  // Not set: the system's own default comes first.
  const std::string unset = path_ending_with(nullptr, "/opt/vsw/bin");
  EXPECT_TRUE(unset.ends_with(":/opt/vsw/bin")) << unset;
  EXPECT_NE(unset.find("/bin"), std::string::npos) << unset;
}

TEST(SiblingPath, OwnFolderIsTheFolderOfThisTest) {
  char exe[4096] = {};
  // readlink adds no terminating NUL; the byte held back stays zero and ends the string.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  EXPECT_EQ(own_folder(), std::filesystem::path(exe).parent_path().string());
}

TEST(SiblingPath, OnlyTheCommandSeesTheChangedPath) {
  const std::string folder = own_folder();
  // With an empty folder PATH would not be changed at all, and the checks below would mean
  // nothing.
  ASSERT_FALSE(folder.empty());
  ASSERT_EQ(setenv("PATH", "/usr/bin:/bin", 1), 0);
  // The command's status tells whether its PATH ended with our folder.
  const std::string check = "case \"$PATH\" in '/usr/bin:/bin:" + folder + "') exit 7;; esac; exit 1";
  EXPECT_EQ(run_with_own_folder_on_path(check.c_str(), -1), 7);
  EXPECT_STREQ(std::getenv("PATH"), "/usr/bin:/bin");
  ASSERT_EQ(unsetenv("PATH"), 0);
  EXPECT_EQ(run_with_own_folder_on_path("case \"$PATH\" in *:/*) exit 7;; esac; exit 1", -1), 7);
  // Unset must come back as unset, not as an empty string, which would be one entry for the
  // current folder.
  EXPECT_EQ(std::getenv("PATH"), nullptr);
  setenv("PATH", "/usr/bin:/bin", 1);
}

}  // namespace
}  // namespace vsw

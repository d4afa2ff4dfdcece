#include "settings/settings_record.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "testkit/in_child.h"
#include "testkit/temp_dir.h"

namespace vsw {
namespace {

namespace fs = std::filesystem;
using vsw::testkit::in_child;
using vsw::testkit::InTempDir;

// The user that the unprivileged cases become, and a second group it is a
// member of there.
constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;
constexpr gid_t OTHER_GROUP = 100;

// Not the defaults, so that a file left as it was cannot pass for written.
const SettingsRecord RECORD = [] {
  SettingsRecord r = DEFAULT_SETTINGS;
  r[emulation] = 4;
  r[print_pitch] = 12;
  return r;
}();
const std::string RECORD_BYTES(RECORD.bytes.begin(), RECORD.bytes.end());
const std::string OLD_BYTES = "the earlier file";

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& p, const std::string& bytes, mode_t mode) {
  { std::ofstream(p, std::ios::binary) << bytes; }
  ASSERT_EQ(chmod(p.c_str(), mode), 0);
}

struct stat status_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
  return st;
}

// Names in `folder` that a failed write must not leave behind.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().starts_with(".TEMP.FIL.")) out.push_back(e.path().filename());
  return out;
}

// write_record_file as uid/gid 65534 (with group 100 as well), run from
// `folder`; the body's own failures come back as text in angle brackets.
std::string write_as_nobody(const fs::path& folder) {
  return in_child([&]() -> std::string {
    const gid_t groups[] = {NOGROUP, OTHER_GROUP};
    if (chdir(folder.c_str()) != 0) return "<chdir>";
    if (setgroups(2, groups) != 0 || setgid(NOGROUP) != 0 || setuid(NOBODY) != 0) return "<setuid>";
    if (geteuid() != NOBODY) return "<still privileged>";
    return write_record_file(HANDOFF_FILE, RECORD).failure();
  });
}

// The modes the bytes land with: the usual 0666 less the umask for a new
// file, the earlier file's bits for a replaced one; in the working folder
// or a sub-folder alike.
TEST(WriteRecordFile, WritesTheBytesWithTheRightMode) {
  struct Case {
    const char* what;
    const char* path;
    mode_t umask;
    int earlier_mode;  // -1: no earlier file
    mode_t mode;
  };
  const Case cases[] = {
      {"new, umask 022", "TEMP.FIL", 022, -1, 0644},
      {"new, umask 077", "TEMP.FIL", 077, -1, 0600},
      {"new, in a sub-folder", "sub/TEMP.FIL", 022, -1, 0644},
      {"replacing a 0640 file", "TEMP.FIL", 022, 0640, 0640},
      {"replacing a 0604 file under umask 077", "sub/TEMP.FIL", 077, 0604, 0604},
      {"replacing a 0666 file", "TEMP.FIL", 022, 0666, 0666},
      {"replacing a read-only file", "TEMP.FIL", 022, 0444, 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InTempDir dir;
    fs::create_directory("sub");
    if (c.earlier_mode >= 0) put(c.path, OLD_BYTES, static_cast<mode_t>(c.earlier_mode));
    const mode_t was = umask(c.umask);
    const std::string reason = write_record_file(c.path, RECORD).failure();
    umask(was);
    EXPECT_EQ(reason, "");
    EXPECT_EQ(contents(c.path), RECORD_BYTES);
    EXPECT_EQ(status_of(c.path).st_mode & 07777, c.mode);
    EXPECT_EQ(leftovers(fs::path(c.path).parent_path().empty() ? "." : fs::path(c.path).parent_path()),
              std::vector<std::string>{});
  }
}

TEST(WriteRecordFile, ReplacesASymbolicLinkAndLeavesItsTarget) {
  InTempDir dir;
  put("target", OLD_BYTES, 0600);
  fs::create_symlink("target", HANDOFF_FILE);
  EXPECT_EQ(write_record_file(HANDOFF_FILE, RECORD).failure(), "");
  EXPECT_FALSE(fs::is_symlink(HANDOFF_FILE));
  EXPECT_EQ(contents(HANDOFF_FILE), RECORD_BYTES);
  EXPECT_EQ(contents("target"), OLD_BYTES);
  EXPECT_EQ(status_of("target").st_mode & 07777, 0600U);
}

// Each failure gives the system's reason and the state of the earlier file,
// leaves that file as it was and no temporary beside it. A file size limit
// stops even root; its signal is left at its default, which would end the
// process.
TEST(WriteRecordFile, AFailureLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<std::string()> write;
    const char* reason;
  };
  const auto plain = [] { return write_record_file(HANDOFF_FILE, RECORD).failure(); };
  const auto limited = [] {
    return in_child([] {
      const rlimit limit{10, 10};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("<setrlimit>");
      return write_record_file(HANDOFF_FILE, RECORD).failure();
    });
  };
  const Case cases[] = {
      {"the path is a folder", [] { fs::create_directory(HANDOFF_FILE); }, plain, "Is a directory"},
      {"the sub-folder is missing", [] {},
       [] { return write_record_file("gone/TEMP.FIL", RECORD).failure(); }, "No such file or directory"},
      {"the write stops half-way", [] { put(HANDOFF_FILE, OLD_BYTES, 0644); }, limited,
       "File too large; the file is as it was"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InTempDir dir;
    c.arrange();
    const bool earlier = fs::is_regular_file(HANDOFF_FILE);
    EXPECT_EQ(c.write(), c.reason);
    if (earlier) {
      EXPECT_EQ(contents(HANDOFF_FILE), OLD_BYTES);
    }
    EXPECT_EQ(leftovers("."), std::vector<std::string>{});
  }
}

// The second user of the shared-folder cases: one who plants files.
constexpr uid_t PLANTER = 65533;

// A user who may not make or replace files in the folder gets the record
// written in place only into a regular file of its own, with one link, that
// nobody else may write; anything else is refused, naming why, and nothing
// changes. A sticky shared folder refuses the replace of another's file.
TEST(WriteRecordFile, AsAnotherUserInAFolderItCannotWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can become another user";
  struct Case {
    const char* what;
    mode_t folder_mode;  // the folder is root's
    std::function<void(const fs::path&)> arrange;
    const char* reason;
  };
  const auto owned = [](const fs::path& file, uid_t uid, mode_t mode) {
    put(file, OLD_BYTES, mode);
    ASSERT_EQ(chown(file.c_str(), uid, uid), 0);
  };
  const Case cases[] = {
      {"its own file", 0555, [&](const fs::path& d) { owned(d / HANDOFF_FILE, NOBODY, 0644); }, ""},
      {"its own file that its group may write", 0555,
       [&](const fs::path& d) { owned(d / HANDOFF_FILE, NOBODY, 0664); },
       "Permission denied, and others may write it; the file is as it was"},
      {"its own file with a second link", 0555,
       [&](const fs::path& d) {
         owned(d / HANDOFF_FILE, NOBODY, 0644);
         fs::create_hard_link(d / HANDOFF_FILE, d / ".." / "elsewhere");
       },
       "Permission denied, and it has 2 links; the file is as it was"},
      {"root's file that everyone may write", 0755,
       [](const fs::path& d) { put(d / HANDOFF_FILE, OLD_BYTES, 0666); },
       "Permission denied, and it belongs to another user; the file is as it was"},
      {"a sticky shared folder, another user's file that everyone may write", 01777,
       [&](const fs::path& d) { owned(d / HANDOFF_FILE, PLANTER, 0666); },
       "Operation not permitted, and it belongs to another user; the file is as it was"},
      {"a sticky shared folder, a hard link to a third user's file that everyone may write", 01777,
       [](const fs::path& d) {
         put(d / ".." / "third", std::string(3893, 'x'), 0666);
         fs::create_hard_link(d / ".." / "third", d / HANDOFF_FILE);
       },
       "Operation not permitted, and it belongs to another user; the file is as it was"},
      {"a file it may not write", 0755, [](const fs::path& d) { put(d / HANDOFF_FILE, OLD_BYTES, 0644); },
       "Permission denied, and it belongs to another user; the file is as it was"},
      {"no file yet", 0755, [](const fs::path&) {}, "Permission denied"},
      {"a link to a file it may write", 0755,
       [](const fs::path& d) {
         put(d / "target", OLD_BYTES, 0666);
         fs::create_symlink("target", d / HANDOFF_FILE);
       },
       "Permission denied, and it is a symbolic link; the file is as it was"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InTempDir dir;
    const fs::path shared = dir.path() / "shared";
    fs::create_directory(shared);
    c.arrange(shared);
    ASSERT_EQ(chmod(shared.c_str(), c.folder_mode), 0);
    ino_t inode = 0;
    if (fs::is_regular_file(shared / HANDOFF_FILE)) inode = status_of(shared / HANDOFF_FILE).st_ino;
    const std::string before = contents(shared / HANDOFF_FILE);
    const std::string target_before = contents(shared / "target");

    EXPECT_EQ(write_as_nobody(shared), c.reason);
    EXPECT_EQ(contents(shared / HANDOFF_FILE), *c.reason == 0 ? RECORD_BYTES : before);
    if (inode != 0) {
      EXPECT_EQ(status_of(shared / HANDOFF_FILE).st_ino, inode) << "written in place";
    }
    EXPECT_EQ(contents(shared / "target"), target_before);
    EXPECT_EQ(leftovers(shared), std::vector<std::string>{});
  }
}

// In place, a write cut short by a file size limit (its signal at the
// default) puts the earlier record's bytes back.
TEST(WriteRecordFile, AFailedWriteInPlaceKeepsTheEarlierRecord) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can become another user";
  InTempDir dir;
  const fs::path folder = dir.path() / "mine";
  fs::create_directory(folder);
  const std::string earlier(DEFAULT_SETTINGS.bytes.begin(), DEFAULT_SETTINGS.bytes.end());
  put(folder / HANDOFF_FILE, earlier, 0644);
  ASSERT_EQ(chown((folder / HANDOFF_FILE).c_str(), NOBODY, NOGROUP), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const std::string said = in_child([&] {
    if (chdir(folder.c_str()) != 0) return std::string("<chdir>");
    if (setgid(NOGROUP) != 0 || setuid(NOBODY) != 0) return std::string("<setuid>");
    const rlimit limit{10, 10};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("<setrlimit>");
    return write_record_file(HANDOFF_FILE, RECORD).failure();
  });
  EXPECT_EQ(said, "File too large; the file is as it was");
  EXPECT_EQ(contents(folder / HANDOFF_FILE), earlier);
}

// Root's record in a folder another user shares is root's, and nobody
// else's to write, until hand_back(); then it is given back only where that
// user could have replaced it anyway, and otherwise stays root's alone.
TEST(WriteRecordFile, TheRecordIsTheWritersUntilItIsHandedBack) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make files of other users";
  struct Case {
    const char* what;
    uid_t folder_owner;
    mode_t folder_mode;
    uid_t owner_after;
    mode_t mode_after;
  };
  const Case cases[] = {
      {"a sticky shared folder", 0, 01777, 0, 0644},
      {"the other user's own folder", PLANTER, 0755, PLANTER, 0666},
      {"a shared folder that is not sticky", 0, 0777, PLANTER, 0666},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InTempDir dir;
    const fs::path folder = dir.path() / "shared";
    fs::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    const fs::path file = folder / HANDOFF_FILE;
    put(file, OLD_BYTES, 0666);
    ASSERT_EQ(chown(file.c_str(), PLANTER, PLANTER), 0);

    WrittenRecord written = write_record_file(file, RECORD);
    ASSERT_TRUE(written.ok()) << written.failure();
    EXPECT_EQ(status_of(file).st_uid, 0U);
    EXPECT_EQ(status_of(file).st_mode & 07777, 0644U);
    // What the planter could do to it before the reader runs.
    EXPECT_EQ(in_child([&] {
                if (setgid(PLANTER) != 0 || setuid(PLANTER) != 0) return std::string("<setuid>");
                const int fd = open(file.c_str(), O_WRONLY);
                if (fd >= 0) return std::string("opened for writing");
                return std::string(std::strerror(errno));
              }),
              "Permission denied");
    EXPECT_EQ(contents(file), RECORD_BYTES);

    written.hand_back();
    EXPECT_EQ(status_of(file).st_uid, c.owner_after);
    EXPECT_EQ(status_of(file).st_mode & 07777, c.mode_after);
    EXPECT_EQ(contents(file), RECORD_BYTES);
  }
}

// A replaced file keeps its mode, and its owner and group as far as the
// writer may set them: root keeps both, a user only a group it is in.
TEST(WriteRecordFile, AReplacedFileKeepsItsModeAndOwners) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make files of other users";
  struct Case {
    const char* what;
    bool as_nobody;
    uid_t file_uid;
    gid_t file_gid;
    uid_t uid;
    gid_t gid;
  };
  const Case cases[] = {
      {"root replaces another user's file", false, NOBODY, OTHER_GROUP, NOBODY, OTHER_GROUP},
      {"a user replaces its own file", true, NOBODY, OTHER_GROUP, NOBODY, OTHER_GROUP},
      {"a user replaces root's file of a group it is in", true, 0, OTHER_GROUP, NOBODY, OTHER_GROUP},
      {"a user replaces root's file of a group it is not in", true, 0, 0, NOBODY, NOGROUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InTempDir dir;
    const fs::path folder = dir.path() / "mine";
    fs::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), NOBODY, NOGROUP), 0);
    put(folder / HANDOFF_FILE, OLD_BYTES, 0640);
    ASSERT_EQ(chown((folder / HANDOFF_FILE).c_str(), c.file_uid, c.file_gid), 0);
    const ino_t inode = status_of(folder / HANDOFF_FILE).st_ino;

    const std::string reason = c.as_nobody ? write_as_nobody(folder) : in_child([&] {
      if (chdir(folder.c_str()) != 0) return std::string("<chdir>");
      return write_record_file(HANDOFF_FILE, RECORD).failure();
    });
    EXPECT_EQ(reason, "");
    const struct stat st = status_of(folder / HANDOFF_FILE);
    EXPECT_NE(st.st_ino, inode) << "replaced, not written in place";
    EXPECT_EQ(st.st_mode & 07777, 0640U);
    EXPECT_EQ(st.st_uid, c.uid);
    EXPECT_EQ(st.st_gid, c.gid);
    EXPECT_EQ(contents(folder / HANDOFF_FILE), RECORD_BYTES);
  }
}

}  // namespace
}  // namespace vsw

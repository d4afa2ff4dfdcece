// SAVE as an unprivileged user where the folder and the earlier TEMP.FIL
// have their own owners and modes: the real program, run as user 65534 when
// the tests run as root, and the real WRTSET.EXE reading what it wrote.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/e2e_support.h"
#include "settings/settings_record.h"

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;

constexpr uid_t NOBODY = 65534;
const std::string DEFAULT_BYTES(DEFAULT_SETTINGS.bytes.begin(), DEFAULT_SETTINGS.bytes.end());
const std::string EARLIER_BYTES = "an earlier TEMP.FIL";

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct stat status_of(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(lstat(file.c_str(), &st), 0) << file;
  return st;
}

void put_earlier(const fs::path& file, mode_t mode) {
  { std::ofstream(file, std::ios::binary) << EARLIER_BYTES; }
  fs::permissions(file, fs::perms(mode));
}

struct Folder {
  const char* name;
  Fixture fixture;
  bool in_place;  // the same file written, not a new one renamed over it
  mode_t mode;    // of TEMP.FIL afterwards
};

void PrintTo(const Folder& folder, std::ostream* out) { *out << folder.name; }

class SaveAsAUser : public ::testing::TestWithParam<Folder> {};

TEST_P(SaveAsAUser, WritesTheRecordAndKeepsTheFilesMode) {
#ifndef WRTSET_DIR
  GTEST_SKIP() << "the sibling program is not part of this build";
#else
  const Folder& folder = GetParam();
  Session s;
  s.prepare(folder.fixture);
  const fs::path file = s.work() / HANDOFF_FILE;
  const ino_t inode = status_of(file).st_ino;
  // The real sibling: the fake one's log lies outside the user's reach.
  pty::Launch launch = unprivileged(s.launch(reachable_programs().string() + ":/usr/bin:/bin"));
  ASSERT_TRUE(s.start(launch));
  s.press(Keys(6, DOWN));
  ASSERT_TRUE(s.shows_model());
  s.term().mark();
  s.press(ENTER);
  // The sibling read the file that SAVE wrote, and the menus are back.
  ASSERT_TRUE(s.back_from_sibling(std::string("Settings read from ") + HANDOFF_FILE));
  ASSERT_TRUE(s.shows_model(MAIN_MENU_AREA));
  EXPECT_EQ(contents(file), DEFAULT_BYTES);
  const struct stat st = status_of(file);
  EXPECT_EQ(st.st_ino == inode, folder.in_place);
  EXPECT_EQ(st.st_mode & 07777, folder.mode);
  if (geteuid() == 0) {
    EXPECT_EQ(st.st_uid, NOBODY) << "the file stays the user's";
  }
  for (const auto& entry : fs::directory_iterator(s.work()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".TEMP.FIL.")) << entry.path();

  s.press(DOWN);
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model(MAIN_MENU_AREA)) << "the exit dialog";
  s.press(ENTER);
  EXPECT_EQ(s.term().wait_exit(WAIT).code, 0);
#endif
}

// The files are the user's (65534 when the tests run as root); the folder
// is either the user's or one it may only read.
void give_to_the_user(const fs::path& path) {
  if (geteuid() == 0) {
    EXPECT_EQ(chown(path.c_str(), NOBODY, NOBODY), 0) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, SaveAsAUser,
                         ::testing::Values(Folder{"ReadOnlyFolderWritableFile",
                                                  [](const fs::path& work) {
                                                    put_earlier(work / HANDOFF_FILE, 0644);
                                                    give_to_the_user(work / HANDOFF_FILE);
                                                    fs::permissions(work, fs::perms(0555));
                                                  },
                                                  true, 0644},
                                           Folder{"OwnFolderFileOf0640",
                                                  [](const fs::path& work) {
                                                    put_earlier(work / HANDOFF_FILE, 0640);
                                                    give_to_the_user(work / HANDOFF_FILE);
                                                    give_to_the_user(work);
                                                  },
                                                  false, 0640}),
                         [](const auto& param) { return std::string(param.param.name); });

// Root's SAVE where another user's TEMP.FIL was: the sibling reads a file
// that is root's and nobody else's to write; afterwards the file is that
// user's again only in a folder of theirs, and stays root's alone in a
// sticky shared one.
struct Owners {
  const char* name;
  uid_t folder_owner;
  mode_t folder_mode;
  std::string after;  // owner and mode of TEMP.FIL once the sibling has run
};

void PrintTo(const Owners& owners, std::ostream* out) { *out << owners.name; }

class SaveAsRoot : public ::testing::TestWithParam<Owners> {};

TEST_P(SaveAsRoot, TheSiblingReadsAFileOnlyRootMayWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make files of other users";
  const Owners& owners = GetParam();
  Session s;
  const fs::path status = s.sibling_runs().parent_path() / "sibling-stat.txt";
  s.install_fake_sibling("stat -c '%u %a' " + std::string(HANDOFF_FILE) + " > '" + status.string() + "'");
  s.prepare([&](const fs::path& work) {
    put_earlier(work / HANDOFF_FILE, 0666);
    ASSERT_EQ(chown((work / HANDOFF_FILE).c_str(), NOBODY, NOBODY), 0);
    ASSERT_EQ(chown(work.c_str(), owners.folder_owner, owners.folder_owner), 0);
    fs::permissions(work, fs::perms(owners.folder_mode));
  });
  ASSERT_TRUE(s.start());
  s.press(Keys(6, DOWN));
  s.term().mark();
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model());
  ASSERT_EQ(s.sibling_run_count(), 1);
  EXPECT_EQ(contents(status), "0 644\n") << "while the sibling ran";
  const struct stat st = status_of(s.work() / HANDOFF_FILE);
  EXPECT_EQ(std::to_string(st.st_uid) + " " + std::to_string(st.st_mode & 07777), owners.after);
  EXPECT_EQ(contents(s.work() / HANDOFF_FILE), DEFAULT_BYTES);
}

INSTANTIATE_TEST_SUITE_P(Folders, SaveAsRoot,
                         ::testing::Values(Owners{"TheUsersOwnFolder", NOBODY, 0755, "65534 438"},
                                           Owners{"StickySharedFolder", 0, 01777, "0 420"}),
                         [](const auto& param) { return std::string(param.param.name); });

// A user's SAVE in a sticky shared folder where another user's TEMP.FIL
// stands, one that anybody may write: the screen says why it is refused,
// the file (and whatever it is a hard link to) is left as it was, and
// WRTSET.EXE is not run.
constexpr uid_t PLANTER = 65533;

struct Refusal {
  const char* name;
  Fixture fixture;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

class SaveInASharedFolder : public ::testing::TestWithParam<Refusal> {};

TEST_P(SaveInASharedFolder, IsRefusedAndLeavesTheFile) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make files of other users";
  Session s;
  s.prepare(GetParam().fixture);
  const fs::path file = s.work() / HANDOFF_FILE;
  const std::string before = contents(file);
  ASSERT_TRUE(s.start(unprivileged(s.launch(reachable_programs().string() + ":/usr/bin:/bin"))));
  // The in-memory model saves as root; from here the screen is read as text.
  for (const Key& key : Keys(6, DOWN)) s.press_unseen(key);
  s.press_unseen(ENTER);
  ASSERT_TRUE(s.shows_text("permitted, and it belongs to another user; the file"));
  EXPECT_TRUE(s.shows_text("WRTSET.EXE was not run. Your settings are kept."));
  EXPECT_EQ(contents(file), before);
  EXPECT_EQ(contents(s.work().parent_path() / "third"), std::string(3893, 'x'));
}

void shared_sticky(const fs::path& work) {
  fs::permissions(work, fs::perms(01777));
  // A third user's file that anybody may write, where a hard link can reach it.
  { std::ofstream(work.parent_path() / "third", std::ios::binary) << std::string(3893, 'x'); }
  fs::permissions(work.parent_path() / "third", fs::perms(0666));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveInASharedFolder,
    ::testing::Values(Refusal{"AnotherUsersFile",
                              [](const fs::path& work) {
                                shared_sticky(work);
                                put_earlier(work / HANDOFF_FILE, 0666);
                                ASSERT_EQ(chown((work / HANDOFF_FILE).c_str(), PLANTER, PLANTER), 0);
                              }},
                      Refusal{"AHardLinkToAThirdUsersFile",
                              [](const fs::path& work) {
                                shared_sticky(work);
                                fs::create_hard_link(work.parent_path() / "third", work / HANDOFF_FILE);
                              }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vsw::e2e

// Going on from a saved record: `vswsetup FILE` starts every setting as FILE
// holds it, and a file that is no record is refused before the screen is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/e2e_support.h"
#include "menus/catalog.h"
#include "settings/settings_record.h"

namespace vsw::e2e {
namespace {

using testkit::hex;
using testkit::read_file;

constexpr const char* SAVED = "SAVED.FIL";

// Not the defaults anywhere it matters here: EMULATION on IBM, the font on
// its third page (FIRENZE), line spacing 1 LPI.
SettingsRecord saved_record() {
  SettingsRecord r = DEFAULT_SETTINGS;
  r[emulation] = 4;
  r[font_page1] = MORE_ROW;
  r[font_page2] = MORE_ROW;
  r[font_page3] = 6;
  r[line_spacing] = 2;
  return r;
}

void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string image_of(const SettingsRecord& r) { return std::string(r.bytes.begin(), r.bytes.end()); }

TEST(Resume, MenusOpenOnTheFilesValuesAndSaveHandsThemOn) {
  const SettingsRecord start = saved_record();
  Session s;
  s.install_fake_sibling("echo '" + std::string(SIBLING_DONE) + "'");
  s.prepare([&](const std::filesystem::path& work) { write_bytes(work / SAVED, image_of(start)); });
  s.start_from(start);
  pty::Launch launch = s.launch();
  launch.argv.push_back(SAVED);
  ASSERT_TRUE(s.start(launch));

  // COMMAND > EMULATION opens on IBM, as the file has it.
  s.press(ENTER + RIGHT);
  ASSERT_TRUE(s.shows_model());
  s.press(LEFT + LEFT);
  // FONT > LQ/SLQ FONT: MORE on the first two pages, FIRENZE on the third.
  s.press(DOWN + ENTER + DOWN + RIGHT);
  ASSERT_TRUE(s.shows_model());
  s.press(ENTER + ENTER);
  ASSERT_TRUE(s.shows_model());
  s.press(LEFT + LEFT + LEFT + LEFT);
  ASSERT_TRUE(s.shows_model());

  // SAVE from FONT's row: the file's bytes, untouched by the visits.
  s.term().mark();
  s.press(DOWN * 5 + ENTER);
  ASSERT_TRUE(s.back_from_sibling(SIBLING_DONE));
  EXPECT_EQ(hex(read_file(s.work() / HANDOFF_FILE)), hex(image_of(start)));
  EXPECT_EQ(hex(read_file(s.work() / SAVED)), hex(image_of(start))) << "the given file is only read";
  EXPECT_TRUE(s.shows_model());
}

struct BadFile {
  const char* name;
  std::string bytes;  // empty with `folder`: a folder of that name
  bool folder;
  const char* says;
};

void PrintTo(const BadFile& b, std::ostream* out) { *out << b.name; }

class BadFiles : public ::testing::TestWithParam<BadFile> {};

// One clear line and status 1, no screen, and nothing written.
TEST_P(BadFiles, AreRefusedBeforeTheScreenIsTaken) {
  const BadFile& b = GetParam();
  Session s;
  s.install_fake_sibling();
  s.prepare([&](const std::filesystem::path& work) {
    if (b.folder)
      std::filesystem::create_directory(work / SAVED);
    else if (!b.bytes.empty())
      write_bytes(work / SAVED, b.bytes);
  });
  pty::Launch launch = s.launch();
  launch.argv.push_back(SAVED);
  s.term().start(launch);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.code, 1) << status.describe();
  const std::string& output = s.term().output_since_mark();
  EXPECT_NE(output.find(std::string("vswsetup: ") + SAVED + ": " + b.says), std::string::npos) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << "one line: " << output;
  EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos) << "the screen was taken";
  EXPECT_FALSE(std::filesystem::exists(s.work() / HANDOFF_FILE));
  EXPECT_EQ(s.sibling_run_count(), 0);
}

std::string with_byte(size_t index, uint8_t value) {
  std::string image = image_of(DEFAULT_SETTINGS);
  image[index] = static_cast<char>(value);
  return image;
}

INSTANTIATE_TEST_SUITE_P(
    Resume, BadFiles,
    ::testing::Values(BadFile{"Missing", "", false, "cannot be read"},
                      BadFile{"Folder", "", true, "cannot be read"},
                      BadFile{"Short", image_of(DEFAULT_SETTINGS).substr(0, 34), false,
                              "is 34 bytes long, not 35"},
                      BadFile{"Long", image_of(DEFAULT_SETTINGS) + "x", false, "is 36 bytes long, not 35"},
                      BadFile{"NotARowCode", with_byte(0, 3), false, "byte 0 (emulation) holds 3"},
                      BadFile{"Reserved", with_byte(33, 1), false, "byte 33 (reserved) holds 1"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vsw::e2e

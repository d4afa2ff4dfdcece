// The settings record: one row code per printer setting, then three zero
// bytes. Its memory image is its file image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vsw {

inline constexpr size_t RECORD_SIZE = 35;
inline constexpr size_t SETTING_COUNT = 32;

// Byte numbers of the record, named after the menu items that set them.
enum Field : uint8_t {
  emulation = 0,
  ram_usage = 1,
  graphic_dir = 2,
  quiet_mode = 3,
  auto_online = 4,
  zero_style = 5,
  font_page1 = 6,
  font_page2 = 7,
  font_page3 = 8,
  std_table = 9,
  ibm_table = 10,
  code_page = 11,
  intl_set_page1 = 12,
  intl_set_page2 = 13,
  intl_set_page3 = 14,
  print_quality = 15,
  print_pitch = 16,
  italics_mode = 17,
  multi_part = 18,
  paper_out = 19,
  asf_mode = 20,
  top_margin_cut = 21,
  top_margin_asf = 22,
  top_margin_trc = 23,
  bottom_margin = 24,
  line_spacing = 25,
  tear_off = 26,
  auto_lf = 27,
  auto_cr = 28,
  skip_perf = 29,
  page_length_page1 = 30,
  page_length_page2 = 31,
};

struct SettingsRecord {
  std::array<uint8_t, RECORD_SIZE> bytes;
  uint8_t& operator[](size_t i) { return bytes[i]; }
  uint8_t operator[](size_t i) const { return bytes[i]; }
  friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};
static_assert(sizeof(SettingsRecord) == RECORD_SIZE, "the record has no padding");

inline constexpr SettingsRecord DEFAULT_SETTINGS = {{
    0x02, 0x02, 0x02, 0x02, 0x04, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x02, 0x02, 0x02, 0x02,
    0x02, 0x0A, 0x02, 0x02, 0x04, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00,
}};

inline constexpr const char* HANDOFF_FILE = "TEMP.FIL";

// Writes the record's 35 bytes as the file `path` so that no reader ever sees
// a partial file: into a new file beside it, flushed and closed, then renamed
// over `path` (a symbolic link at `path` is replaced, never followed). A file
// that is replaced keeps its permission bits, and its owner and group where
// this user may set them. Where the folder refuses the new file or its rename
// but an existing regular file at `path` can be opened for writing, that file
// is written in place instead (truncated, written, flushed).
// Returns an empty string, or the system's reason for the failure.
std::string write_record_file(const std::string& path, const SettingsRecord& record);

}  // namespace vsw

// The settings record: one row code per printer setting, then three zero
// bytes. Its memory image is its file image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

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

// The record file as write_record_file left it, or why it could not be
// written. Until hand_back() the file is this user's and nobody else may
// write it, so that the program it is handed to reads exactly these bytes.
class WrittenRecord {
 public:
  WrittenRecord() = default;
  explicit WrittenRecord(std::string failure) : failure_(std::move(failure)) {}
  WrittenRecord(WrittenRecord&& other) noexcept;
  WrittenRecord& operator=(WrittenRecord&& other) noexcept;
  WrittenRecord(const WrittenRecord&) = delete;
  WrittenRecord& operator=(const WrittenRecord&) = delete;
  // Hands back, if that is still to do.
  ~WrittenRecord();

  bool ok() const { return failure_.empty(); }
  // Empty, or the reason and what state the file is in, with no full stop
  // ("File too large; the file is as it was").
  const std::string& failure() const { return failure_; }

  // The second step, once the reader has run (at once where there is none):
  // a file that replaced an earlier one gets that one's permission bits, and
  // its owner and group where the earlier owner could have replaced the file
  // anyway (the folder is theirs, or they may write it and it is not sticky)
  // and this user may set them. Otherwise the file stays this user's, without
  // write access for group or others. A second call does nothing.
  void hand_back();

 private:
  friend WrittenRecord write_record_file(const std::string& path, const SettingsRecord& record);
  std::string failure_;
  int fd_ = -1;         // the written file, kept open until hand_back()
  unsigned mode_ = 0;   // its permission bits after hand_back()
  unsigned owner_ = 0;  // the earlier file's owner and group (POSIX ids)
  unsigned group_ = 0;
  bool give_owner_ = false;
};

// Writes the record's 35 bytes as the file `path` so that no reader ever sees
// a partial file: into a new file beside it, written and flushed, then moved
// over `path` (a symbolic link at `path` is replaced, never followed; on
// Windows the replace keeps the earlier file's attributes and security, and a
// read-only file is replaced and stays read-only). No temporary is left, and
// SIGXFSZ is ignored while it writes, so a file size limit is a failure.
//
// Where the folder refuses the new file or the move (a read-only folder, or a
// sticky one and another user's file), the file is written in place only if
// it is a regular file of this user, with one link, that neither group nor
// others may write; anything else fails, naming why. In place, the old bytes
// are overwritten without truncating first, then the file is cut to 35 bytes;
// a write that fails puts the old bytes back.
//
// Call hand_back() on the result once the file's reader has run.
WrittenRecord write_record_file(const std::string& path, const SettingsRecord& record);

}  // namespace vsw

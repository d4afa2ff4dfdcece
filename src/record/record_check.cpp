#include "record/record_check.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vsw {
namespace {

std::string codes_of(const Menu& menu) {
  std::string out;
  for (const MenuItem& i : menu.items) {
    if (!out.empty()) out += ", ";
    out += std::to_string(i.row);
  }
  return out;
}

std::string bytes_long(uint64_t n) { return std::to_string(n) + (n == 1 ? " byte long" : " bytes long"); }

std::string length_problem(uint64_t size) {
  return "is " + bytes_long(size) + ", not " + std::to_string(RECORD_SIZE);
}

// What a file that is not a regular one is, for the message.
std::string kind_of(unsigned mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  const char* kind = "a special file";
  if (S_ISFIFO(mode)) kind = "a FIFO";
  if (S_ISCHR(mode)) kind = "a character device";
#ifdef S_ISBLK
  if (S_ISBLK(mode)) kind = "a block device";
#endif
#ifdef S_ISSOCK
  if (S_ISSOCK(mode)) kind = "a socket";
#endif
  return std::string(kind) + ", not a regular file";
}

#ifdef _WIN32
// Binary mode: a text-mode read would end at 0x1A and fold CR LF into LF.
int open_for_reading(const std::string& path) {
  return _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
int read_some(int fd, uint8_t* to, size_t n) { return _read(fd, to, static_cast<unsigned>(n)); }
void close_file(int fd) { _close(fd); }
#else
// Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
int open_for_reading(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
ssize_t read_some(int fd, uint8_t* to, size_t n) { return read(fd, to, n); }
void close_file(int fd) { close(fd); }
#endif

}  // namespace

std::string check_image(std::span<const uint8_t> image) {
  if (image.size() != RECORD_SIZE) return length_problem(image.size());
  for (const Setting& s : SETTINGS) {
    const uint8_t code = image[s.field];
    if (label_of(*s.menu, code) != nullptr) continue;
    const std::string where =
        "byte " + std::to_string(s.field) + " (" + s.name + ") holds " + std::to_string(code);
    if (code == MORE_ROW && s.kind == SettingKind::page)
      return where + ", but it is the last page of " + std::string(trimmed_label(*s.category, s.row)) +
             ", which has no MORE item: its codes are " + codes_of(*s.menu);
    return where + ", which is not a code of its menu (" + codes_of(*s.menu) + ")";
  }
  for (size_t i = SETTING_COUNT; i < RECORD_SIZE; ++i)
    if (image[i] != 0)
      return "byte " + std::to_string(i) + " (reserved) holds " + std::to_string(image[i]) + ", not 0";
  return {};
}

std::string check_file(const FileImage& image) {
  if (image.head.size() != RECORD_SIZE || image.size != RECORD_SIZE) return length_problem(image.size);
  return check_image(image.head);
}

std::string read_file(const std::string& path, FileImage& image) {
  image = {};
  const int fd = open_for_reading(path);
#ifdef _WIN32
  // A folder cannot be opened there at all; say what it is, as POSIX does.
  struct stat folder {};
  if (fd < 0 && errno == EACCES && stat(path.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode))
    return kind_of(folder.st_mode);
#endif
  if (fd < 0) return std::strerror(errno);
  std::string failure;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    failure = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    failure = kind_of(st.st_mode);
  } else {
    // One byte more than a record tells a record from a longer file without
    // reading a file of any size.
    image.head.resize(RECORD_SIZE + 1);
    size_t got = 0;
    while (got < image.head.size()) {
      const auto n = read_some(fd, image.head.data() + got, image.head.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        failure = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    image.head.resize(got);
    // The bytes read are the length, up to a record; past it the system's
    // figure tells how much longer the file is. A file whose size the
    // system does not know (one of /proc) is counted to its end.
    image.size = got;
    if (got > RECORD_SIZE && static_cast<uint64_t>(st.st_size) >= got)
      image.size = static_cast<uint64_t>(st.st_size);
    uint8_t rest[4096];
    while (failure.empty() && got > RECORD_SIZE && static_cast<uint64_t>(st.st_size) < got) {
      const auto n = read_some(fd, rest, sizeof rest);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failure = std::strerror(errno);
      if (n <= 0) break;
      image.size += static_cast<uint64_t>(n);
    }
  }
  close_file(fd);
  if (!failure.empty()) image = {};
  return failure;
}

std::string load_record_file(const std::string& path, SettingsRecord& out) {
  FileImage image;
  const std::string unread = read_file(path, image);
  if (!unread.empty()) return "cannot be read: " + unread;
  std::string problem = check_file(image);
  if (problem.empty()) std::copy(image.head.begin(), image.head.end(), out.bytes.begin());
  return problem;
}

}  // namespace vsw

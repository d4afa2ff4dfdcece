#include "settings/settings_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vsw {
namespace {

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string write_record_file(const std::string& path, const SettingsRecord& record) {
  std::string temp = directory_of(path) + ".TEMP.FIL.XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) return std::strerror(errno);
  // mkstemp makes the file private; the hand-off file gets the usual mode.
  const mode_t mask = umask(0);
  umask(mask);
  int error = 0;
#ifndef _WIN32
  if (fchmod(fd, 0666 & ~mask) != 0) error = errno;
#endif

  size_t done = 0;
  while (error == 0 && done < RECORD_SIZE) {
    const ssize_t n = write(fd, record.bytes.data() + done, RECORD_SIZE - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
#ifdef _WIN32
  if (error == 0 && _commit(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  // rename() there does not replace a file that exists.
  if (error == 0 &&
      MoveFileExA(name.data(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    error = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR
                                                                                                  : EACCES;
  }
#else
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(name.data(), path.c_str()) != 0) error = errno;
#endif
  if (error != 0) {
    unlink(name.data());
    return std::strerror(error);
  }
  return {};
}

}  // namespace vsw

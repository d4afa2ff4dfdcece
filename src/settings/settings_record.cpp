#include "settings/settings_record.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vsw {
namespace {

// Windows takes either slash in a path.
#ifdef _WIN32
constexpr const char* SLASHES = "/\\";
#else
constexpr const char* SLASHES = "/";
#endif

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of(SLASHES);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// 0 when all 35 bytes are written, else the reason.
int write_all(int fd, const SettingsRecord& record) {
  size_t done = 0;
  while (done < RECORD_SIZE) {
#ifdef _WIN32
    const int n = _write(fd, record.bytes.data() + done, static_cast<unsigned>(RECORD_SIZE - done));
#else
    const ssize_t n = write(fd, record.bytes.data() + done, RECORD_SIZE - done);
#endif
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

#ifdef _WIN32

// Windows has no mkstemp: a fresh name, created only if it does not exist.
int make_temporary(std::vector<char>& name) {
  for (int tries = 0; tries < 100; ++tries) {
    std::vector<char> attempt = name;
    if (_mktemp_s(attempt.data(), attempt.size()) != 0) return -1;
    const int fd = _open(attempt.data(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                         _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) {
      name = attempt;
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

int flush_file(int fd) { return _commit(fd) == 0 ? 0 : errno; }
int close_file(int fd) { return _close(fd) == 0 ? 0 : errno; }
void remove_file(const char* name) { _unlink(name); }

// The new file gets the default attributes; there are no mode bits to keep.
int take_over(int, const std::string&) { return 0; }

// rename() refuses to replace an existing file there.
int replace(const char* from, const std::string& to) {
  if (MoveFileExA(from, to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  const DWORD failure = GetLastError();
  // A folder there is refused as "access denied"; say what it is, as POSIX does.
  const DWORD attributes = GetFileAttributesA(to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  switch (failure) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

int open_in_place(const std::string& path) {
  return _open(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}
int truncate_file(int fd) { return _chsize(fd, 0) == 0 ? 0 : errno; }

#else

int make_temporary(std::vector<char>& name) { return mkstemp(name.data()); }
int flush_file(int fd) { return fsync(fd) == 0 ? 0 : errno; }
int close_file(int fd) { return close(fd) == 0 ? 0 : errno; }
void remove_file(const char* name) { unlink(name); }

// mkstemp makes the file private. A file that replaces an earlier one keeps
// its permission bits, and its owner and group as far as this user may set
// them; a first one gets the usual mode.
int take_over(int fd, const std::string& path) {
  struct stat old {};
  if (lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // Not ours to give away: the new file stays this user's.
    }
    return fchmod(fd, old.st_mode & 0777) == 0 ? 0 : errno;
  }
  const mode_t mask = umask(0);
  umask(mask);
  return fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
}

int replace(const char* from, const std::string& to) { return rename(from, to.c_str()) == 0 ? 0 : errno; }

// Never a link's target, and never a wait for a FIFO's reader.
int open_in_place(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}
int truncate_file(int fd) { return ftruncate(fd, 0) == 0 ? 0 : errno; }

#endif

bool is_regular(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && (st.st_mode & S_IFMT) == S_IFREG;
}

// The plain write, for a folder where this user may write the file but not
// make or rename files: -1 when the file cannot be opened for it, else 0 or
// the reason the write failed.
int write_in_place(const std::string& path, const SettingsRecord& record) {
  const int fd = open_in_place(path);
  if (fd < 0) return -1;
  if (!is_regular(fd)) {
    close_file(fd);
    return -1;
  }
  int error = truncate_file(fd);
  if (error == 0) error = write_all(fd, record);
  if (error == 0) error = flush_file(fd);
  const int closed = close_file(fd);
  return error != 0 ? error : closed;
}

// The folder refuses the new file or its rename, though the file itself
// may still be writable.
bool refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

}  // namespace

std::string write_record_file(const std::string& path, const SettingsRecord& record) {
  const std::string temp = directory_of(path) + ".TEMP.FIL.XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = make_temporary(name);
  if (fd < 0) {
    const int error = errno;
    const int in_place = refused(error) ? write_in_place(path, record) : -1;
    if (in_place == 0) return {};
    return std::strerror(in_place < 0 ? error : in_place);
  }
  int error = take_over(fd, path);
  if (error == 0) error = write_all(fd, record);
  if (error == 0) error = flush_file(fd);
  const int closed = close_file(fd);
  if (error == 0) error = closed;
  if (error != 0) {
    remove_file(name.data());
    return std::strerror(error);
  }
  error = replace(name.data(), path);
  if (error == 0) return {};
  remove_file(name.data());
  // A sticky shared folder lets this user make files but not replace another's.
  if (refused(error) && write_in_place(path, record) == 0) return {};
  return std::strerror(error);
}

}  // namespace vsw

#include "settings/settings_record.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <pwd.h>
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

// What a failure says about a file that was there before. A failure is one
// clause without a full stop: it ends a program's message line as it stands,
// and the SAVE dialog makes a sentence of it.
constexpr const char* UNCHANGED = "; the file is as it was";
constexpr const char* IN_PART = "; the file may hold part of the new record";

std::string reason(int error) { return std::strerror(error); }

#ifdef _WIN32

// 0 when all 35 bytes are written, else the reason.
int write_all(int fd, const SettingsRecord& record) {
  size_t done = 0;
  while (done < RECORD_SIZE) {
    const int n = _write(fd, record.bytes.data() + done, static_cast<unsigned>(RECORD_SIZE - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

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

// Paths come in the code page the C library's narrow calls use.
std::wstring widened(const std::string& path) {
  const int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::wstring out(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, out.data(), n);
  out.resize(out.size() - 1);
  return out;
}

// ReplaceFileW is given whole paths: wine's refuses a bare file name.
std::wstring full_path(const std::string& path) {
  const std::wstring wide = widened(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring out(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, out.data(), nullptr);
  if (got == 0 || got >= n) return wide;
  out.resize(got);
  return out;
}

int errno_of(DWORD failure) {
  switch (failure) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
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

// ReplaceFileW gives the new file the earlier one's security, attributes
// and creation time, where MoveFileEx would keep the new file's own. It
// refuses a read-only file, so that attribute is lifted for the replace;
// the earlier attributes are then set on the result (wine's ReplaceFileW
// keeps none), as a rename keeps a read-only file's mode on POSIX.
int replace(const std::string& from, const std::string& to) {
  const std::wstring source = full_path(from);
  const std::wstring target = full_path(to);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    return errno_of(GetLastError());
  }
  // A folder there is refused as "access denied"; say what it is, as POSIX does.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  constexpr DWORD SETTABLE = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  const DWORD kept = attributes & SETTABLE;
  const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (read_only && !SetFileAttributesW(target.c_str(), kept & ~FILE_ATTRIBUTE_READONLY))
    return errno_of(GetLastError());
  if (ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                   nullptr)) {
    SetFileAttributesW(target.c_str(), kept == 0 ? FILE_ATTRIBUTE_NORMAL : kept);
    return 0;
  }
  const DWORD failure = GetLastError();
  if (read_only) SetFileAttributesW(target.c_str(), kept);
  return errno_of(failure);
}

#else

// SIGXFSZ ignored while it lives, so that a file size limit makes the write
// fail with EFBIG instead of ending the program.
class SizeSignalIgnored {
 public:
  SizeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &old_);
  }
  ~SizeSignalIgnored() { sigaction(SIGXFSZ, &old_, nullptr); }
  SizeSignalIgnored(const SizeSignalIgnored&) = delete;
  SizeSignalIgnored& operator=(const SizeSignalIgnored&) = delete;

 private:
  struct sigaction old_ {};
};

// Writes `size` bytes at the file's start; returns 0, or the reason, with
// `done` saying how many were written.
int write_at(int fd, const uint8_t* bytes, size_t size, size_t& done) {
  done = 0;
  while (done < size) {
    const ssize_t n = pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

int write_all(int fd, const SettingsRecord& record) {
  size_t done = 0;
  return write_at(fd, record.bytes.data(), RECORD_SIZE, done);
}

// Whether the earlier file's owner could have replaced it in `folder`
// anyway: then a replaced file may be theirs again.
bool owner_could_replace(const struct stat& earlier, const std::string& folder) {
  if (earlier.st_uid == geteuid() || earlier.st_uid == 0) return true;
  struct stat dir {};
  if (stat(folder.empty() ? "." : folder.c_str(), &dir) != 0) return false;
  if (dir.st_uid == earlier.st_uid) return true;
  if ((dir.st_mode & S_ISVTX) != 0) return false;
  if ((dir.st_mode & S_IWOTH) != 0) return true;
  // Group membership is judged by the primary group alone: where in doubt,
  // the file stays the writer's.
  const struct passwd* user = getpwuid(earlier.st_uid);
  return (dir.st_mode & S_IWGRP) != 0 && user != nullptr && user->pw_gid == dir.st_gid;
}

// Why the file at `path` may not be written in place, or empty when it may
// (with `fd` open on it for reading and writing).
std::string in_place_refusal(const std::string& path, int& fd) {
  fd = -1;
  struct stat before {};
  if (lstat(path.c_str(), &before) != 0)
    return errno == ENOENT ? "" : std::string("it cannot be looked at: ") + std::strerror(errno);
  if (S_ISLNK(before.st_mode)) return "it is a symbolic link";
  if (!S_ISREG(before.st_mode)) return "it is not a regular file";
  if (before.st_uid != geteuid()) return "it belongs to another user";
  if (before.st_nlink != 1) return "it has " + std::to_string(before.st_nlink) + " links";
  // Whoever may write it now may hold it open and write after us.
  if ((before.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "others may write it";
  fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string("it cannot be opened for writing: ") + std::strerror(errno);
  struct stat now {};
  if (fstat(fd, &now) != 0 || now.st_dev != before.st_dev || now.st_ino != before.st_ino) {
    close(fd);
    fd = -1;
    return "it changed while it was opened";
  }
  return {};
}

// The plain write, for a folder where this user may not make or replace
// files: the old bytes overwritten, not cut away first, then the file cut
// to the record; the old bytes put back if the write fails. `refused` is
// the folder's refusal, which the failure names first.
std::string write_in_place(const std::string& path, const SettingsRecord& record, int refused) {
  int fd = -1;
  const std::string refusal = in_place_refusal(path, fd);
  if (!refusal.empty()) return std::string(std::strerror(refused)) + ", and " + refusal + UNCHANGED;
  if (fd < 0) return reason(refused);  // no file to write into

  std::array<uint8_t, RECORD_SIZE> old{};
  ssize_t kept = 0;
  while ((kept = pread(fd, old.data(), old.size(), 0)) < 0 && errno == EINTR) {
  }
  struct stat st {};
  int error = kept < 0 || fstat(fd, &st) != 0 ? errno : 0;
  size_t done = 0;
  if (error == 0) error = write_at(fd, record.bytes.data(), RECORD_SIZE, done);
  if (error == 0 && ftruncate(fd, RECORD_SIZE) != 0) error = errno;
  // Once a longer file is cut, its tail is gone for good.
  const bool cut = error == 0 && st.st_size > static_cast<off_t>(RECORD_SIZE);
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (error == 0) return close(fd) == 0 ? "" : reason(errno) + IN_PART;

  // Only the bytes written over are put back; past them nothing changed,
  // and a limit that let them be written lets them be written again.
  const size_t old_size = static_cast<size_t>(kept < 0 ? 0 : kept);
  size_t restored = 0;
  const bool back =
      done == 0 || (!cut && write_at(fd, old.data(), std::min(done, old_size), restored) == 0 &&
                    (done <= old_size || ftruncate(fd, static_cast<off_t>(old_size)) == 0) && fsync(fd) == 0);
  close(fd);
  return reason(error) + (back ? UNCHANGED : IN_PART);
}

// The folder refuses the new file or its move, though the file itself may
// still be writable.
bool refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

#endif

}  // namespace

WrittenRecord::WrittenRecord(WrittenRecord&& other) noexcept
    : failure_(std::move(other.failure_)),
      fd_(std::exchange(other.fd_, -1)),
      mode_(other.mode_),
      owner_(other.owner_),
      group_(other.group_),
      give_owner_(other.give_owner_) {}

WrittenRecord& WrittenRecord::operator=(WrittenRecord&& other) noexcept {
  if (this != &other) {
    hand_back();
    failure_ = std::move(other.failure_);
    fd_ = std::exchange(other.fd_, -1);
    mode_ = other.mode_;
    owner_ = other.owner_;
    group_ = other.group_;
    give_owner_ = other.give_owner_;
  }
  return *this;
}

WrittenRecord::~WrittenRecord() { hand_back(); }

#ifdef _WIN32

// The replace has kept the earlier file's attributes and security already.
void WrittenRecord::hand_back() {}

WrittenRecord write_record_file(const std::string& path, const SettingsRecord& record) {
  const std::string temp = directory_of(path) + ".TEMP.FIL.XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const DWORD attributes = GetFileAttributesW(widened(path).c_str());
  const bool earlier = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  const std::string unchanged = earlier ? UNCHANGED : "";
  const int fd = make_temporary(name);
  if (fd < 0) return WrittenRecord(reason(errno) + unchanged);
  int error = write_all(fd, record);
  if (error == 0 && _commit(fd) != 0) error = errno;
  if (_close(fd) != 0 && error == 0) error = errno;
  if (error == 0) error = replace(name.data(), path);
  if (error == 0) return WrittenRecord();
  _unlink(name.data());
  return WrittenRecord(reason(error) + unchanged);
}

#else

void WrittenRecord::hand_back() {
  if (fd_ < 0) return;
  if (give_owner_ && fchown(fd_, owner_, group_) != 0 && fchown(fd_, static_cast<uid_t>(-1), group_) != 0) {
    // Not ours to give away: the file stays this user's.
  }
  // A file that stays the writer's, where it was someone else's, is the
  // writer's alone to write.
  struct stat now {};
  mode_t mode = mode_;
  if (fstat(fd_, &now) != 0 || now.st_uid != owner_) mode &= ~static_cast<mode_t>(S_IWGRP | S_IWOTH);
  fchmod(fd_, mode);
  close(fd_);
  fd_ = -1;
}

WrittenRecord write_record_file(const std::string& path, const SettingsRecord& record) {
  const SizeSignalIgnored size_signal;
  const std::string folder = directory_of(path);
  std::string temp = folder + ".TEMP.FIL.XXXXXX";
  struct stat old {};
  const bool earlier = lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const std::string unchanged = earlier ? UNCHANGED : "";

  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    return WrittenRecord(refused(error) ? write_in_place(path, record, error) : reason(error) + unchanged);
  }
  WrittenRecord out;
  out.owner_ = earlier ? old.st_uid : geteuid();
  out.group_ = earlier ? old.st_gid : getegid();
  if (earlier) {
    out.mode_ = old.st_mode & 0777;
    out.give_owner_ = owner_could_replace(old, folder);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    out.mode_ = 0666 & ~mask;
  }
  // mkstemp made the file private; until hand_back() nobody else may write it.
  int error = fchmod(fd, out.mode_ & ~static_cast<mode_t>(S_IWGRP | S_IWOTH)) == 0 ? 0 : errno;
  if (error == 0) error = write_all(fd, record);
  if (error == 0 && fsync(fd) != 0) error = errno;
  const bool written = error == 0;
  if (written && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error == 0) {
    out.fd_ = fd;
    return out;
  }
  close(fd);
  unlink(temp.c_str());
  // A sticky shared folder lets this user make files but not replace another's.
  if (written && refused(error)) return WrittenRecord(write_in_place(path, record, error));
  return WrittenRecord(reason(error) + unchanged);
}

#endif

}  // namespace vsw

#include "terminal/sibling_path.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "terminal/job.h"

namespace vsw {

std::string path_ending_with(const char* path, std::string_view folder) {
  std::string out;
  if (path != nullptr) {
    out = path;
  } else {
    // What sh searches when PATH is not set.
    out.resize(confstr(_CS_PATH, nullptr, 0));
    if (!out.empty()) confstr(_CS_PATH, out.data(), out.size());
    if (!out.empty()) out.pop_back();  // the terminating NUL
  }
  // A folder with a colon in its name cannot be a PATH entry.
  if (folder.empty() || folder.find(':') != std::string_view::npos) return out;
  // An entry is what lies between colons; an empty one is the current folder.
  for (size_t start = 0; start <= out.size();) {
    size_t end = out.find(':', start);
    if (end == std::string::npos) end = out.size();
    if (std::string_view(out).substr(start, end - start) == folder) return out;
    start = end + 1;
  }
  return out.empty() && path == nullptr ? std::string(folder) : out + ":" + std::string(folder);
}

std::string own_folder() {
  std::string exe(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
  if (n <= 0 || static_cast<size_t>(n) >= exe.size()) return {};
  exe.resize(static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : exe.substr(0, slash);
}

int run_with_own_folder_on_path(const char* command_line, int tty_fd, const JobEndings& endings,
                                int* passed) {
  const char* found = std::getenv("PATH");
  const std::optional<std::string> before = found ? std::optional<std::string>(found) : std::nullopt;
  const std::string folder = own_folder();
  const bool change = !folder.empty() && setenv("PATH", path_ending_with(found, folder).c_str(), 1) == 0;
  const int code = run_foreground_job(command_line, tty_fd, endings, passed);
  if (change && before) setenv("PATH", before->c_str(), 1);
  if (change && !before) unsetenv("PATH");
  return code;
}

}  // namespace vsw

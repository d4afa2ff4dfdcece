// Fresh folders for tests and tools: one under the system's temporary
// folder, removed with all it holds (read-only parts included) when the
// object goes, and guards that work inside a folder and come back.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vsw::testkit {

class TempDir {
 public:
  // Throws std::runtime_error when the folder cannot be made: a test must
  // never go on in some other folder.
  explicit TempDir(std::string_view prefix = "vsw") {
#ifdef _WIN32
    // mkdtemp's way, which Windows lacks: new names until one is free.
    std::random_device seed;
    std::mt19937_64 names(seed());
    std::filesystem::path dir;
    for (int tries = 0;; ++tries) {
      dir = std::filesystem::temp_directory_path() /
            (std::string(prefix) + "-" + std::to_string(names() % 1000000000));
      std::error_code ec;
      if (std::filesystem::create_directory(dir, ec)) break;
      if (ec || tries == 100) throw std::runtime_error("no temporary folder could be made: " + dir.string());
    }
    path_ = std::filesystem::canonical(dir);
#else
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed for " + pattern + ": " + std::strerror(errno));
    path_ = std::filesystem::canonical(pattern);
#endif
  }
  ~TempDir() {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  // Writes a file below the folder (`mode` as for chmod) and returns its path.
  std::filesystem::path write(std::string_view name, std::string_view content,
                              std::filesystem::perms mode = std::filesystem::perms(0644)) const {
    std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << content;
    std::filesystem::permissions(file, mode);
    return file;
  }

 private:
  std::filesystem::path path_;
};

// Works in `dir` while it lives, and goes back to the folder it came from.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path old_;
};

// A fresh folder of its own to work in, for a test that touches files.
class InTempDir {
 public:
  explicit InTempDir(std::string_view prefix = "vsw-test") : dir_(prefix), in_(dir_.path()) {}
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  InDirectory in_;
};

// A file's whole content; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes as hexadecimal pairs, "02 0A FF", for messages.
inline std::string hex(std::string_view bytes) {
  static const char* const DIGITS = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += DIGITS[b >> 4];
    out += DIGITS[b & 15];
  }
  return out;
}

}  // namespace vsw::testkit

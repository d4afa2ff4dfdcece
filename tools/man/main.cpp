// vsw_man_settings: prints the SETTINGS section of vswsetup(1) from the
// menu tables, checks a page against them (--check PAGE) or writes the
// section into a page (--write PAGE).
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "man/settings_section.h"

namespace {

// An empty file counts as read and gives an empty text; only a failed open or a read error returns
// false.
bool read_whole(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vsw::man;
  const std::string section = settings_section();
  if (argc == 1) {
    std::cout << section;
    return 0;
  }
  const std::string_view mode = argv[1];
  // Exit code 2 means a wrong command line; 1 means trouble with the page itself, drift included.
  if (argc != 3 || (mode != "--check" && mode != "--write")) {
    std::cerr << "usage: vsw_man_settings [--check PAGE | --write PAGE]\n";
    return 2;
  }
  std::string page;
  if (!read_whole(argv[2], page)) {
    std::cerr << argv[2] << ": cannot be read\n";
    return 1;
  }
  if (mode == "--check") {
    if (const auto drift = section_drift(page, section)) {
      std::cerr << argv[2] << ": " << *drift << "\nRewrite it with: vsw_man_settings --write " << argv[2]
                << "\n";
      return 1;
    }
    return 0;
  }
  // This has to come before the file is opened for writing, because trunc empties it at once.
  // Without the marks section_drift has a message to give, so the dereference holds.
  if (!has_marks(page)) {
    std::cerr << argv[2] << ": " << *section_drift(page, section) << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << with_section(page, section);
  // Closing flushes the buffer, so a late write failure shows in the stream's state tested next.
  out.close();
  if (!out) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}

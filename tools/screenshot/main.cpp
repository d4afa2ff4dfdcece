// vsw_screenshot: plays a key script into the utility's own code on an
// in-memory console and writes the screen it stops at as an SVG picture.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "screenshot/key_script.h"
#include "screenshot/svg.h"
#include "testkit/model.h"

namespace {

constexpr const char* USAGE =
    "usage: vsw_screenshot [-o FILE] [--title TEXT] [KEY...]\n"
    "Runs the utility with these keys on an 80x25 screen and writes the screen\n"
    "at the wait for the next key as SVG (to standard output without -o).\n"
    "KEY: up, down, left, right, enter, esc, backspace, tab, tilde, a byte as\n"
    "0xHH, or any other word, typed as its characters.\n"
    "A script that chooses SAVE writes TEMP.FIL in the current directory.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::string title;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "-o" || arg == "--title") && i + 1 < argc) {
      (arg == "-o" ? output : title) = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(USAGE, stdout);
      return 0;
    } else if (arg == "--") {
      words.insert(words.end(), argv + i + 1, argv + argc);
      break;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fputs(USAGE, stderr);
      return 2;
    } else {
      words.push_back(arg);
    }
  }

  std::string error;
  const auto script = vsw::parse_key_script(words, error);
  if (!script) {
    std::fprintf(stderr, "vsw_screenshot: %s\n", error.c_str());
    return 2;
  }

  vsw::testkit::Keys keys;
  for (const uint8_t key : *script) keys.push_back(vsw::testkit::byte(key));
  // The model's shell starts no program: SAVE only writes its file.
  const vsw::testkit::Model model(keys);
  if (model.ended) {
    // The keys led out of the program: the picture would be a black screen.
    std::fprintf(stderr, "vsw_screenshot: the keys end the program (%zu left over)\n",
                 model.keys.remaining());
    return 1;
  }

  const std::string svg = vsw::render_svg(model.con, title);
  if (output.empty()) {
    std::fwrite(svg.data(), 1, svg.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  std::ofstream file(output, std::ios::binary | std::ios::trunc);
  file.write(svg.data(), static_cast<std::streamsize>(svg.size()));
  file.close();
  if (!file) {
    std::fprintf(stderr, "vsw_screenshot: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}

#include <iostream>

#include "wrtset/wrtset.h"
#ifdef _WIN32
#include "terminal/windows/utf8_output.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  const vsw::windows::Utf8Output utf8;  // file names shown as they are
#endif
  return vsw::wrtset::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}

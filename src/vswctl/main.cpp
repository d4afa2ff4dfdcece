/*
 * Hands the arguments and standard streams to vsw::ctl::run and exits with its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "vswctl/vswctl.h"
#ifdef _WIN32
#include "terminal/windows/utf8_output.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  const vsw::windows::Utf8Output utf8;  // names and values shown as they are
#endif
  std::ios::sync_with_stdio(false);
  // With argc 0 the range is empty instead of starting past its end.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vsw::ctl::run(args, std::cin, std::cout, std::cerr);
}

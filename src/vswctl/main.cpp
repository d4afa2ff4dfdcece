#include <iostream>
#include <string>
#include <vector>

#include "vswctl/vswctl.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return vsw::ctl::run(args, std::cin, std::cout, std::cerr);
}

#include <iostream>

#include "wrtset/wrtset.h"

int main(int argc, char** argv) {
  return vsw::wrtset::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}

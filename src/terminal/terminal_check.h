// Whether the utility can run full-screen where it was started.
#pragma once

#include <string>

namespace vsw {

// Why the utility cannot run on its standard input and output ("" when it can).
std::string terminal_problem();

}  // namespace vsw

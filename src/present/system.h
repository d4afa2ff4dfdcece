// What each system's backend gives the one main(): its set-up for the
// whole run and the backend itself. Written once per system, beside its
// backend (terminal/system.cpp, terminal/windows/system.cpp).
#pragma once

#include <memory>
#include <string>

#include "present/command_line.h"
#include "present/session.h"

namespace vsw {

// Set for the whole run before anything is written, given back at its end
// (the console's output code page on Windows).
class SystemRun {
 public:
  SystemRun();
  ~SystemRun();  // NOLINT(performance-trivially-destructible): on Windows it gives the code page back
  SystemRun(const SystemRun&) = delete;
  SystemRun& operator=(const SystemRun&) = delete;
};

// The backend, its terminal taken over for the run of `command`; none, with
// `problem` saying why, where the program cannot run here.
std::unique_ptr<Backend> open_backend(const Command& command, std::string& problem);

}  // namespace vsw

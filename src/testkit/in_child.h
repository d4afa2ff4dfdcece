// Running a piece of a test in a child process, so that what it changes
// about the process (its user, limits, signals, folder) goes with it: how
// the two-user cases become another user.
#pragma once

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace vsw::testkit {

// Runs `body` in a child; returns what the body returned, or a description
// of how the child failed, in angle brackets.
inline std::string in_child(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "<no pipe>";
  const pid_t pid = fork();
  if (pid < 0) return "<no fork>";
  if (pid == 0) {
    close(fds[0]);
    const std::string said = body();
    const char* p = said.data();
    size_t left = said.size();
    while (left > 0) {
      const ssize_t n = write(fds[1], p, left);
      if (n <= 0) _exit(3);
      p += n;
      left -= static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string said;
  char buffer[256];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "<child ended with status " + std::to_string(status) + ">";
  return said;
}

}  // namespace vsw::testkit
#endif

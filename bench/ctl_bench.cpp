// vswctl set on an existing record against WRTSET.EXE reading one: each
// program started afresh many times, start to finish, output to /dev/null.
// It prints the medians and their ratio; no figure fails it.
//   ctl_bench [--runs N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "testkit/temp_dir.h"

extern char** environ;

namespace {

// One run, start to exit, in microseconds; negative when it failed.
double run_once(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::micro>(end - start).count();
}

double median_of(const std::vector<std::string>& args, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const double t = run_once(args);
    if (t < 0) {
      std::fprintf(stderr, "ctl_bench: %s failed\n", args[0].c_str());
      std::exit(1);
    }
    times.push_back(t);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int bench(int argc, char** argv) {
  int runs = 300;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  vsw::testkit::TempDir dir("vsw-ctl-bench");
  const std::string record = (dir / "TEMP.FIL").string();
  if (run_once({VSWCTL_PATH, "defaults", "--file", record}) < 0) return 1;
  // Warm the page cache for both programs before timing either.
  median_of({WRTSET_PATH, record}, 10);
  median_of({VSWCTL_PATH, "set", "--file", record, "line_spacing=8 LPI"}, 10);
  const double wrtset = median_of({WRTSET_PATH, record}, runs);
  const double set = median_of({VSWCTL_PATH, "set", "--file", record, "line_spacing=8 LPI"}, runs);
  const double get = median_of({VSWCTL_PATH, "get", "line_spacing", record}, runs);
  std::printf("start to finish, median of %d runs:\n", runs);
  std::printf("  WRTSET.EXE FILE                  %8.0f us\n", wrtset);
  std::printf("  vswctl set --file FILE NAME=...  %8.0f us  (%.2fx WRTSET.EXE)\n", set, set / wrtset);
  std::printf("  vswctl get NAME FILE             %8.0f us  (%.2fx WRTSET.EXE)\n", get, get / wrtset);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return bench(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ctl_bench: %s\n", e.what());
    return 1;
  }
}

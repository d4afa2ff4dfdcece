// WRTSET.EXE is looked for on PATH. Run by its path (build/bin/vswsetup,
// or from an unpacked archive) the utility is not on PATH itself, and its
// sibling beside it would not be found: while the sibling runs, PATH ends
// with the folder that holds the utility, as on Windows. Anything of the
// same name earlier on PATH still comes first, so that a site's own
// WRTSET.EXE takes its place.
#pragma once

#include <string>
#include <string_view>

#include "terminal/job.h"

namespace vsw {

// `path` (nullptr: PATH is not set, and the system's default stands for
// it) with `folder` as its last entry; `path` as it is when `folder` is
// already one of its entries, or cannot be one (empty, or with a colon).
std::string path_ending_with(const char* path, std::string_view folder);

// The folder of the running program, from the system; empty where it cannot
// be told.
std::string own_folder();

// run_foreground_job with PATH ending with own_folder() for the command
// only: PATH is as it was once it returns.
int run_with_own_folder_on_path(const char* command_line, int tty_fd, const JobEndings& endings = {},
                                int* passed = nullptr);

}  // namespace vsw

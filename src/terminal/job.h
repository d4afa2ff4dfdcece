// Running a command as the terminal's foreground job, the way a job-control
// shell runs one: the keyboard's signals (Ctrl+C, Ctrl+\, Ctrl+Z) go to the
// job and not to us, and the terminal comes back only when the whole job is
// gone, so that a process that outlives its shell cannot go on reading keys
// meant for us.
#pragma once

#include <functional>

namespace vsw {

// How long a job is given to end once an ending signal has been passed on
// to it; a job that outlives it is left running, and the wait ends.
inline constexpr int JOB_END_GRACE_MS = 2000;

// What may end the wait for a job before the job ends: `fd` becomes readable
// when something happened, and `ending()` then says which signal to pass on
// to the job's process group (0: none). A hang-up of the terminal passes SIGHUP.
struct JobEndings {
  int fd = -1;
  std::function<int()> ending;
};

// Runs `command_line` through "/bin/sh -c" and waits for it.
//
// Where `tty_fd` is the terminal whose foreground process group ours is, the
// command runs in a process group of its own that gets the terminal; the
// call returns once no process of that group is left, with the terminal
// given back to our group. A job stopped from the keyboard stops us too
// (with the terminal back and its modes as we left them); once we are
// continued the job is given the terminal again and continued. Otherwise
// (tty_fd < 0, not a terminal, or we are not in its foreground) the command
// just runs in our group and the call waits for the shell.
//
// With `endings`, a signal they name is passed on to the job (continued, if
// stopped), and the call returns once the job has ended or JOB_END_GRACE_MS
// later, with `*passed` set to that signal.
//
// Returns the shell's exit status (0 to 255), 128 + N when signal N killed
// it, or -1 when it could not be started or did not end.
int run_foreground_job(const char* command_line, int tty_fd, const JobEndings& endings = {},
                       int* passed = nullptr);

}  // namespace vsw

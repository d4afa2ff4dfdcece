// Running a command as the terminal's foreground job, the way a job-control
// shell runs one: the keyboard's signals (Ctrl+C, Ctrl+\, Ctrl+Z) go to the
// job and not to us, and the terminal comes back only when the whole job is
// gone, so that a process that outlives its shell cannot go on reading keys
// meant for us.
#pragma once

namespace vsw {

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
// Returns the shell's exit status (0 to 255), 128 + N when signal N killed
// it, or -1 when it could not be started.
int run_foreground_job(const char* command_line, int tty_fd);

}  // namespace vsw

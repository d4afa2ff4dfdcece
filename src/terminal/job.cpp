#include "terminal/job.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>

#ifdef __linux__
#include <sys/prctl.h>
#endif

extern char** environ;

namespace vsw {
namespace {

// Between fork and exec the child may make only async-signal-safe calls:
// the parent may hold a lock of the allocator or of stdio at the fork.
[[noreturn]] void exec_shell(char* const argv[], bool own_group, int tty_fd, int report_fd) {
  if (own_group) {
    // The parent does the same; whichever runs first, the shell reads the
    // keyboard only once its group has the terminal. SIGTTOU is blocked.
    setpgid(0, 0);
    tcsetpgrp(tty_fd, getpid());
  }
  // Handlers would go with the exec anyway; what is ignored or blocked
  // would stay, and a shell cannot undo an ignored signal it inherits.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int number = 1; number < NSIG; ++number) sigaction(number, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve("/bin/sh", argv, environ);
  const int error = errno;
  if (write(report_fd, &error, sizeof error) < 0) _exit(127);
  _exit(127);
}

// While the job runs, the orphans of its shell are re-parented to us and
// not to init: waiting for the job's group then waits for them too. Without
// it, waitpid says "no child" while a process that outlived its shell still
// reads the keyboard; polling the group with kill(-pgid, 0) instead would
// wait for ever on a zombie that nobody reaps where init does not (in some
// containers). Elsewhere than Linux the poll is all there is.
class Subreaper {
 public:
  explicit Subreaper(bool wanted) {
#ifdef __linux__
    int already = 0;
    if (wanted && prctl(PR_GET_CHILD_SUBREAPER, &already) == 0 && already == 0)
      set_ = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    already_ = wanted && already != 0;
#else
    (void)wanted;
#endif
  }
  // Whether every process the job leaves behind becomes our child, whose
  // end SIGCHLD tells.
  bool active() const { return set_ || already_; }
  ~Subreaper() {
#ifdef __linux__
    if (set_) prctl(PR_SET_CHILD_SUBREAPER, 0);
#endif
  }
  Subreaper(const Subreaper&) = delete;
  Subreaper& operator=(const Subreaper&) = delete;

 private:
  bool set_ = false;
  bool already_ = false;
};

// The job stopped (Ctrl+Z): stop as a shell's job would, with the terminal
// back in our group and in the modes we left it in; once continued, give
// it back to the job in the job's modes and continue the job.
void stop_with_job(int tty_fd, pid_t job, const termios* our_modes) {
  termios job_modes{};
  const bool have_job_modes = tcgetattr(tty_fd, &job_modes) == 0;
  tcsetpgrp(tty_fd, getpgrp());
  if (our_modes != nullptr) tcsetattr(tty_fd, TCSADRAIN, our_modes);

  struct sigaction stop_action {};
  struct sigaction found_action {};
  sigaction(SIGTSTP, nullptr, &found_action);
  if (found_action.sa_handler != SIG_IGN) {
    stop_action.sa_handler = SIG_DFL;
    sigemptyset(&stop_action.sa_mask);
    sigaction(SIGTSTP, &stop_action, nullptr);
    sigset_t stop_only;
    sigset_t found_mask;
    sigemptyset(&stop_only);
    sigaddset(&stop_only, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop_only, &found_mask);
    // Our whole group, as the keyboard would have stopped it had the job not
    // held the terminal. Returns once continued, or at once where the system
    // discards the stop (an orphaned group): no wait for a SIGCONT.
    kill(0, SIGTSTP);
    sigprocmask(SIG_SETMASK, &found_mask, nullptr);
    sigaction(SIGTSTP, &found_action, nullptr);
  }

  if (have_job_modes) tcsetattr(tty_fd, TCSADRAIN, &job_modes);
  tcsetpgrp(tty_fd, job);
  kill(-job, SIGCONT);
}

int64_t now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// How often the job is looked at where no SIGCHLD would wake the wait.
constexpr int JOB_POLL_MS = 10;

int exit_code(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

namespace {

// The write end of ChildNews's pipe, for the handler.
volatile sig_atomic_t child_news_fd = -1;

void note_child(int /*unused*/) {
  const int saved = errno;
  const char byte = 0;
  if (child_news_fd >= 0 && write(child_news_fd, &byte, 1) < 0) {
    // a full pipe has news enough
  }
  errno = saved;
}

// While the job runs, SIGCHLD (a child's end or stop) wakes the wait through
// a pipe. Children that were ignored would be reaped by the system, their
// status lost: the handler stands in for that too.
class ChildNews {
 public:
  ChildNews() {
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
    child_news_fd = fds_[1];
    struct sigaction action {};
    action.sa_handler = note_child;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGCHLD, &action, &found_);
  }
  ~ChildNews() {
    sigaction(SIGCHLD, &found_, nullptr);
    child_news_fd = -1;
    for (const int fd : fds_)
      if (fd >= 0) close(fd);
  }
  ChildNews(const ChildNews&) = delete;
  ChildNews& operator=(const ChildNews&) = delete;

  int fd() const { return fds_[0]; }
  void drain() const {
    char bytes[64];
    while (fds_[0] >= 0 && read(fds_[0], bytes, sizeof bytes) > 0) {
    }
  }

 private:
  int fds_[2] = {-1, -1};
  struct sigaction found_ {};
};

// The shell started, in a process group of its own that holds the terminal
// where there is job control; -1 where it could not be forked. No handler
// of ours may run in the child before its exec; SIGTTOU stays blocked in
// the parent throughout, so that it may hand the terminal on and take it
// back from the background. `found_mask` is the signal mask to restore.
pid_t start_shell(const char* command_line, bool job_control, int tty_fd, int report_fd,
                  sigset_t& found_mask) {
  char shell_name[] = "sh";
  char dash_c[] = "-c";
  char* const argv[] = {shell_name, dash_c, const_cast<char*>(command_line), nullptr};
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &found_mask);
  const pid_t pid = fork();
  if (pid == 0) exec_shell(argv, job_control, tty_fd, report_fd);
  sigset_t while_running = found_mask;
  sigaddset(&while_running, SIGTTOU);
  sigprocmask(SIG_SETMASK, &while_running, nullptr);
  if (pid > 0 && job_control) {
    setpgid(pid, pid);
    tcsetpgrp(tty_fd, pid);
  }
  return pid;
}

// The wait for a job: its stops shared, an ending passed on to it.
struct JobWait {
  pid_t pid;
  bool job_control;
  int tty_fd;
  const termios* our_modes;
  const JobEndings& endings;
  const ChildNews& news;
  bool news_tells_all;  // every process of the job is our child
  int code = -1;
  int ending = 0;  // the signal passed on to the job
  int64_t deadline = 0;

  // Until no process of the job is left (or the grace after an ending has passed).
  void run() {
    // The job's group, or the shell alone where it runs in ours.
    const pid_t target = job_control ? -pid : pid;
    for (;;) {
      int status = 0;
      const pid_t done = waitpid(target, &status, job_control ? WUNTRACED | WNOHANG : WNOHANG);
      if (done > 0) {
        if (!took(done, status)) return;
        continue;
      }
      if (done < 0 && errno == EINTR) continue;
      // No process of the job is left that is ours to wait for; where no
      // subreaper is to be had, members of the group may still run that
      // are not our children.
      if (done < 0 && (!job_control || kill(-pid, 0) != 0)) return;
      if (ending != 0 && now_ms() >= deadline) return;
      // Children of ours yet to end send SIGCHLD; processes of the group
      // that are not (or a missing pipe) are looked at every JOB_POLL_MS.
      int timeout = JOB_POLL_MS;
      if (done == 0 && news_tells_all && news.fd() >= 0)
        timeout = ending != 0 ? static_cast<int>(std::max<int64_t>(deadline - now_ms(), 0)) : -1;
      if (const int number = ending_asked(timeout); number != 0 && ending == 0) pass_on(target, number);
    }
  }

  // A stop or an end that waitpid() reported; false once the wait is over.
  bool took(pid_t done, int status) {
    if (WIFSTOPPED(status)) {
      if (ending == 0) stop_with_job(tty_fd, pid, our_modes);
    } else if (done == pid) {
      code = exit_code(status);
      if (!job_control) return false;
    }
    return true;
  }

  // The ending that came before news of the job or the time-out, 0 for
  // none. A hang-up stays: once seen, the terminal is no longer watched.
  int ending_asked(int timeout_ms) const {
    const bool watched = static_cast<bool>(endings.ending);
    pollfd fds[3] = {{watched ? endings.fd : -1, POLLIN, 0},
                     {watched && ending == 0 && job_control ? tty_fd : -1, 0, 0},
                     {news.fd(), POLLIN, 0}};
    if (poll(fds, 3, timeout_ms) <= 0) return 0;
    news.drain();
    const int number = fds[0].revents != 0 ? endings.ending() : 0;
    if (number == 0 && (fds[1].revents & (POLLHUP | POLLERR)) != 0) return SIGHUP;
    return number;
  }

  void pass_on(pid_t target, int number) {
    ending = number;
    deadline = now_ms() + JOB_END_GRACE_MS;
    kill(target, ending);
    kill(target, SIGCONT);
  }
};

// Whether the child reported an exec that failed. Every writer of the pipe
// is gone now, unless the job was left running: then the read must not block.
bool exec_failed(int report_fd, bool job_left_running) {
  if (job_left_running) fcntl(report_fd, F_SETFL, O_NONBLOCK);
  int error = 0;
  ssize_t got = 0;
  do got = read(report_fd, &error, sizeof error);
  while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof error);
}

}  // namespace

int run_foreground_job(const char* command_line, int tty_fd, const JobEndings& endings, int* passed) {
  if (passed != nullptr) *passed = 0;
  const bool job_control = tty_fd >= 0 && isatty(tty_fd) != 0 && tcgetpgrp(tty_fd) == getpgrp();
  // The child tells an exec that failed through this pipe; a successful exec closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return -1;
  const ChildNews news;
  termios our_modes{};
  const bool have_modes = job_control && tcgetattr(tty_fd, &our_modes) == 0;
  const Subreaper subreaper(job_control);

  sigset_t found_mask;
  const pid_t pid = start_shell(command_line, job_control, tty_fd, report[1], found_mask);
  close(report[1]);
  int code = -1;
  if (pid > 0) {
    JobWait wait{pid,
                 job_control,
                 tty_fd,
                 have_modes ? &our_modes : nullptr,
                 endings,
                 news,
                 !job_control || subreaper.active()};
    wait.run();
    if (passed != nullptr) *passed = wait.ending;
    if (job_control) tcsetpgrp(tty_fd, getpgrp());
    code = exec_failed(report[0], wait.ending != 0) ? -1 : wait.code;
  }
  close(report[0]);
  sigprocmask(SIG_SETMASK, &found_mask, nullptr);
  return code;
}

}  // namespace vsw

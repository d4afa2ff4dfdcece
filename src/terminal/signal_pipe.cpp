#include "terminal/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

namespace vsw {
namespace {

// Answered by the read loop.
constexpr int NOTED[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};
// Crashes, and the signals from outside whose default action ends the
// process: the terminal is given back, then the signal does what it would.
constexpr int FATAL[] = {SIGSEGV, SIGABRT, SIGBUS,    SIGFPE,  SIGILL,  SIGTRAP, SIGSYS, SIGUSR1, SIGUSR2,
                         SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,  SIGPWR,  SIGSTKFLT};

int write_end = -1;
volatile sig_atomic_t taken = 0;        // the screen is held: restore_text undoes it
volatile sig_atomic_t modes_taken = 0;  // modes of our own outside the screen
termios found_modes;
volatile sig_atomic_t have_found_modes = 0;
// Sized to what it holds, once at the start: the handler may not allocate.
std::string restore_storage;
const char* restore_text = nullptr;
size_t restore_length = 0;
struct sigaction found_actions[NSIG];  // by signal number, to give back at the end

// Every signal this class handles, real-time ones included.
std::vector<int> handled() {
  std::vector<int> all(std::begin(NOTED), std::end(NOTED));
  all.insert(all.end(), std::begin(FATAL), std::end(FATAL));
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) all.push_back(number);
  return all;
}

bool is_noted(int number) { return std::ranges::find(NOTED, number) != std::end(NOTED); }

void note_signal(int number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t n = write(write_end, &byte, 1);
  errno = saved;
}

// The handler runs once (SA_RESETHAND), so the signal raised again ends the
// process as it would have without the utility.
void on_fatal_signal(int number) {
  if ((taken != 0 || modes_taken != 0) && have_found_modes != 0)
    tcsetattr(STDIN_FILENO, TCSANOW, &found_modes);
  // At a prompt of our own outside the screen, the line is ended as a key
  // ends it, so that the shell's next output starts on a line of its own.
  if (taken == 0 && modes_taken != 0) {
    [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, "\r\n", 2);
  }
  // Written whole: the handler runs once, and a cut sequence would leave the
  // terminal in a state of its own.
  for (size_t done = 0; taken != 0 && done < restore_length;) {
    const ssize_t n = write(STDOUT_FILENO, restore_text + done, restore_length - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n == 0 || errno != EINTR)
      break;
  }
  raise(number);
}

void set_action(int number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

}  // namespace

int first_orderly_ending(SignalSet set) {
  for (const int number : ORDERLY_ENDINGS)
    if (has_signal(set, number)) return number;
  return 0;
}

SignalPipe::SignalPipe() {
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for signals");
  write_end = fds_[1];
  for (const int number : handled()) {
    sigaction(number, nullptr, &found_actions[number]);
    if (found_actions[number].sa_handler == SIG_IGN) continue;
    if (is_noted(number))
      set_action(number, note_signal, SA_RESTART);
    else
      set_action(number, on_fatal_signal, SA_RESETHAND | SA_NODEFER);
  }
}

SignalPipe::~SignalPipe() {
  for (const int number : handled()) sigaction(number, &found_actions[number], nullptr);
  terminal_taken(false);
  own_modes(false);
  write_end = -1;
  close(fds_[0]);
  close(fds_[1]);
}

SignalSet SignalPipe::drain() {
  SignalSet seen = 0;
  unsigned char bytes[64];
  ssize_t n;
  while ((n = read(fds_[0], bytes, sizeof bytes)) > 0)
    for (ssize_t i = 0; i < n; ++i) seen |= SignalSet{1} << (bytes[i] & 63);
  return seen;
}

void SignalPipe::stops_at_once(bool at_once) {
  if (found_actions[SIGTSTP].sa_handler == SIG_IGN) return;
  if (at_once)
    set_action(SIGTSTP, SIG_DFL, 0);
  else
    set_action(SIGTSTP, note_signal, SA_RESTART);
}

void SignalPipe::stop_here() {
  stops_at_once(true);
  raise(SIGTSTP);  // returns once continued
  stops_at_once(false);
}

void SignalPipe::set_restore(const termios* modes, std::string_view bytes) {
  taken = 0;
  modes_taken = 0;
  have_found_modes = 0;
  if (modes != nullptr) found_modes = *modes;
  have_found_modes = modes != nullptr ? 1 : 0;
  restore_storage.assign(bytes);
  restore_text = restore_storage.data();
  restore_length = restore_storage.size();
}

void SignalPipe::terminal_taken(bool now) { taken = now ? 1 : 0; }

void SignalPipe::own_modes(bool now) { modes_taken = now ? 1 : 0; }

bool SignalPipe::ignored_from_start(int number) { return found_actions[number].sa_handler == SIG_IGN; }

}  // namespace vsw

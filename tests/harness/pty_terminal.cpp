/*
 * Runs a program on a pseudo-terminal and plays the terminal's part with libvterm, so that a test
 * can press keys and read the resulting screen. start() forks the program onto the slave side.
 * pump() is where output arrives: it sends what waits in to_program_, feeds what the program wrote
 * into the emulator and collects redirected output. Keystrokes and the emulator's own replies
 * share that one queue, so they reach the program in order. The screen, cursor and dump queries
 * show what has been pumped so far, and the wait functions pump in a loop until their condition or
 * a deadline.
 */
#include "harness/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "screen/cell_look.h"
#include "screen/cp437.h"
#include "screen/utf8.h"

extern char** environ;

namespace vsw::pty {
namespace {

// Short enough that an ended program is noticed at once, long enough not to spin.
constexpr milliseconds POLL_SLICE{10};

// Decodes one code point and advances `pos`; a malformed byte stands for itself.
char32_t next_code_point(std::string_view s, size_t& pos) {
  // `pos` must be below s.size(). It moves past the whole sequence only once a character is
  // complete. If the sequence breaks off or the text ends inside it, the fallback consumes a
  // single byte and the next call starts on the byte after it.
  vsw::Utf8Decoder decoder;
  for (size_t i = pos; i < s.size(); ++i) {
    const vsw::Utf8Step step = decoder.feed(static_cast<unsigned char>(s[i]));
    if (step == vsw::Utf8Step::incomplete) continue;
    if (step != vsw::Utf8Step::character) break;
    pos = i + 1;
    return decoder.code_point();
  }
  return static_cast<unsigned char>(s[pos++]);
}

// Reads errno at the moment of the call, so build the text before any cleanup that could overwrite
// it.
std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The program's file: argv[0] itself when it names a path, else the first
// executable of that name on `path`.
std::string find_program(const std::string& name, const std::string& path) {
  if (name.find('/') != std::string::npos) return name;
  size_t begin = 0;
  for (;;) {
    // An empty entry means the current directory. With "/bin::/usr/bin" the rounds try "/bin" (0
    // to 4), "." (5 to 5) and then "/usr/bin", where `end` is npos and the search stops. If
    // nothing matches, the bare name is returned and execve reports the failure.
    const size_t end = path.find(':', begin);
    std::string dir = path.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return name;
    begin = end + 1;
  }
}

// Writes all of `text` to `fd` with nothing but async-signal-safe calls.
void write_all_raw(int fd, const char* text) {
  size_t len = std::strlen(text);
  while (len > 0) {
    // A write may take only part of the text, so the loop goes on from where it stopped. An error
    // ends it silently, as the child has nowhere else to report to.
    const ssize_t n = write(fd, text, len);
    if (n <= 0) return;
    text += n;
    len -= static_cast<size_t>(n);
  }
}

}  // namespace

std::string ExitStatus::describe() const {
  if (!ended) return "still running";
  // running() fills in either the signal or the code, so a nonzero signal decides which one is
  // reported.
  if (signal != 0)
    return std::string("killed by signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
  return "exited with status " + std::to_string(code);
}

PtyTerminal::PtyTerminal(int columns, int rows) : columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  // The emulator hands its encoded keys and query replies to on_output with `this`, so the object
  // must stay at one address while vt_ lives.
  vterm_output_set_callback(vt_, &PtyTerminal::on_output, this);
  state_ = vterm_obtain_state(vt_);
  screen_ = vterm_obtain_screen(vt_);
  // Set by name on a zeroed struct: libvterm releases add members (sb_clear in 0.3.3).
  static const VTermScreenCallbacks CALLBACKS = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = &PtyTerminal::on_settermprop;
    callbacks.bell = &PtyTerminal::on_bell;
    return callbacks;
  }();
  // libvterm keeps this pointer instead of copying the struct, hence the static. It is set before
  // the reset so that properties reported during the reset already reach on_settermprop.
  vterm_screen_set_callbacks(screen_, &CALLBACKS, this);
  // Without this the screen layer has no second buffer and refuses a program's switch to the
  // alternate screen.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);

  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) throw std::runtime_error(errno_text("posix_openpt"));
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error(errno_text("grantpt"));
  const char* name = ptsname(master_);
  if (name == nullptr) throw std::runtime_error(errno_text("ptsname"));
  // The slave stays open here for the terminal's whole life. On Linux, reading the master fails
  // with EIO once no slave is open; with this one held, it just reports that nothing is waiting.
  slave_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error(errno_text("open pty"));
  // flush_input() and pump() loop until the kernel takes or gives no more; on a blocking master
  // they would hang there.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  // A fresh pty holds the kernel's defaults; make sure they are the cooked,
  // echoing modes a shell leaves behind, whatever the kernel's defaults are.
  termios modes{};
  if (tcgetattr(slave_, &modes) != 0) throw std::runtime_error(errno_text("tcgetattr"));
  modes.c_iflag |= ICRNL | IXON;
  modes.c_oflag |= OPOST | ONLCR;
  modes.c_lflag |= ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  tcsetattr(slave_, TCSANOW, &modes);
  // Read back from the kernel, so that initial_modes_ holds what was really applied and not what
  // was asked for.
  tcgetattr(slave_, &initial_modes_);

  // Set before a program starts, so its first size query already gets the right answer.
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  ioctl(master_, TIOCSWINSZ, &size);
}

PtyTerminal::~PtyTerminal() {
  if (pid_ > 0 && !exit_.ended) {
    // The whole process group: a command the program runs must not outlive the test.
    kill(-pid_, SIGKILL);
    // The group exists only once the child has called setsid(). If it has not got that far, the
    // kill above finds no group and this one ends it.
    kill(pid_, SIGKILL);
    int status = 0;
    // Reaps the killed child so that no zombie stays behind; a signal to the test only restarts
    // the wait.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  close_pipes();
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

std::map<std::string, std::string> inherited_environment() {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Splits at the first '=', so "A=b=c" gives the name "A" and the value "b=c". An entry without
    // '=' is dropped.
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // A program must take its size from its terminal, not from these.
  vars.erase("LINES");
  vars.erase("COLUMNS");
  return vars;
}

namespace {

// Fields of /proc/<pid>/stat after the command name: [0] is the state.
std::vector<std::string> proc_stat(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  // One line. A process reaped between the open and the read fails the read
  // (and getline, unlike a stream buffer iterator, does not throw for it): gone.
  std::string all;
  std::getline(in, all);
  // The name stands in parentheses and may itself hold spaces and ')', so the last ')' ends it:
  // "42 (a) b) S 1" leaves "S" and "1". An empty line, from a process that is gone, yields no
  // fields.
  const size_t name_end = all.rfind(')');
  std::vector<std::string> fields;
  if (name_end == std::string::npos) return fields;
  std::istringstream rest(all.substr(name_end + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

char process_state(pid_t pid) {
  const std::vector<std::string> fields = proc_stat(pid);
  return fields.empty() ? '?' : fields[0][0];
}

pid_t foreground_group(pid_t pid) {
  const std::vector<std::string> fields = proc_stat(pid);
  // After the state come parent, group, session, terminal and then the terminal's foreground
  // group. -1 stands for a vanished process as well as for the kernel's own "no terminal".
  return fields.size() > 5 ? static_cast<pid_t>(std::stol(fields[5])) : -1;
}

uint64_t bytes_read(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  for (std::string key; in >> key;) {
    uint64_t value = 0;
    in >> value;
    // rchar counts what read calls returned, from terminals and pipes as well as from disk. The
    // result is also 0 when the file cannot be read.
    if (key == "rchar:") return value;
  }
  return 0;
}

void PtyTerminal::start(const Launch& launch) {
  // running() also collects a previous program that has ended, so one terminal can run several in
  // turn. Screen contents, since_mark_ and bytes_received_ carry over between them.
  if (running()) throw std::runtime_error("the terminal already runs a program");
  if (hung_up()) throw std::runtime_error("the terminal has been hung up");
  if (launch.argv.empty()) throw std::runtime_error("no program to start");
  close_pipes();
  piped_stdout_.clear();
  piped_stderr_.clear();

  // Everything the child needs is built here: between fork and exec only
  // async-signal-safe calls are allowed.
  std::map<std::string, std::string> vars = inherited_environment();
  // Later steps win: these settings replace inherited ones, launch.env replaces these, and
  // launch.unset comes last, so a name given in both ends up absent.
  vars["TERM"] = launch.term;
  vars["LANG"] = launch.locale;
  vars["LC_ALL"] = launch.locale;
  if (launch.path) vars["PATH"] = *launch.path;
  for (const auto& [key, value] : launch.env) vars[key] = value;
  for (const std::string& key : launch.unset) vars.erase(key);
  std::vector<std::string> env_strings;
  for (const auto& [key, value] : vars) env_strings.push_back(key + "=" + value);
  // The pointers refer into env_strings, so they are taken only once it is complete; another
  // push_back could move the strings.
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> args = launch.argv;
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  // Searches the PATH the child will get, not the one of the test process.
  const std::string program = find_program(launch.argv[0], vars.count("PATH") ? vars["PATH"] : "");
  const std::string failure = "cannot execute " + program + "\r\n";
  const std::string dir_failure = "cannot enter " + launch.working_dir + "\r\n";
  const char* const slave_name = ptsname(master_);
  if (slave_name == nullptr) throw std::runtime_error(errno_text("ptsname"));
  const std::string slave_path = slave_name;

  // The child's end of each redirected stream, by stream number; -1 for the pty.
  std::array<int, 3> redirect = {-1, -1, -1};
  const auto close_redirects = [&] {
    for (int& fd : redirect)
      if (fd >= 0) close(std::exchange(fd, -1));
  };
  const std::array<Stream, 3> streams = {launch.stdin_from, launch.stdout_to, launch.stderr_to};
  for (size_t n = 0; n < streams.size(); ++n) {
    if (streams[n] == Stream::dev_null) {
      redirect[n] = open("/dev/null", O_RDWR | O_CLOEXEC);
    } else if (streams[n] == Stream::pipe) {
      if (n == 0) {
        close_redirects();
        throw std::runtime_error("standard input cannot come from a pipe");
      }
      std::array<int, 2> ends{};
      // The parent keeps the reading end and the child gets the writing end. If pipe2 fails,
      // redirect[n] stays -1 and the check below reports it.
      if (pipe2(ends.data(), O_CLOEXEC) == 0) {
        fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        (n == 1 ? stdout_pipe_ : stderr_pipe_) = ends[0];
        redirect[n] = ends[1];
      }
    } else {
      // Here -1 is the normal value, meaning the pty, so the failure check must be skipped.
      continue;
    }
    if (redirect[n] < 0) {
      const std::string error = errno_text("redirecting a standard stream");
      close_redirects();
      close_pipes();
      throw std::runtime_error(error);
    }
  }
  std::vector<int> ignored = launch.ignored_signals;

  // Restarts the silence that wait_quiet() measures, so quiet time before the launch does not
  // count.
  last_output_ = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    const std::string error = errno_text("fork");
    close_redirects();
    close_pipes();
    throw std::runtime_error(error);
  }
  if (pid == 0) {
    // A new session has no controlling terminal, which TIOCSCTTY requires. It also makes the
    // child's pid its group id, the group the destructor kills.
    setsid();
    const int tty = open(slave_path.c_str(), O_RDWR);
    if (tty < 0) _exit(126);
    ioctl(tty, TIOCSCTTY, 0);
    for (int n = 0; n < 3; ++n)
      dup2(redirect[static_cast<size_t>(n)] >= 0 ? redirect[static_cast<size_t>(n)] : tty, n);
    // The open may itself have returned 0, 1 or 2 if the test had that descriptor closed; then it
    // is a standard stream and must stay.
    if (tty > 2) close(tty);
    // Drops whatever else was inherited, including descriptors the test opened without
    // close-on-exec.
    close_range(3, UINT_MAX, 0);
    // Blocked and ignored signals survive exec, so the mask and every disposition are reset;
    // otherwise the program would inherit the test runner's. sigaction refuses SIGKILL and
    // SIGSTOP, which does no harm.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction action {};
    for (int s = 1; s < NSIG; ++s) {
      action.sa_handler = std::find(ignored.begin(), ignored.end(), s) != ignored.end() ? SIG_IGN : SIG_DFL;
      sigaction(s, &action, nullptr);
    }
    if (!launch.working_dir.empty() && chdir(launch.working_dir.c_str()) != 0) {
      // Goes to descriptor 2, so the message appears on the screen or in the stderr pipe,
      // depending on launch.stderr_to.
      write_all_raw(2, dir_failure.c_str());
      _exit(126);
    }
    execve(program.c_str(), argv.data(), envp.data());
    write_all_raw(2, failure.c_str());
    // Reached only if execve failed. _exit skips the exit handlers and stdio buffers copied from
    // the test process, which exit() would run and flush a second time.
    _exit(127);
  }
  // The parent must give up its writing ends, or read_pipes() would never see the end of the
  // stream.
  close_redirects();
  pid_ = pid;
  exit_ = {};
}

void PtyTerminal::hang_up() {
  // Closing the master makes the kernel hang up the terminal, as when a window is closed. From
  // then on master_ is -1, and pump() serves only the pipes.
  if (master_ >= 0) close(std::exchange(master_, -1));
  to_program_.clear();
}

// Returns whether bytes arrived; the end of a stream does not count. last_output_ is left alone,
// so wait_quiet() measures silence on the terminal only.
bool PtyTerminal::read_pipes() {
  bool got = false;
  for (auto [fd, text] :
       {std::pair{&stdout_pipe_, &piped_stdout_}, std::pair{&stderr_pipe_, &piped_stderr_}}) {
    std::array<char, 4096> buffer;
    while (*fd >= 0) {
      const ssize_t n = read(*fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;  // nothing more for now
      if (n == 0) {
        close(std::exchange(*fd, -1));  // every writer has gone
        break;
      }
      text->append(buffer.data(), static_cast<size_t>(n));
      got = true;
    }
  }
  return got;
}

void PtyTerminal::close_pipes() {
  for (int* fd : {&stdout_pipe_, &stderr_pipe_})
    if (*fd >= 0) close(std::exchange(*fd, -1));
}

bool PtyTerminal::running() {
  if (pid_ <= 0) return false;
  // A status can be collected only once, so the result is kept in exit_ and waitpid is not asked
  // again.
  if (exit_.ended) return false;
  int status = 0;
  // Does not block. Without WUNTRACED a stopped program is not reported, so it still counts as
  // running.
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r != pid_) return true;
  exit_.ended = true;
  if (WIFEXITED(status)) exit_.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) exit_.signal = WTERMSIG(status);
  return false;
}

// Goes straight to the emulator as if the program had written it; since_mark_ and bytes_received_
// do not change.
void PtyTerminal::feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

void PtyTerminal::on_output(const char* bytes, size_t len, void* user) {
  // Only queues the bytes; flush_input() sends them.
  static_cast<PtyTerminal*>(user)->to_program_.append(bytes, len);
}

int PtyTerminal::on_settermprop(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN) self->alternate_screen_ = value->boolean != 0;
  return 1;
}

int PtyTerminal::on_bell(void* user) {
  ++static_cast<PtyTerminal*>(user)->bells_;
  return 1;
}

void PtyTerminal::flush_input() {
  while (!to_program_.empty()) {
    const ssize_t n = write(master_, to_program_.data(), to_program_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the pty is full: the rest goes at the next pump
    // Removes only what the pty accepted, so a partial write leaves the rest at the front, in
    // order.
    to_program_.erase(0, static_cast<size_t>(n));
  }
}

std::string PtyTerminal::send_encoded(size_t before) {
  // `before` is the queue's length ahead of the keystroke. If 3 older bytes still wait and the key
  // adds ESC [ A, substr(3) returns just those three new bytes. It must be copied first, because
  // flushing erases from the front.
  std::string sent = to_program_.substr(before);
  flush_input();
  return sent;
}

std::string PtyTerminal::press(VTermKey key, VTermModifier mod) {
  const size_t before = to_program_.size();
  // The encoding depends on modes the program has set: cursor up is ESC [ A normally and ESC O A
  // with application cursor keys. Pump the program's output before pressing keys that rely on such
  // a mode.
  vterm_keyboard_key(vt_, key, mod);
  return send_encoded(before);
}

std::string PtyTerminal::type(char32_t ch, VTermModifier mod) {
  const size_t before = to_program_.size();
  vterm_keyboard_unichar(vt_, ch, mod);
  return send_encoded(before);
}

std::string PtyTerminal::type_text(std::string_view utf8) {
  std::string sent;
  for (size_t pos = 0; pos < utf8.size();) sent += type(next_code_point(utf8, pos));
  return sent;
}

void PtyTerminal::send_bytes(std::string_view bytes) {
  // Bypasses the emulator's keyboard encoding, so the program receives exactly these bytes.
  to_program_.append(bytes);
  flush_input();
}

bool PtyTerminal::pump(milliseconds timeout) {
  // Usually empties the queue. POLLOUT is requested only for a remainder, since a pty with room is
  // always writable and poll would return at once.
  flush_input();
  // A closed descriptor (-1) is skipped by poll: after a hang-up it only waits.
  std::array<pollfd, 3> fds = {
      pollfd{master_, static_cast<short>(POLLIN | (to_program_.empty() ? 0 : POLLOUT)), 0},
      pollfd{stdout_pipe_, POLLIN, 0},
      pollfd{stderr_pipe_, POLLIN, 0},
  };
  const int ready = poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
  if (ready <= 0) return false;
  bool got = read_pipes();
  if (master_ < 0) return got;
  flush_input();
  std::array<char, 65536> buffer;
  // Bounded, so that a program that never stops writing cannot hold the caller here.
  for (int reads = 0; reads < 16; ++reads) {
    const ssize_t n = read(master_, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    vterm_input_write(vt_, buffer.data(), static_cast<size_t>(n));
    since_mark_.append(buffer.data(), static_cast<size_t>(n));
    bytes_received_ += static_cast<uint64_t>(n);
    last_output_ = Clock::now();
    got = true;
  }
  // The emulator may have answered a query of the program.
  flush_input();
  return got;
}

WaitResult PtyTerminal::wait_until(const std::function<bool(const PtyTerminal&)>& done, milliseconds timeout,
                                   std::string_view what) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Tested before anything else, so a condition that already holds succeeds even with a timeout
    // of zero.
    if (done(*this)) return {true, {}};
    if (!running()) {
      // Whatever it wrote last may still be in the pty.
      while (pump(milliseconds(0))) {
      }
      if (done(*this)) return {true, {}};
      return {false,
              "Waiting for " + std::string(what) + ": the program " + exit_.describe() + "\n" + dump()};
    }
    const auto now = Clock::now();
    if (now >= deadline) break;
    // The cast rounds down: with 0.4 ms left it gives 0, and poll would spin until the deadline.
    // The added millisecond makes it sleep for 1 ms instead. With 25 ms left, POLL_SLICE limits
    // the wait to 10.
    pump(std::min(POLL_SLICE, std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds(1)));
  }
  return {false, "Timed out after " + std::to_string(timeout.count()) + " ms waiting for " +
                     std::string(what) + "\n" + dump()};
}

WaitResult PtyTerminal::wait_quiet(milliseconds quiet, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto now = Clock::now();
    // Silence counts from the last output, even if that came before this call. Being checked ahead
    // of the deadline, quiet wins when both are reached.
    if (now - last_output_ >= quiet) return {true, {}};
    if (now >= deadline) break;
    const auto until_quiet = std::chrono::duration_cast<milliseconds>(last_output_ + quiet - now);
    // With `quiet` at 50 ms and output 47 ms ago, this waits 3 ms. A remainder that rounds down to
    // 0 becomes 1 ms, so the loop does not spin.
    pump(std::max(milliseconds(1), std::min(until_quiet, POLL_SLICE)));
  }
  return {false, "Timed out after " + std::to_string(timeout.count()) + " ms waiting for " +
                     std::to_string(quiet.count()) + " ms without output\n" + dump()};
}

ExitStatus PtyTerminal::wait_exit(milliseconds timeout) {
  // The loop pumps while it waits, because a program blocked on a full pty would never get to its
  // exit.
  const auto deadline = Clock::now() + timeout;
  while (running() && Clock::now() < deadline) pump(POLL_SLICE);
  while (pump(milliseconds(0))) {
  }
  // Collects an end that came during the last pumps. After a timeout the returned status still has
  // `ended` false.
  running();
  return exit_;
}

void PtyTerminal::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  // Output already waiting in the pty is interpreted at the new size, since the emulator changes
  // at once. The ioctl below makes the kernel send SIGWINCH to the foreground group.
  vterm_set_size(vt_, rows_, columns_);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::send_signal(int signal) {
  // Signals the program alone, not its group. Until running() has reaped it, its pid cannot pass
  // to another process; afterwards it could, hence the check.
  if (pid_ > 0 && !exit_.ended) kill(pid_, signal);
}

termios PtyTerminal::current_modes() const {
  termios modes{};
  // On Linux the master reads the slave's modes too.
  if (tcgetattr(slave_, &modes) != 0) tcgetattr(master_, &modes);
  return modes;
}

int PtyTerminal::pc_colour(VTermColor colour, bool foreground, bool bold) const {
  // Default colours return directly, without pc_of_ansi(). `colour` is taken by value because the
  // conversion to RGB below overwrites it.
  if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return bold ? 15 : 7;
  if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    const int index = colour.indexed.idx;
    // Bold brightens foreground indexes below 8: a bold 1 is looked up as 9, while a 9 stays 9.
    return pc_of_ansi(foreground && bold && index < 8 ? index + 8 : index);
  }
  // A colour given as RGB or from the 256-colour cube: the nearest of the sixteen.
  vterm_screen_convert_color_to_rgb(screen_, &colour);
  int best = 0;
  long best_distance = LONG_MAX;
  for (int index = 0; index < 16; ++index) {
    VTermColor entry;
    vterm_state_get_palette_color(state_, index, &entry);
    vterm_screen_convert_color_to_rgb(screen_, &entry);
    const long dr = colour.rgb.red - entry.rgb.red;
    const long dg = colour.rgb.green - entry.rgb.green;
    const long db = colour.rgb.blue - entry.rgb.blue;
    const long distance = dr * dr + dg * dg + db * db;
    // Squared distances reach at most 3 * 255 * 255 = 195075. The strict comparison gives a tie to
    // the lowest index. Bold has no effect on this path.
    if (distance < best_distance) {
      best_distance = distance;
      best = index;
    }
  }
  return pc_of_ansi(best);
}

ScreenCell PtyTerminal::cell(int column, int row) const {
  ScreenCell out;
  VTermScreenCell c{};
  // Columns and rows count from 1 here and from 0 in libvterm, so the top left cell (1, 1) becomes
  // {0, 0}. A position off the screen yields a default cell.
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return out;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
  // 0 marks an empty cell and -1 the right half of a wide character; both read as a space.
  // Combining marks after the first code point are left out, unlike in row_text().
  out.ch =
      c.chars[0] == 0 || c.chars[0] == static_cast<uint32_t>(-1) ? U' ' : static_cast<char32_t>(c.chars[0]);
  out.bold = c.attrs.bold != 0;
  out.reverse = c.attrs.reverse != 0;
  out.fg = pc_colour(c.fg, true, out.bold);
  out.bg = pc_colour(c.bg, false, false);
  // Swapped after bold has been applied to the foreground: bold reversed default text goes from 15
  // on 0 to 0 on 15.
  if (out.reverse) std::swap(out.fg, out.bg);
  return out;
}

// `row` counts from 1 and must lie on the screen, as it is not checked here. Trailing blanks are
// kept.
std::string PtyTerminal::row_text(int row) const {
  std::string out;
  for (int column = 1; column <= columns_; ++column) {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    if (c.chars[0] == 0 || c.chars[0] == static_cast<uint32_t>(-1)) {
      out += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) vsw::append_utf8(out, c.chars[i]);
    // A character of width 2 skips its right half, so a row with wide characters has fewer
    // characters than columns.
    if (c.width > 1) column += c.width - 1;
  }
  return out;
}

std::string PtyTerminal::screen_text() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) out += row_text(row) + "\n";
  return out;
}

int PtyTerminal::cursor_column() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return pos.col + 1;
}

int PtyTerminal::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(state_, &pos);
  return pos.row + 1;
}

std::string PtyTerminal::dump() const {
  // Four spaces match the row number, space and '|' before each row. The upper line marks every
  // tenth column with its tens digit, so column 120 shows 2.
  std::string ruler = "    ";
  for (int column = 1; column <= columns_; ++column)
    ruler += column % 10 == 0 ? static_cast<char>('0' + column / 10 % 10) : ' ';
  std::string out = ruler + "\n    ";
  for (int column = 1; column <= columns_; ++column) out += static_cast<char>('0' + column % 10);
  out += "\n";
  for (int row = 1; row <= rows_; ++row) {
    const std::string number = std::to_string(row);
    // Pads row 7 to " 7". The min keeps the unsigned subtraction from wrapping for numbers of
    // three digits.
    out += std::string(2 - std::min<size_t>(2, number.size()), ' ') + number + " |" + row_text(row) + "|\n";
  }
  out += "cursor at column " + std::to_string(cursor_column()) + ", row " + std::to_string(cursor_row()) +
         (cursor_visible_ ? ", visible" : ", hidden") +
         (alternate_screen_ ? "; alternate screen" : "; normal screen") + "; " +
         std::to_string(bytes_received_) + " bytes received; program " + exit_.describe() + "\n";
  return out;
}

}  // namespace vsw::pty

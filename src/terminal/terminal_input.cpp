// The wait for input: key bytes decoded, clicks placed on the screen, and
// the signals the pipe reports, answered by the session.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <span>

#include "terminal/clicks.h"
#include "terminal/terminal.h"

namespace vsw {

int64_t Terminal::now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

std::optional<InputEvent> Terminal::take_event() {
  // A report comes out only once the keys typed before it are taken.
  // Without click reporting asked for, a report the terminal sends all the
  // same (left on by another program) is nothing.
  while (const auto mouse = keys_.take_mouse())
    if (const auto click = click_of(*mouse, layout_.origin.row, layout_.origin.column); click && clicks_)
      return *click;
  if (const auto key = keys_.take()) return *key;
  return std::nullopt;
}

bool Terminal::wait(int timeout_ms) { return wait_once(keys_, timeout_ms); }

int Terminal::wait_ms() { return keys_.wait_ms(now_ms()); }

bool Terminal::wait_once(KeyDecoder& keys, int timeout_ms) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
  const int ready = poll(fds, 2, timeout_ms);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) keys.advance(now_ms());
  if ((fds[1].revents & POLLIN) != 0) signals_seen_ |= signals_.drain();
  if (fds[0].revents != 0) {
    unsigned char bytes[256];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;
    // One read is fed whole: a CR LF within it is one Enter.
    if (n > 0) keys.feed(std::span<const uint8_t>(bytes, static_cast<size_t>(n)), now_ms());
  }
  return true;
}

Happenings Terminal::happenings() {
  const SignalSet signals = std::exchange(signals_seen_, 0) | signals_.drain();
  return {first_orderly_ending(signals), has_signal(signals, SIGTSTP), has_signal(signals, SIGCONT),
          has_signal(signals, SIGWINCH)};
}

int Terminal::pending_ending() {
  signals_seen_ |= signals_.drain();
  return first_orderly_ending(signals_seen_);
}

int Terminal::ending_of_lost_input() { return SignalPipe::ignored_from_start(SIGHUP) ? 0 : SIGHUP; }

}  // namespace vsw

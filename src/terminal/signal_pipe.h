// Signals while the utility holds the terminal. Those the read loop answers
// (the four that end the program in order, a resize, a stop, a continue)
// reach it as bytes through a pipe; every other signal whose default action
// ends the process gives the terminal back first, then ends it as that
// signal would. One instance at a time: signal handlers are process-wide.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string_view>

namespace vsw {

// Signal numbers as bits: bit n set, signal n arrived.
using SignalSet = uint64_t;
constexpr bool has_signal(SignalSet set, int number) { return (set >> number & 1) != 0; }

// The signals from outside that end the program through its shutdown path.
inline constexpr int ORDERLY_ENDINGS[] = {1 /*HUP*/, 2 /*INT*/, 3 /*QUIT*/, 15 /*TERM*/};
// The first of them in `set`, 0 for none.
int first_orderly_ending(SignalSet set);

class SignalPipe {
 public:
  // Installs the handlers; a signal ignored from the start (nohup) stays ignored.
  SignalPipe();
  // Gives back the actions found at the start.
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  int fd() const { return fds_[0]; }
  // The signals that have come since the last drain.
  SignalSet drain();
  // While the terminal is handed over, a stop stops the process at once;
  // while the screen is up it waits its turn in the pipe.
  void stops_at_once(bool at_once);
  // Stops the process here, as the default action would; returns once continued.
  void stop_here();

  // What a fatal signal gives back before it ends the process: the modes
  // found at the start and the bytes that restore the screen. `taken` says
  // whether the terminal is held now. Safe to call at any time.
  static void set_restore(const termios* modes, std::string_view bytes);
  static void terminal_taken(bool taken);
  // Modes of our own are set while the screen is not held (a wait for a
  // key on the shell's screen): a fatal signal gives the found ones back.
  static void own_modes(bool own);
  // Whether `number` was ignored when the handlers were installed (nohup).
  static bool ignored_from_start(int number);

 private:
  int fds_[2] = {-1, -1};
};

}  // namespace vsw

// The terminal's modes: those found at the start, given back by the
// destructor whatever ends the program, and the raw ones the menus read
// keys in.
#pragma once

#include <termios.h>

namespace vsw {

class TerminalModes {
 public:
  explicit TerminalModes(int fd);
  ~TerminalModes() { give_back(); }
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // Control keys are plain bytes, no echo, output as written.
  void take_raw() const;
  void give_back() const;
  // Null when the modes could not be read.
  const termios* found() const { return have_found_ ? &found_ : nullptr; }

  // `modes` with keys read one at a time, unechoed, control keys as bytes.
  static termios raw_of(const termios& modes);

 private:
  int fd_;
  termios found_{};
  termios raw_{};
  bool have_found_ = false;
};

}  // namespace vsw

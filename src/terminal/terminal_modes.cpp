/*
 * Reads the modes once and derives the raw set from them, so switching either way applies a stored
 * copy.
 */
#include "terminal/terminal_modes.h"

namespace vsw {

TerminalModes::TerminalModes(int fd) : fd_(fd) {
  // When this fails, take_raw and give_back do nothing, so the zeroed modes never reach the
  // terminal.
  have_found_ = tcgetattr(fd_, &found_) == 0;
  raw_ = raw_of(found_);
  // Output goes out as written: the encoder places every byte.
  raw_.c_oflag &= ~static_cast<tcflag_t>(ONLCR | OCRNL);
  raw_.c_iflag &= ~static_cast<tcflag_t>(BRKINT | PARMRK | ISTRIP | INLCR | IGNCR);
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHONL);
}

termios TerminalModes::raw_of(const termios& modes) {
  termios raw = modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  // A read waits for one byte, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void TerminalModes::take_raw() const {
  if (have_found_) tcsetattr(fd_, TCSADRAIN, &raw_);
}

void TerminalModes::give_back() const {
  if (have_found_) tcsetattr(fd_, TCSADRAIN, &found_);
}

}  // namespace vsw

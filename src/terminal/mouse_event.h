// A mouse report in the terminal's terms, for the click handling both
// backends share: the POSIX key decoder reads it from a terminal's bytes,
// the Windows backend makes it from a console's mouse event.
#pragma once

#include <cstdint>

namespace vsw {

// A mouse report, as xterm and its descendants send it once the host asks
// for click reporting: the X10 form ESC [ M and three bytes, or the SGR
// form ESC [ < button ; column ; row M (press) or m (release).
struct MouseEvent {
  enum class Button : uint8_t {
    left,
    middle,
    right,
    wheel_up,  // a wheel step is a press without a release
    wheel_down,
    none,   // an X10 release, which does not say which button, or a bare move
    other,  // the wheel's sideways steps and buttons 8 to 11
  };
  Button button = Button::none;
  bool pressed = true;  // false: released
  bool motion = false;  // the pointer moved, a button held or not
  int column = 0;       // 1 is the leftmost; 0 where the X10 form cannot say
  int row = 0;          // 1 is the top
  bool shift = false;
  bool alt = false;
  bool ctrl = false;

  bool operator==(const MouseEvent&) const = default;
};

}  // namespace vsw

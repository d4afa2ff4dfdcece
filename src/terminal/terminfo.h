// The terminal database for the terminal on standard output, read once at
// the start into one TerminalCapabilities: what the screen encoder needs and
// the few strings the backend sends itself. Apart from terminal.cpp because
// <term.h> defines macros named like ordinary words.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "terminal/key_decoder.h"
#include "terminal/screen_encoder.h"

namespace vsw {

// Everything the backend knows of the terminal. Strings are without padding
// (the terminals that still exist keep up by flow control) and empty when
// the terminal lacks them.
struct TerminalCapabilities {
  Capabilities screen;              // what the encoder needs
  std::string alternate_on;         // smcup
  std::string alternate_off;        // rmcup
  std::string line_drawing_enable;  // enacs
  std::string insert_off;           // rmir
  std::string hide_cursor;          // civis
  std::string show_cursor;          // cnorm
  std::string keypad_off;           // rmkx: the cursor keys as the terminal sends them by default
  bool mouse = false;               // kmous: the terminal reports clicks when a program asks
  EntryKeys keys;                   // what its keys send, for the key decoder
  bool ecma48 = false;              // cup is ECMA-48's, so SI selects the first character set
  std::function<std::string(int top, int bottom)> scroll_region;  // csr, 0-based rows
  int default_rows = -1;                                          // lines and cols: -1 when absent
  int default_columns = -1;
  // Some way to show a highlight: colours, reverse video or bold.
  bool can_highlight() const {
    return screen.colours != ColourMode::none || !screen.reverse.empty() || !screen.bold.empty();
  }
};

// The colour strings and numbers of a terminal entry, as the database has them.
struct ColourEntry {
  std::string setaf, setab;  // ANSI colour numbers
  std::string setf, setb;    // PC colour numbers: red and blue swapped
  int colours = -1;
  int pairs = -1;
};

struct ColourChoice {
  ColourMode mode = ColourMode::none;
  std::function<std::string(int colour)> foreground;  // ANSI colour numbers
  std::function<std::string(int colour)> background;
};

// How colours are set on a terminal with `entry`, by ANSI colour number;
// none where the terminal cannot set them, or `allowed` is false (NO_COLOR).
ColourChoice choose_colours(const ColourEntry& entry, bool allowed);

// Whether a terminal database string expanded with `numbers` numbers takes
// nothing else: no string parameter, no parameter past the last given.
bool takes_only_numbers(std::string_view capability, int numbers);

namespace terminfo {

// Loads the entry of terminal type `type` for standard output, once; ""
// when the utility can use it, else why not. The entry stays loaded until unload().
std::string load(const char* type);
void unload();

// Reads the loaded entry: colours as it and `colours_allowed` allow, glyphs as the locale allows.
TerminalCapabilities read(bool utf8, bool colours_allowed);

}  // namespace terminfo
}  // namespace vsw

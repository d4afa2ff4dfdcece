// The terminal database for the terminal on standard output: what the
// screen encoder needs, and the few strings the backend sends itself. Apart
// from terminal.cpp because <term.h> defines macros named like ordinary words.
#pragma once

#include <string>

#include "terminal/screen_encoder.h"

namespace vsw::terminfo {

// Loads the entry of $TERM; false when there is none.
bool load();
void unload();

// A string capability without its padding: the terminals that still exist
// keep up by flow control. Empty when the terminal lacks it.
std::string text(const char* name);
// A string capability with two parameters, as for cup and csr.
std::string with(const char* name, int first, int second);
int number(const char* name);  // -1 when absent
bool flag(const char* name);

// Colours as the terminal and NO_COLOR allow, glyphs as the locale allows.
Capabilities capabilities(bool utf8, bool colours_allowed);

}  // namespace vsw::terminfo

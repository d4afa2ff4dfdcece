// Whether the utility can run full-screen where it was started, and what
// the environment says of the character set.
#pragma once

#include <string>

namespace vsw {

// Why the utility cannot run on its standard input and output ("" when it
// can). When it can, the terminal database entry is loaded for the backend.
std::string terminal_problem();

// Whether the locale the variables name (LC_ALL, else LC_CTYPE, else LANG,
// the first one set and not empty) uses UTF-8; null for a variable not set.
// Read from the names alone: loading the locale costs memory and files for
// nothing else the utility needs.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// Whether the menus ask for clicks unless told otherwise: not inside GNU
// screen (`sty` is STY, `term` is TERM, `tmux` is TMUX; null when not set),
// which holds a lone Escape until the next key while clicks are reported.
bool clicks_by_default(const char* sty, const char* term, const char* tmux);

}  // namespace vsw

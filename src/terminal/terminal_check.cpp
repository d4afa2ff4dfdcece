/*
 * Judges what the terminal allows: the first function gives a reason to refuse or leaves the
 * database entry loaded, while the other two go only by the strings passed in.
 */
#include "terminal/terminal_check.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminal/terminfo.h"

namespace vsw {

std::string terminal_problem() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0)
    return "needs a terminal: standard input and output must be a terminal";
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return "needs a terminal type: TERM is not set";
  return terminfo::load(type);
}

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = nullptr;
  for (const char* candidate : {lc_all, lc_ctype, lang}) {
    if (candidate != nullptr && *candidate != '\0') {
      name = candidate;
      break;
    }
  }
  if (name == nullptr) return false;
  // The codeset follows the '.', up to a '@' modifier: "en_US.UTF-8", "C.utf8".
  std::string_view codeset(name);
  const size_t dot = codeset.find('.');
  // A name without a codeset, such as "C" or "en_US", counts as not UTF-8.
  if (dot == std::string_view::npos) return false;
  codeset = codeset.substr(dot + 1);
  // Without an '@', find gives npos and substr keeps the whole rest.
  codeset = codeset.substr(0, codeset.find('@'));
  // Spellings differ: "UTF-8", "utf8" and "UTF_8" all fold to "utf8".
  std::string folded;
  for (const char c : codeset)
    if (c != '-' && c != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded == "utf8";
}

bool clicks_by_default(const char* sty, const char* term, const char* tmux) {
  const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  if (set(sty)) return false;
  // tmux calls its terminals "screen" too, and has no such fault.
  if (set(tmux)) return true;
  // A null TERM becomes the empty string, which leaves clicks on; "screen-256color" and
  // "screen.xterm" turn them off, "screen2" does not.
  const std::string_view type = term != nullptr ? term : "";
  return type != "screen" && !type.starts_with("screen.") && !type.starts_with("screen-");
}

}  // namespace vsw

#include "terminal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "cli/visible.h"
#include "screen/cell_look.h"

namespace vsw {
namespace {

bool present(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1); }

std::string raw(const char* name) {
  const char* s = tigetstr(name);
  return present(s) ? s : "";
}

std::string without_padding(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const char* end = p[0] == '$' && p[1] == '<' ? std::strchr(p, '>') : nullptr;
    if (end != nullptr)
      p = end;
    else
      out += *p;
  }
  return out;
}

std::string text(const char* name) {
  const char* s = tigetstr(name);
  return present(s) ? without_padding(s) : "";
}

std::string expand(const std::string& capability, int first, int second = 0) {
  if (capability.empty()) return {};
  const char* s = tiparm(capability.c_str(), first, second);
  return s != nullptr ? without_padding(s) : "";
}

int number(const char* name) {
  const int n = tigetnum(name);
  return n >= 0 ? n : -1;
}

bool flag(const char* name) { return tigetflag(name) > 0; }

// rep writes its character and repeats it; what follows the character is
// the repeat of the glyph written before, whatever its bytes.
std::string repeat_of(const std::string& rep, int n) {
  const std::string both = expand(rep, 'x', n + 1);
  return both.size() > 1 && both[0] == 'x' ? both.substr(1) : "";
}

std::function<std::string(int)> colour_setter(const std::string& ansi, const std::string& pc) {
  if (!ansi.empty()) return [ansi](int colour) { return expand(ansi, colour); };
  // setf and setb number the colours as the PC does.
  if (!pc.empty()) return [pc](int colour) { return expand(pc, pc_of_ansi(colour)); };
  return nullptr;
}

}  // namespace

ColourChoice choose_colours(const ColourEntry& entry, bool allowed) {
  ColourChoice choice;
  const bool settable =
      (!entry.setaf.empty() && !entry.setab.empty()) || (!entry.setf.empty() && !entry.setb.empty());
  if (allowed && settable) {
    if (entry.colours >= 16 && entry.pairs > 8 * 16)
      choice.mode = ColourMode::sixteen;
    else if (entry.colours >= 8 && entry.pairs >= 64)
      choice.mode = ColourMode::eight;
  }
  choice.foreground = colour_setter(entry.setaf, entry.setf);
  choice.background = colour_setter(entry.setab, entry.setb);
  return choice;
}

namespace terminfo {

std::string load(const char* type) {
  int found = 0;
  if (setupterm(type, STDOUT_FILENO, &found) != OK) {
    if (found < 0) return "the terminal database cannot be found";
    return "the terminal type '" + cli::visible(type) + "' is not known to the terminal database";
  }
  if (!present(tigetstr("cup")) || flag("hc") || flag("gn")) {
    unload();
    return "the terminal type '" + cli::visible(type) + "' cannot place the cursor";
  }
  return "";
}

void unload() {
  if (cur_term != nullptr) del_curterm(cur_term);
  cur_term = nullptr;
}

TerminalCapabilities read(bool utf8, bool colours_allowed) {
  TerminalCapabilities tc;
  Capabilities& caps = tc.screen;
  const ColourEntry entry{raw("setaf"), raw("setab"),     raw("setf"),
                          raw("setb"),  number("colors"), number("pairs")};
  ColourChoice colours = choose_colours(entry, colours_allowed);
  caps.colours = colours.mode;
  caps.foreground = std::move(colours.foreground);
  caps.background = std::move(colours.background);
  caps.attributes_off = text("sgr0");
  caps.default_colours = text("op");
  caps.bold = text("bold");
  caps.reverse = text("rev");

  // The combined form only where every string it stands for is the ECMA-48 one.
  const bool ansi_colours = caps.colours == ColourMode::none ||
                            (expand(entry.setaf, 1) == "\x1b[31m" && expand(entry.setab, 1) == "\x1b[41m" &&
                             (caps.colours != ColourMode::sixteen || expand(entry.setaf, 9) == "\x1b[91m"));
  const bool ansi_reset = caps.attributes_off.find("\x1b[m") != std::string::npos ||
                          caps.attributes_off.find("\x1b[0m") != std::string::npos;
  const bool ansi_attributes =
      (caps.bold.empty() || caps.bold == "\x1b[1m") && (caps.reverse.empty() || caps.reverse == "\x1b[7m");
  caps.ansi = ansi_colours && ansi_reset && ansi_attributes;

  caps.line_drawing_on = text("smacs");
  caps.line_drawing_off = text("rmacs");
  const bool line_drawing = !caps.line_drawing_on.empty() && !caps.line_drawing_off.empty();
  caps.glyphs = make_glyph_table(utf8, line_drawing ? text("acsc") : "");

  caps.clear = text("clear");
  caps.home = text("home");
  caps.line_start = text("cr");
  caps.down = text("cud1");
  caps.right = text("cuf1");
  caps.up = text("cuu1");
  caps.left = text("cub1");
  const std::string cup = raw("cup");
  caps.move = [cup](int row, int column) { return expand(cup, row, column); };
  if (const std::string cuf = raw("cuf"); !cuf.empty())
    caps.right_by = [cuf](int n) { return expand(cuf, n); };
  if (const std::string hpa = raw("hpa"); !hpa.empty())
    caps.to_column = [hpa](int column) { return expand(hpa, column); };
  if (const std::string cud = raw("cud"); !cud.empty())
    caps.down_by = [cud](int n) { return expand(cud, n); };
  if (const std::string cuu = raw("cuu"); !cuu.empty()) caps.up_by = [cuu](int n) { return expand(cuu, n); };
  if (const std::string cub = raw("cub"); !cub.empty())
    caps.left_by = [cub](int n) { return expand(cub, n); };
  if (const std::string vpa = raw("vpa"); !vpa.empty())
    caps.to_row = [vpa](int row) { return expand(vpa, row); };
  if (const std::string rep = raw("rep"); !rep.empty())
    caps.repeat_last = [rep](int n) { return repeat_of(rep, n); };
  if (const std::string ech = raw("ech"); !ech.empty())
    caps.erase_by = [ech](int n) { return expand(ech, n); };
  caps.margins_off = text("rmam");
  caps.margins_on = text("smam");
  caps.auto_margins = flag("am");
  caps.wrap_deferred = flag("xenl");
  caps.erase_in_background = flag("bce");

  tc.alternate_on = text("smcup");
  tc.alternate_off = text("rmcup");
  tc.line_drawing_enable = text("enacs");
  tc.insert_off = text("rmir");
  tc.hide_cursor = text("civis");
  tc.show_cursor = text("cnorm");
  tc.keypad_off = text("rmkx");
  tc.mouse = !raw("kmous").empty();
  tc.ecma48 = cup.starts_with("\x1b[");
  if (const std::string csr = raw("csr"); !csr.empty())
    tc.scroll_region = [csr](int top, int bottom) { return expand(csr, top, bottom); };
  tc.default_rows = number("lines");
  tc.default_columns = number("cols");
  return tc;
}

}  // namespace terminfo
}  // namespace vsw

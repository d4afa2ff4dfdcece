#include "terminal/terminfo.h"

#include <term.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "screen/cell_look.h"

namespace vsw::terminfo {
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

std::string expand(const std::string& capability, int first, int second = 0) {
  if (capability.empty()) return {};
  const char* s = tiparm(capability.c_str(), first, second);
  return s != nullptr ? without_padding(s) : "";
}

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

bool load() {
  int found = 0;
  return setupterm(nullptr, STDOUT_FILENO, &found) == 0;
}

void unload() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

std::string text(const char* name) {
  const char* s = tigetstr(name);
  return present(s) ? without_padding(s) : "";
}

std::string with(const char* name, int first, int second) { return expand(raw(name), first, second); }

int number(const char* name) {
  const int n = tigetnum(name);
  return n >= 0 ? n : -1;
}

bool flag(const char* name) { return tigetflag(name) > 0; }

Capabilities capabilities(bool utf8, bool colours_allowed) {
  Capabilities caps;
  const std::string setaf = raw("setaf");
  const std::string setab = raw("setab");
  const std::string setf = raw("setf");
  const std::string setb = raw("setb");
  const bool settable = (!setaf.empty() && !setab.empty()) || (!setf.empty() && !setb.empty());
  const int colours = number("colors");
  const int pairs = number("pairs");
  if (colours_allowed && settable) {
    if (colours >= 16 && pairs > 8 * 16)
      caps.colours = ColourMode::sixteen;
    else if (colours >= 8 && pairs >= 64)
      caps.colours = ColourMode::eight;
  }
  caps.foreground = colour_setter(setaf, setf);
  caps.background = colour_setter(setab, setb);
  caps.attributes_off = text("sgr0");
  caps.default_colours = text("op");
  caps.bold = text("bold");
  caps.reverse = text("rev");

  // The combined form only where every string it stands for is the ECMA-48 one.
  const bool ansi_colours = caps.colours == ColourMode::none ||
                            (expand(setaf, 1) == "\x1b[31m" && expand(setab, 1) == "\x1b[41m" &&
                             (caps.colours != ColourMode::sixteen || expand(setaf, 9) == "\x1b[91m"));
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
  caps.move = [cup = raw("cup")](int row, int column) { return expand(cup, row, column); };
  if (const std::string cuf = raw("cuf"); !cuf.empty())
    caps.right_by = [cuf](int n) { return expand(cuf, n); };
  if (const std::string hpa = raw("hpa"); !hpa.empty())
    caps.to_column = [hpa](int column) { return expand(hpa, column); };
  if (const std::string ech = raw("ech"); !ech.empty())
    caps.erase_by = [ech](int n) { return expand(ech, n); };
  if (const std::string cud = raw("cud"); !cud.empty())
    caps.down_by = [cud](int n) { return expand(cud, n); };
  if (const std::string cuu = raw("cuu"); !cuu.empty()) caps.up_by = [cuu](int n) { return expand(cuu, n); };
  if (const std::string cub = raw("cub"); !cub.empty())
    caps.left_by = [cub](int n) { return expand(cub, n); };
  if (const std::string vpa = raw("vpa"); !vpa.empty())
    caps.to_row = [vpa](int row) { return expand(vpa, row); };
  if (const std::string rep = raw("rep"); !rep.empty())
    caps.repeat_last = [rep](int n) { return repeat_of(rep, n); };
  caps.margins_off = text("rmam");
  caps.margins_on = text("smam");
  caps.auto_margins = flag("am");
  caps.wrap_deferred = flag("xenl");
  caps.erase_in_background = flag("bce");
  return caps;
}

}  // namespace vsw::terminfo

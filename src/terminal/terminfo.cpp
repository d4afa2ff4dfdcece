#include "terminal/terminfo.h"

#include <curses.h>
#include <fcntl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "cli/visible.h"
#include "screen/cell_look.h"
#include "screen/keys.h"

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

// The strings of one number the encoder moves and erases with: a table, as
// the terminal database names them.
struct ByNumber {
  const char* name;
  Formatted<int> Capabilities::*member;
};
constexpr ByNumber BY_NUMBER[] = {
    {"cuf", &Capabilities::right_by}, {"hpa", &Capabilities::to_column}, {"cud", &Capabilities::down_by},
    {"cuu", &Capabilities::up_by},    {"cub", &Capabilities::left_by},   {"vpa", &Capabilities::to_row},
    {"ech", &Capabilities::erase_by},
};

// The other strings the utility expands with parameters, and how many
// numbers each is given.
struct Parameterised {
  const char* name;
  int numbers;
};
constexpr Parameterised PARAMETERISED[] = {
    {"cup", 2}, {"csr", 2}, {"rep", 2}, {"setaf", 1}, {"setab", 1}, {"setf", 1}, {"setb", 1},
};

// The keys whose strings the decoder takes from the entry, as the terminal
// database names them.
struct KeyString {
  const char* name;
  uint8_t scan;
};
constexpr KeyString KEY_STRINGS[] = {
    {"kcuu1", SCAN_UP},     {"kcud1", SCAN_DOWN},   {"kcub1", SCAN_LEFT},  {"kcuf1", SCAN_RIGHT},
    {"khome", SCAN_HOME},   {"kend", SCAN_END},     {"kpp", SCAN_PAGE_UP}, {"knp", SCAN_PAGE_DOWN},
    {"kich1", SCAN_INSERT}, {"kdch1", SCAN_DELETE}, {"kf1", SCAN_F1},      {"kf2", SCAN_F1 + 1},
    {"kf3", SCAN_F1 + 2},   {"kf4", SCAN_F1 + 3},   {"kf5", SCAN_F1 + 4},  {"kf6", SCAN_F1 + 5},
    {"kf7", SCAN_F1 + 6},   {"kf8", SCAN_F1 + 7},   {"kf9", SCAN_F1 + 8},  {"kf10", SCAN_F10},
    {"kf11", SCAN_F11},     {"kf12", SCAN_F12},
};

// The first string, of those expanded, that takes anything but its numbers; null when none does.
const char* badly_parameterised() {
  for (const auto& [name, numbers] : PARAMETERISED)
    if (!takes_only_numbers(raw(name), numbers)) return name;
  for (const auto& entry : BY_NUMBER)
    if (!takes_only_numbers(raw(entry.name), 1)) return entry.name;
  return nullptr;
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

bool takes_only_numbers(std::string_view capability, int numbers) {
  for (size_t i = 0; i + 1 < capability.size(); ++i) {
    if (capability[i] != '%') continue;
    const char op = capability[++i];
    // A string parameter (%s, %l) would read a number as an address, and a
    // parameter past those given would be read from nowhere.
    if (op == 's' || op == 'l') return false;
    if (op == 'p' &&
        (i + 1 >= capability.size() || capability[i + 1] < '1' || capability[i + 1] > '0' + numbers))
      return false;
  }
  return true;
}

namespace terminfo {

std::string load(const char* type) {
  // An entry's name is a file's name in the database's folders; the library
  // takes a longer one for a database it cannot find.
  if (const size_t length = std::strlen(type); length > NAME_MAX)
    return "the terminal type is " + std::to_string(length) +
           " bytes long, longer than any in the terminal database";
  int found = 0;
  if (setupterm(type, STDOUT_FILENO, &found) != OK) {
    // The library says "not known" for an entry it could not open at all.
    if (const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC); probe >= 0)
      close(probe);
    else if (errno == EMFILE || errno == ENFILE)
      return std::string("the terminal database cannot be read: ") + std::strerror(errno);
    if (found < 0) return "the terminal database cannot be found";
    return "the terminal type '" + cli::visible(type) + "' is not known to the terminal database";
  }
  if (!present(tigetstr("cup")) || flag("hc") || flag("gn")) {
    unload();
    return "the terminal type '" + cli::visible(type) + "' cannot place the cursor";
  }
  if (const char* name = badly_parameterised(); name != nullptr) {
    unload();
    return std::string("the terminal type '") + type + "' has a " + name +
           " whose parameters are not the numbers it takes";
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
  for (const auto& [name, member] : BY_NUMBER)
    if (std::string format = raw(name); !format.empty())
      caps.*member = [format = std::move(format)](int n) { return expand(format, n); };
  if (const std::string rep = raw("rep"); !rep.empty())
    caps.repeat_last = [rep](int n) { return repeat_of(rep, n); };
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
  tc.keys.mouse = raw("kmous");
  tc.mouse = !tc.keys.mouse.empty();
  for (const auto& [name, scan] : KEY_STRINGS)
    if (std::string bytes = raw(name); !bytes.empty()) tc.keys.keys.push_back({std::move(bytes), scan});
  tc.ecma48 = cup.starts_with("\x1b[");
  if (const std::string csr = raw("csr"); !csr.empty())
    tc.scroll_region = [csr](int top, int bottom) { return expand(csr, top, bottom); };
  tc.default_rows = number("lines");
  tc.default_columns = number("cols");
  return tc;
}

}  // namespace terminfo
}  // namespace vsw

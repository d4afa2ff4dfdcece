// The bytes that bring a terminal from what it shows to what the console
// model holds: only the cells that look different, in few bytes, with the
// terminal's cursor, attributes and character set tracked between frames.
// Pure: the terminal's strings come in a Capabilities value that the backend
// fills from the terminal database, so no terminal library is involved here.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "present/layout.h"
#include "screen/console.h"

namespace vsw {

using Screen = std::array<Cell, SCREEN_COLUMNS * SCREEN_ROWS>;

// How colours are shown: 16 colours; 8 colours with bold for the bright
// foregrounds; or none, with reverse video for a light grey background and
// bold for a bright foreground.
enum class ColourMode : uint8_t { none, eight, sixteen };

// The bytes that show one code page 437 byte, and whether they need the
// terminal's line-drawing character set.
struct Glyph {
  std::string bytes;
  bool line_drawing = false;
};

// UTF-8 glyphs in a UTF-8 locale; else the terminal's line-drawing set where
// `line_drawing_pairs` (terminfo's acsc) maps the glyph, and ASCII stand-ins
// for the rest. An empty `line_drawing_pairs` means no line-drawing set.
class GlyphTable;
GlyphTable make_glyph_table(bool utf8, std::string_view line_drawing_pairs);

// The glyph of each code page 437 byte on one terminal, and whether any of
// them needs the line-drawing set: worked out once, as every frame asks.
// Copies share one table: a terminal keeps its capabilities twice (as they
// are, and placed where the screen stands in a larger window).
class GlyphTable {
 public:
  GlyphTable() : glyphs_(std::make_shared<std::array<Glyph, 256>>()) {}
  const Glyph& operator[](size_t byte) const { return (*glyphs_)[byte]; }
  auto begin() const { return glyphs_->cbegin(); }
  auto end() const { return glyphs_->cend(); }
  bool uses_line_drawing() const { return uses_line_drawing_; }

 private:
  friend GlyphTable make_glyph_table(bool utf8, std::string_view line_drawing_pairs);
  std::shared_ptr<const std::array<Glyph, 256>> glyphs_;
  bool uses_line_drawing_ = false;
};

// A parameterised terminal string, formatted once per value and kept: the
// terminal library's formatting costs far more than a lookup, and a frame
// asks for the same few values again and again. Parameters are small
// non-negative numbers (rows, columns, counts, colours).
template <typename... Params>
class Formatted {
 public:
  Formatted() = default;
  Formatted(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  template <typename F, typename = std::enable_if_t<std::is_invocable_r_v<std::string, F&, Params...> &&
                                                    !std::is_same_v<std::decay_t<F>, Formatted>>>
  Formatted(F format) : format_(std::move(format)) {}  // NOLINT(google-explicit-constructor)

  explicit operator bool() const { return static_cast<bool>(format_); }
  const std::string& operator()(Params... params) const {
    uint64_t key = 0;
    ((key = key << 21 | (static_cast<uint64_t>(params) & 0x1FFFFF)), ...);
    auto [it, added] = memo_.try_emplace(key);
    if (added) it->second = format_(params...);
    return it->second;
  }

 private:
  std::function<std::string(Params...)> format_;
  mutable std::unordered_map<uint64_t, std::string> memo_;
};

// What the encoder knows of the terminal. Strings are empty when the
// terminal lacks them; parameterised ones are empty likewise.
struct Capabilities {
  ColourMode colours = ColourMode::none;
  // Attributes and colours as one combined ECMA-48 SGR sequence
  // (ESC[0;1;7;3x;4xm); else the terminfo strings below.
  bool ansi = false;
  std::string attributes_off;   // sgr0
  std::string default_colours;  // op
  std::string bold;
  std::string reverse;
  Formatted<int> foreground;     // setaf (or setf): ANSI colour numbers, 0 to 15
  Formatted<int> background;     // setab (or setb): 0 to 7
  std::string line_drawing_on;   // smacs
  std::string line_drawing_off;  // rmacs
  std::string clear;             // erases the screen, cursor home
  std::string home;
  std::string line_start;    // cr
  std::string down;          // cud1; never used on the terminal's last row
  std::string up;            // cuu1
  std::string right;         // cuf1
  std::string left;          // cub1
  Formatted<int, int> move;  // cup, 0-based
  Formatted<int> down_by;    // cud
  Formatted<int> up_by;      // cuu
  Formatted<int> right_by;   // cuf
  Formatted<int> left_by;    // cub
  Formatted<int> to_column;  // hpa, 0-based
  Formatted<int> to_row;     // vpa, 0-based
  Formatted<int> erase_by;   // ech: n blanks, the cursor stays
  // rep without its character: the glyph written last, `n` more times. The
  // backend fills it only where the terminal database declares rep.
  Formatted<int> repeat_last;
  std::string margins_off;           // rmam
  std::string margins_on;            // smam
  bool auto_margins = false;         // am: writing the last column wraps
  bool wrap_deferred = false;        // xenl: ... once the next glyph comes
  bool erase_in_background = false;  // bce: clearing fills with the current background
  GlyphTable glyphs;
};

// Attributes and colours, as the terminal has them or as a cell wants them.
struct Pen {
  static constexpr int8_t UNKNOWN = -1;  // the terminal's: not known
  static constexpr int8_t ANY = -2;      // a cell's: whatever the terminal has
  static constexpr int8_t DEFAULT = -3;  // colours: the terminal's own
  int8_t fg = UNKNOWN;                   // ANSI colour numbers
  int8_t bg = UNKNOWN;
  int8_t bold = UNKNOWN;  // 0 or 1
  int8_t reverse = UNKNOWN;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// How one cell shows on this terminal: its glyph's bytes and its pen, where
// a blank leaves its foreground and boldness to chance.
struct Look {
  const Glyph* glyph = nullptr;
  Pen pen;
  friend bool operator==(const Look& a, const Look& b) {
    return a.pen == b.pen && (a.glyph == b.glyph || (a.glyph->bytes == b.glyph->bytes &&
                                                     a.glyph->line_drawing == b.glyph->line_drawing));
  }
};
Look look_of(const Capabilities& caps, const Cell& cell);

// What the encoder believes the terminal shows and is set to. The backend
// calls forget() whenever something else may have touched the terminal.
struct TerminalState {
  int columns = SCREEN_COLUMNS;  // the terminal's size
  int rows = SCREEN_ROWS;
  bool screen_known = false;  // false: the next frame clears the screen first
  Screen shown{};
  std::bitset<SCREEN_COLUMNS * SCREEN_ROWS> known;  // cells whose look is in `shown`
  std::optional<Place> cursor;                      // not known when empty
  bool wrap_pending = false;  // the cursor stands in the last column, the next glyph wraps
  Pen pen;
  int8_t line_drawing = Pen::UNKNOWN;  // whether the line-drawing set is selected
  // The console's row versions that `shown` holds, when the last frame had them.
  std::optional<RowVersions> versions;

  void forget() {
    screen_known = false;
    versions.reset();
    known.reset();
    cursor.reset();
    wrap_pending = false;
    pen = Pen{};
    line_drawing = Pen::UNKNOWN;
  }
};

// The bytes that make the terminal show `wanted` in its top-left 80x25
// cells, with the cursor left on `cursor` when there is one. The terminal
// must be at least 80x25. Attributes are left as the last cell needed them.
// With the console's `versions`, rows whose version is the one of the last
// frame are not looked at: a key's work is the rows it wrote.
std::string encode_frame(const Capabilities& caps, const Screen& wanted, std::optional<Place> cursor,
                         TerminalState& state, const RowVersions* versions = nullptr);

// A line of a message and where it starts.
struct MessageLine {
  Place place;
  std::string_view text;
};

// A cleared screen in the terminal's own colours with lines of text; the
// next frame starts from a cleared screen again.
std::string encode_message(const Capabilities& caps, TerminalState& state,
                           std::span<const MessageLine> lines);

}  // namespace vsw

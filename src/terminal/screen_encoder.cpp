#include "terminal/screen_encoder.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "screen/cell_look.h"
#include "screen/cp437.h"

namespace vsw {
namespace {

constexpr int CELLS = SCREEN_COLUMNS * SCREEN_ROWS;

int8_t ansi(int pc_colour) { return static_cast<int8_t>(ansi_of_pc(pc_colour)); }

// The glyphs that the terminal's line-drawing set can show, by the VT100
// letter that acsc names them with.
struct LineGlyph {
  char acs;
  std::array<char32_t, 4> glyphs;
};
constexpr LineGlyph LINE_GLYPHS[] = {
    {'l', {0x250C, 0x2552, 0x2553, 0x2554}},  // ┌ ╒ ╓ ╔
    {'k', {0x2510, 0x2555, 0x2556, 0x2557}},  // ┐ ╕ ╖ ╗
    {'m', {0x2514, 0x2558, 0x2559, 0x255A}},  // └ ╘ ╙ ╚
    {'j', {0x2518, 0x255B, 0x255C, 0x255D}},  // ┘ ╛ ╜ ╝
    {'q', {0x2500, 0x2550}},                  // ─ ═
    {'x', {0x2502, 0x2551}},                  // │ ║
    {'t', {0x251C, 0x255E, 0x255F, 0x2560}},  // ├ ╞ ╟ ╠
    {'u', {0x2524, 0x2561, 0x2562, 0x2563}},  // ┤ ╡ ╢ ╣
    {'w', {0x252C, 0x2564, 0x2565, 0x2566}},  // ┬ ╤ ╥ ╦
    {'v', {0x2534, 0x2567, 0x2568, 0x2569}},  // ┴ ╧ ╨ ╩
    {'n', {0x253C, 0x256A, 0x256B, 0x256C}},  // ┼ ╪ ╫ ╬
    {'-', {0x2191, 0x25B2}},                  // ↑ ▲
    {'.', {0x2193, 0x25BC}},                  // ↓ ▼
    {',', {0x2190, 0x25C4}},                  // ← ◄
    {'+', {0x2192, 0x25BA}},                  // → ►
    {'a', {0x2591, 0x2592, 0x2593}},          // ░ ▒ ▓
    {'0', {0x2588}},                          // █
};

int index_of(Place p) { return p.row * SCREEN_COLUMNS + p.column; }
Place place_of(int i) { return {i / SCREEN_COLUMNS, i % SCREEN_COLUMNS}; }

// A pen field as a cell wants it is met by the terminal's.
bool meets(int8_t have, int8_t want) { return want == Pen::ANY || (have != Pen::UNKNOWN && have == want); }

bool serves(const Pen& have, const Pen& want) {
  return meets(have.fg, want.fg) && meets(have.bg, want.bg) && meets(have.bold, want.bold) &&
         meets(have.reverse, want.reverse);
}

// A blank leaves its foreground to chance; a hint taken from the next glyph
// settles it at no cost when the colours change anyway.
bool loose(const Pen& pen) { return pen.fg == Pen::ANY || pen.bold == Pen::ANY; }

bool uses_line_drawing(const Capabilities& caps) { return caps.glyphs.uses_line_drawing(); }

int8_t settle(int8_t want, int8_t hint, int8_t have) {
  if (want != Pen::ANY) return want;
  return hint != Pen::ANY ? hint : have;
}

void append_param(std::string& params, int n) {
  if (!params.empty()) params += ';';
  params += std::to_string(n);
}

// Sets the terminal's pen to one that serves `want`; `hint` fills the fields
// that `want` leaves open.
void change_pen(const Capabilities& caps, TerminalState& state, const Pen& want, const Pen& hint,
                std::string& out) {
  Pen& have = state.pen;
  if (serves(have, want)) return;
  const Pen target{settle(want.fg, hint.fg, have.fg), settle(want.bg, hint.bg, have.bg),
                   settle(want.bold, hint.bold, have.bold), settle(want.reverse, hint.reverse, have.reverse)};
  const auto set = [](int8_t v) { return v >= 0; };
  const bool reset = (target.bold == 0 && have.bold != 0) || (target.reverse == 0 && have.reverse != 0) ||
                     (target.fg == Pen::DEFAULT && have.fg != Pen::DEFAULT) ||
                     (target.bg == Pen::DEFAULT && have.bg != Pen::DEFAULT);
  Pen now = reset ? Pen{Pen::DEFAULT, Pen::DEFAULT, 0, 0} : have;
  const bool bold = target.bold == 1 && now.bold != 1;
  const bool reverse = target.reverse == 1 && now.reverse != 1;
  const bool fg = set(target.fg) && now.fg != target.fg;
  const bool bg = set(target.bg) && now.bg != target.bg;
  if (caps.ansi) {
    std::string params;
    if (reset) params = "0";
    if (bold) append_param(params, 1);
    if (reverse) append_param(params, 7);
    if (fg) append_param(params, target.fg < 8 ? 30 + target.fg : 90 + target.fg - 8);
    if (bg) append_param(params, 40 + target.bg);
    if (!params.empty()) out.append("\x1b[").append(params).append("m");
  } else {
    if (reset) {
      out += caps.attributes_off;
      out += caps.default_colours;
      // sgr0 often selects the normal character set too.
      if (!caps.attributes_off.empty()) state.line_drawing = Pen::UNKNOWN;
    }
    if (bold) out += caps.bold;
    if (reverse) out += caps.reverse;
    if (fg && caps.foreground) out += caps.foreground(target.fg);
    if (bg && caps.background) out += caps.background(target.bg);
  }
  if (bold) now.bold = 1;
  if (reverse) now.reverse = 1;
  if (fg) now.fg = target.fg;
  if (bg) now.bg = target.bg;
  have = now;
}

void select_line_drawing(const Capabilities& caps, bool uses, TerminalState& state, bool on,
                         std::string& out) {
  if (on && state.line_drawing != 1) {
    out += caps.line_drawing_on;
    state.line_drawing = 1;
  } else if (!on && uses && state.line_drawing != 0) {
    out += caps.line_drawing_off;
    state.line_drawing = 0;
  }
}

// Where the cursor is, as far as the encoder knows.
struct Cursor {
  std::optional<Place> at;
  bool wrap_pending = false;
};

// A cursor move as up to three terminal strings, each sent some times over;
// priced by adding sizes, so that no candidate is built to be thrown away.
struct Piece {
  const std::string* text = nullptr;
  int times = 0;
};
struct Plan {
  static constexpr size_t NONE = SIZE_MAX;
  std::array<Piece, 3> pieces{};
  size_t cost = NONE;

  static Plan of(std::initializer_list<Piece> parts) {
    Plan p;
    p.cost = 0;
    size_t k = 0;
    for (const Piece& part : parts) {
      if (part.times == 0) continue;
      if (part.text == nullptr || part.text->empty()) return {};
      p.cost += part.text->size() * static_cast<size_t>(part.times);
      p.pieces[k++] = part;
    }
    return p;
  }
  void take(const Plan& other) {
    if (other.cost < cost) *this = other;
  }
  void append_to(std::string& out) const {
    for (const Piece& part : pieces)
      for (int t = 0; t < part.times; ++t) out += *part.text;
  }
};

// Repeating a one-byte move beats its parameterised form only for a few cells.
constexpr int MOST_REPEATS = 8;

// One way to bring the cursor to a cell: its bytes, the cells it writes
// again as they should stand, and where it leaves the cursor.
struct Move {
  std::string bytes;
  int first = 0;
  int count = 0;
  Cursor end;
};

class Encoder {
 public:
  Encoder(const Capabilities& caps, const Screen& wanted, TerminalState& state)
      : caps_(caps), wanted_(wanted), state_(state), uses_line_drawing_(uses_line_drawing(caps)) {}

  std::string frame(std::optional<Place> cursor, const RowVersions* versions) {
    if (state_.columns < SCREEN_COLUMNS || state_.rows < SCREEN_ROWS) return {};
    const std::optional<RowVersions> last = state_.screen_known ? state_.versions : std::nullopt;
    if (!state_.screen_known) clear_screen();
    std::vector<Run> runs = changed_runs(versions, last);
    put_suited_first(runs);
    write_runs(runs, next_glyphs(runs));
    if (cursor) move_to(*cursor, false);
    if (versions != nullptr)
      state_.versions = *versions;
    else
      state_.versions.reset();
    return std::move(out_);
  }

 private:
  using Run = std::pair<int, int>;  // first cell, one past the last

  // The runs of cells to write, within rows; rows whose version is the one
  // of the last frame are not looked at.
  std::vector<Run> changed_runs(const RowVersions* versions, const std::optional<RowVersions>& last) {
    std::vector<Run> runs;
    for (int i = 0; i < CELLS; ++i) {
      if (versions != nullptr && last && i % SCREEN_COLUMNS == 0) {
        const auto row = static_cast<size_t>(i / SCREEN_COLUMNS);
        if ((*versions)[row] == (*last)[row]) {
          i += SCREEN_COLUMNS - 1;
          continue;
        }
      }
      if (!changed(i) || !writable(i)) continue;
      if (!runs.empty() && runs.back().second == i && i % SCREEN_COLUMNS != 0)
        ++runs.back().second;
      else
        runs.emplace_back(i, i + 1);
    }
    return runs;
  }

  // A run that the colours left by the last write suit goes first: it needs no colour change.
  void put_suited_first(std::vector<Run>& runs) const {
    const auto suited =
        std::ranges::find_if(runs, [&](const auto& run) { return serves(state_.pen, look(run.first).pen); });
    if (suited != runs.end()) std::rotate(runs.begin(), suited, suited + 1);
  }

  // For each written cell, in writing order, the next written cell with a
  // foreground of its own (-1 for none).
  std::vector<int> next_glyphs(const std::vector<Run>& runs) const {
    size_t written = 0;
    for (const auto& [first, end] : runs) written += static_cast<size_t>(end - first);
    std::vector<int> next_glyph(written + 1, -1);
    for (size_t k = written, r = runs.size(); r-- > 0;)
      for (int i = runs[r].second; i-- > runs[r].first;) {
        --k;
        next_glyph[k] = loose(look(i).pen) ? next_glyph[k + 1] : i;
      }
    return next_glyph;
  }

  // Each run written: erased or repeated where that is shorter, else cell by cell.
  void write_runs(const std::vector<Run>& runs, const std::vector<int>& next_glyph) {
    size_t k = 0;
    for (const auto& [first, end] : runs) {
      move_to(place_of(first), true);
      for (int i = first; i < end;) {
        const Pen hint = hint_for(look(i).pen, next_glyph[k]);
        const int erased = erase(i, end, hint);
        const int repeated = erased > 0 ? 0 : repeat(i, end, hint);
        if (erased > 0) {
          i += erased;
          k += static_cast<size_t>(erased);
          if (i < end) move_to(place_of(i), true);
        } else if (repeated > 0) {
          i += repeated;
          k += static_cast<size_t>(repeated);
        } else {
          write_cell(i, hint);
          ++i;
          ++k;
        }
      }
    }
  }

  Look look(int i) const { return look_of(caps_, wanted_[static_cast<size_t>(i)]); }

  // A cell that looks the same is taken as the wanted one, so that the next
  // frame sees it equal at once.
  bool changed(int i) {
    const auto at = static_cast<size_t>(i);
    if (!state_.known[at]) return true;
    if (state_.shown[at] == wanted_[at]) return false;
    if (!(look_of(caps_, state_.shown[at]) == look(i))) return true;
    state_.shown[at] = wanted_[at];
    return false;
  }

  bool last_cell(Place p) const { return p.row == state_.rows - 1 && p.column == state_.columns - 1; }

  // The terminal's bottom-right cell scrolls the screen when written with
  // an immediate wrap, unless the margins can be turned off around it.
  bool writable(int i) const {
    if (!last_cell(place_of(i)) || !caps_.auto_margins || caps_.wrap_deferred) return true;
    return !caps_.margins_off.empty() && !caps_.margins_on.empty();
  }

  Pen hint_for(const Pen& want, int next) const {
    if (!loose(want) || next < 0) return want;
    const Pen glyph = look(next).pen;
    return glyph.bg == want.bg && glyph.reverse == want.reverse ? glyph : want;
  }

  // From an unknown screen: clear it in the background most blanks want when
  // clearing paints it, else in the terminal's own colours.
  void clear_screen() {
    state_.known.reset();
    state_.screen_known = true;
    if (caps_.clear.empty()) return;
    const bool painted = caps_.colours != ColourMode::none && caps_.erase_in_background &&
                         state_.columns == SCREEN_COLUMNS && state_.rows == SCREEN_ROWS;
    Cell blank{' ', 0x00};
    Pen want{Pen::DEFAULT, Pen::DEFAULT, 0, 0};
    Pen hint = want;
    if (painted) {
      std::array<int, 8> blanks{};
      for (int i = 0; i < CELLS; ++i)
        if (const Look l = look(i); loose(l.pen) && l.glyph->bytes == " ")
          ++blanks[static_cast<size_t>(wanted_[static_cast<size_t>(i)].attr >> 4 & 7)];
      blank.attr = static_cast<uint8_t>((std::ranges::max_element(blanks) - blanks.begin()) << 4);
      want = look_of(caps_, blank).pen;
      for (int i = 0; i < CELLS; ++i) {
        if (const Look l = look(i); !loose(l.pen) && l.pen.bg == want.bg) {
          hint = l.pen;
          break;
        }
      }
    }
    change_pen(caps_, state_, want, hint, out_);
    out_ += caps_.clear;
    state_.cursor = Place{0, 0};
    state_.wrap_pending = false;
    if (painted || caps_.colours == ColourMode::none) {
      state_.shown.fill(blank);
      state_.known.set();
    }
  }

  void write_cell(int i, const Pen& hint) {
    const Look l = look(i);
    change_pen(caps_, state_, l.pen, hint, out_);
    select_line_drawing(caps_, uses_line_drawing_, state_, l.glyph->line_drawing, out_);
    const Place p = place_of(i);
    if (last_cell(p)) {
      const bool margins = caps_.auto_margins && !caps_.wrap_deferred;
      if (margins) out_ += caps_.margins_off;
      out_ += l.glyph->bytes;
      if (margins) out_ += caps_.margins_on;
      state_.cursor.reset();
      state_.wrap_pending = false;
    } else {
      out_ += l.glyph->bytes;
      Cursor c;
      after_glyph(c, p);
      state_.cursor = c.at;
      state_.wrap_pending = c.wrap_pending;
    }
    mark_shown(i);
  }

  // How many cells from `i` on, up to `end`, look as `i` does.
  int same_looks(int i, int end) const {
    const Look l = look(i);
    int n = 1;
    while (i + n < end && look(i + n) == l) ++n;
    return n;
  }

  // Whether a run of `n` cells like `l` is repeated rather than written
  // out. The line-drawing set is left out: terminals differ in whether a
  // repeat maps the character again.
  bool repeats(const Look& l, int n) const {
    if (n < 2 || !caps_.repeat_last || l.glyph->line_drawing) return false;
    const std::string& rep = caps_.repeat_last(n - 1);
    return !rep.empty() && rep.size() < l.glyph->bytes.size() * static_cast<size_t>(n - 1);
  }

  // The bytes that write `n` cells like `l` in place, colours aside.
  size_t write_cost(const Look& l, int n) const {
    const size_t plain = l.glyph->bytes.size() * static_cast<size_t>(n);
    return repeats(l, n) ? l.glyph->bytes.size() + caps_.repeat_last(n - 1).size() : plain;
  }

  // Cells from `i` that look alike written as one glyph and a repeat; how
  // many. The terminal's last two columns are written plainly: emulators
  // differ on where the cursor stands after a repeat that reaches them
  // (libvterm takes one that stops before the last column for a wrap).
  int repeat(int i, int end, const Pen& hint) {
    int n = same_looks(i, end);
    while (n > 0 && place_of(i + n - 1).column >= state_.columns - 2) --n;
    const Look l = look(i);
    if (!repeats(l, n)) return 0;
    write_cell(i, hint);
    out_ += caps_.repeat_last(n - 1);
    for (int j = i + 1; j < i + n; ++j) mark_shown(j);
    Cursor c;
    after_glyph(c, place_of(i + n - 1));
    state_.cursor = c.at;
    state_.wrap_pending = c.wrap_pending;
    return n;
  }

  // Blanks from `i` on in one pen, erased in place where that is shorter
  // than writing them, the cursor's way past them included; how many.
  int erase(int i, int end, const Pen& hint) {
    if (!caps_.erase_by || !caps_.erase_in_background || caps_.colours == ColourMode::none) return 0;
    const Look l = look(i);
    if (l.pen.fg != Pen::ANY || l.glyph->bytes != " ") return 0;
    const int n = same_looks(i, end);
    const Place p = place_of(i);
    const std::string& ech = caps_.erase_by(n);
    if (ech.empty()) return 0;
    size_t cost = ech.size();
    if (i + n < end) {
      Plan past = Plan::of({{&caps_.move(p.row, p.column + n), 1}});
      past.take(along_row(p.column, p.column + n));
      cost += past.cost;
    }
    if (cost >= write_cost(l, n)) return 0;
    if (state_.wrap_pending) move_to(p, false);
    change_pen(caps_, state_, l.pen, hint, out_);
    out_ += ech;
    for (int j = i; j < i + n; ++j) mark_shown(j);
    return n;
  }

  // Where a glyph written at `p` leaves the cursor.
  void after_glyph(Cursor& c, Place p) const {
    c.wrap_pending = false;
    if (p.column + 1 < state_.columns) {
      c.at = Place{p.row, p.column + 1};
    } else if (!caps_.auto_margins || p.row + 1 >= state_.rows) {
      c.at.reset();
    } else if (caps_.wrap_deferred) {
      c.at = p;
      c.wrap_pending = true;
    } else {
      c.at = Place{p.row + 1, 0};
    }
  }

  // The cells from the cursor up to `target` written again as they should
  // stand, when the pen and the character set suit every one of them and
  // the bytes come to fewer than `limit`.
  std::optional<Move> rewrite(Cursor c, std::string prefix, Place target, bool for_writing,
                              size_t limit) const {
    Move m{std::move(prefix), 0, 0, {}};
    for (;;) {
      if (!c.at || m.bytes.size() >= limit) return std::nullopt;
      if (!c.wrap_pending && *c.at == target) break;
      if (c.wrap_pending && for_writing && target == Place{c.at->row + 1, 0}) break;
      const Place p = c.wrap_pending ? Place{c.at->row + 1, 0} : *c.at;
      if (p.row >= SCREEN_ROWS || p.column >= SCREEN_COLUMNS || index_of(p) >= index_of(target) ||
          last_cell(p))
        return std::nullopt;
      const Look l = look(index_of(p));
      const bool set_suits =
          l.glyph->line_drawing ? state_.line_drawing == 1 : !uses_line_drawing_ || state_.line_drawing == 0;
      if (!serves(state_.pen, l.pen) || !set_suits) return std::nullopt;
      if (m.count++ == 0) m.first = index_of(p);
      m.bytes += l.glyph->bytes;
      after_glyph(c, p);
    }
    if (m.bytes.size() >= limit) return std::nullopt;
    m.end = c;
    return m;
  }

  // The cheapest way along a row from `from` (unknown when negative, as
  // after a wrap that waits) to `to`.
  Plan along_row(int from, int to) const {
    Plan best;
    if (from == to) return Plan::of({});
    if (caps_.to_column) best.take(Plan::of({{&caps_.to_column(to), 1}}));
    if (to == 0) {
      best.take(Plan::of({{&caps_.line_start, 1}}));
      return best;
    }
    if (caps_.right_by) best.take(Plan::of({{&caps_.line_start, 1}, {&caps_.right_by(to), 1}}));
    if (to <= MOST_REPEATS) best.take(Plan::of({{&caps_.line_start, 1}, {&caps_.right, to}}));
    if (from < 0) return best;
    const int n = to - from;
    if (n > 0) {
      if (caps_.right_by) best.take(Plan::of({{&caps_.right_by(n), 1}}));
      if (n <= MOST_REPEATS) best.take(Plan::of({{&caps_.right, n}}));
    } else {
      if (caps_.left_by) best.take(Plan::of({{&caps_.left_by(-n), 1}}));
      if (-n <= MOST_REPEATS) best.take(Plan::of({{&caps_.left, -n}}));
    }
    return best;
  }

  // The cheapest way up or down a column, the column kept.
  Plan along_column(int from, int to) const {
    if (from == to) return Plan::of({});
    Plan best;
    if (caps_.to_row) best.take(Plan::of({{&caps_.to_row(to), 1}}));
    const int n = to - from;
    if (n > 0) {
      if (caps_.down_by) best.take(Plan::of({{&caps_.down_by(n), 1}}));
      if (n <= MOST_REPEATS) best.take(Plan::of({{&caps_.down, n}}));
    } else {
      if (caps_.up_by) best.take(Plan::of({{&caps_.up_by(-n), 1}}));
      if (-n <= MOST_REPEATS) best.take(Plan::of({{&caps_.up, -n}}));
    }
    return best;
  }

  // The cheapest way to the cell at `target`; a cursor that waits to wrap
  // onto it will do when a glyph is written there next.
  void move_to(Place target, bool for_writing) {
    const Cursor now{state_.cursor, state_.wrap_pending};
    if (now.at && !now.wrap_pending && *now.at == target) return;
    if (now.at && now.wrap_pending && for_writing && target == Place{now.at->row + 1, 0}) return;
    Plan best = Plan::of({{&caps_.move(target.row, target.column), 1}});
    if (target == Place{0, 0}) best.take(Plan::of({{&caps_.home, 1}}));
    if (now.at) {
      // A wrap that waits leaves the column to the terminal: the row is
      // left only after an absolute column move.
      const Place at = *now.at;
      const Plan across = along_row(now.wrap_pending ? -1 : at.column, target.column);
      const Plan updown = along_column(at.row, target.row);
      if (across.cost != Plan::NONE && updown.cost != Plan::NONE) {
        // A row move is one piece, a column move at most two.
        Plan both = across;
        both.cost += updown.cost;
        both.pieces[2] = updown.pieces[0];
        best.take(both);
      }
    }
    std::optional<Move> rewritten;
    if (now.at) {
      const Place at = *now.at;
      rewritten = rewrite(now, "", target, for_writing, best.cost);
      if (target.row == at.row + 1 && at.row + 1 < state_.rows && !caps_.line_start.empty() &&
          !caps_.down.empty()) {
        const size_t limit = rewritten ? rewritten->bytes.size() : best.cost;
        if (auto m = rewrite(Cursor{Place{at.row + 1, 0}, false}, caps_.line_start + caps_.down, target,
                             for_writing, limit))
          rewritten = std::move(m);
      }
    }
    if (!rewritten) {
      best.append_to(out_);
      state_.cursor = target;
      state_.wrap_pending = false;
      return;
    }
    out_ += rewritten->bytes;
    for (int i = rewritten->first; i < rewritten->first + rewritten->count; ++i) mark_shown(i);
    state_.cursor = rewritten->end.at;
    state_.wrap_pending = rewritten->end.wrap_pending;
  }

  void mark_shown(int i) {
    state_.shown[static_cast<size_t>(i)] = wanted_[static_cast<size_t>(i)];
    state_.known.set(static_cast<size_t>(i));
  }

  const Capabilities& caps_;
  const Screen& wanted_;
  TerminalState& state_;
  const bool uses_line_drawing_;
  std::string out_;
};

}  // namespace

GlyphTable make_glyph_table(bool utf8, std::string_view line_drawing_pairs) {
  auto glyphs = std::make_shared<std::array<Glyph, 256>>();
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    Glyph& g = (*glyphs)[static_cast<size_t>(b)];
    const char32_t ch = cp437_to_unicode(byte);
    if (shows_blank(byte)) {
      g.bytes.assign(1, ' ');
    } else if (utf8) {
      append_utf8(g.bytes, ch);
    } else {
      for (const LineGlyph& line : LINE_GLYPHS) {
        if (std::ranges::find(line.glyphs, ch) == line.glyphs.end()) continue;
        for (size_t i = 0; i + 1 < line_drawing_pairs.size(); i += 2) {
          if (line_drawing_pairs[i] == line.acs) {
            g = Glyph{std::string(1, line_drawing_pairs[i + 1]), true};
            break;
          }
        }
      }
      if (g.bytes.empty()) g.bytes = std::string(1, cp437_to_ascii(byte));
    }
  }
  GlyphTable table;
  table.uses_line_drawing_ = std::ranges::any_of(*glyphs, [](const Glyph& g) { return g.line_drawing; });
  table.glyphs_ = std::move(glyphs);
  return table;
}

Look look_of(const Capabilities& caps, const Cell& cell) {
  bool blank = shows_blank(cell.ch);
  const int bg = (cell.attr >> 4) & 7;
  int fg = cell.attr & 15;
  const auto bit = [](bool on) { return static_cast<int8_t>(on ? 1 : 0); };
  const bool has_bold = !caps.bold.empty();
  Pen pen;
  switch (caps.colours) {
    case ColourMode::sixteen:
      pen = {ansi(fg), ansi(bg), 0, 0};
      break;
    case ColourMode::eight: {
      const bool bright = fg >= 8;
      fg &= 7;
      // Black on black shows nothing: as a blank it needs no foreground.
      if (fg == 0 && bg == 0 && !bright) blank = true;
      pen = {ansi(fg), ansi(bg), bit(bright && has_bold), 0};
      break;
    }
    case ColourMode::none:
      // Boxes stay visible in reverse video, the highlight bar in bold.
      pen = {Pen::DEFAULT, Pen::DEFAULT, bit(fg >= 8 && has_bold), bit(bg == 7 && !caps.reverse.empty())};
      break;
  }
  if (blank) {
    if (caps.colours != ColourMode::none) pen.fg = Pen::ANY;
    pen.bold = Pen::ANY;
  }
  return {&caps.glyphs[blank ? ' ' : cell.ch], pen};
}

std::string encode_frame(const Capabilities& caps, const Screen& wanted, std::optional<Place> cursor,
                         TerminalState& state, const RowVersions* versions) {
  return Encoder(caps, wanted, state).frame(cursor, versions);
}

std::string encode_message(const Capabilities& caps, TerminalState& state,
                           std::span<const MessageLine> lines) {
  std::string out;
  const Pen plain{Pen::DEFAULT, Pen::DEFAULT, 0, 0};
  change_pen(caps, state, plain, plain, out);
  select_line_drawing(caps, uses_line_drawing(caps), state, false, out);
  out += caps.clear;
  for (const MessageLine& line : lines) {
    out += caps.move(line.place.row, line.place.column);
    out += line.text;
  }
  state.forget();
  return out;
}

}  // namespace vsw

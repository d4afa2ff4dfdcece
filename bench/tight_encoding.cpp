/*
 * Walks the target screen in reading order, gathers equal neighbouring cells into runs, and
 * appends for each run a cursor move, a colour change and the text. The position, pending-wrap
 * flag and colours kept in Encoder mirror the terminal as it stands after the bytes appended so
 * far, and each choice of the next bytes rests on them. An Encoder therefore serves one run()
 * only. A full screen takes the shortest of eight such runs, one per clearing background; an
 * update takes a single run against the old screen.
 */
#include "tight_encoding.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "screen/cell_look.h"
#include "screen/cp437.h"

namespace vsw::bench {
namespace {

struct Look {
  char32_t ch;
  int fg;  // meaningless on a blank
  int bg;
  bool blank;
  friend bool operator==(const Look&, const Look&) = default;
};

Look look_of(const Cell& cell) {
  const bool blank = shows_blank(cell.ch);
  // Blanks get one glyph and foreground -1, so blanks that differ only in foreground compare equal
  // and join one run. The background keeps three bits: attributes 0x1F and 0x9F both give
  // foreground 15 on background 1.
  return {blank ? U' ' : cp437_to_unicode(cell.ch), blank ? -1 : cell.attr & 0x0F, (cell.attr >> 4) & 0x07,
          blank};
}

// Control sequences are built by appending: GCC 12 sees a false overlap in
// some chains of operator+ on strings.
std::string csi(std::initializer_list<std::string_view> parts) {
  std::string out = "\x1b[";
  for (const std::string_view p : parts) out.append(p);
  return out;
}

std::string number(int n) { return std::to_string(n); }

std::string fg_code(int fg) {
  std::string out = fg >= 8 ? "9" : "3";
  out += number(ansi_of_pc(fg & 7));
  return out;
}
std::string bg_code(int bg) {
  std::string out = "4";
  out += number(ansi_of_pc(bg));
  return out;
}

std::string cuf(int n) { return n == 1 ? csi({"C"}) : csi({number(n), "C"}); }

std::string cup(int row, int column) {
  if (column == 1) return row == 1 ? csi({"H"}) : csi({number(row), "H"});
  return csi({number(row), ";", number(column), "H"});
}

std::string rep(int n) { return csi({number(n), "b"}); }

// One encoder for both: from a cleared screen (`from` null) or from the
// screen `from` shows, with the cursor and the colours unknown.
class Encoder {
 public:
  Encoder(const Console& to, const Console* from, int clear_bg, bool use_rep)
      : to_(to), from_(from), clear_bg_(clear_bg), use_rep_(use_rep) {
    if (from_ == nullptr) {
      // The colour must come before the erase, which fills with the current background. The
      // foreground stays unknown, so the first visible glyph sets it.
      out_ = csi({bg_code(clear_bg), "m"}) + csi({"2J"});
      bg_ = clear_bg;
      row_ = 1;
      column_ = 1;
    }
  }

  std::string run() {
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
      for (int column = 1; column <= SCREEN_COLUMNS;) {
        if (left_alone(column, row)) {
          ++column;
          continue;
        }
        const Look look = at(column, row);
        int n = 1;
        // The last test matters in an update: a neighbour of the same look may already be on the
        // screen, and it ends the run.
        while (column + n <= SCREEN_COLUMNS && at(column + n, row) == look && !left_alone(column + n, row))
          ++n;
        // The move comes before the colours because it may rewrite skipped cells, which needs the
        // colours still in force from the previous run.
        move_to(row, column);
        colours_for(look, row, column + n);
        out_ += run_text(look, n);
        advance(n);
        column += n;
      }
    }
    return out_;
  }

 private:
  Look at(int column, int row) const { return look_of(to_.cell(column, row)); }
  bool left_alone(int column, int row) const {
    if (from_ != nullptr) return looks_alike(from_->cell(column, row), to_.cell(column, row));
    const Look look = at(column, row);
    return look.blank && look.bg == clear_bg_;
  }

  // The first cell from (column, row) on that row that must be written.
  std::optional<Look> next_written(int row, int column) const {
    for (; column <= SCREEN_COLUMNS; ++column)
      if (!left_alone(column, row)) return at(column, row);
    return std::nullopt;
  }

  void colours_for(const Look& look, int row, int after) {
    int fg = look.blank ? fg_ : look.fg;
    const int bg = look.bg;
    if (look.blank && bg != bg_) {
      const std::optional<Look> next = next_written(row, after);
      // With both colours changing, one joint sequence takes 8 bytes where two separate ones take
      // 10. A next glyph on another background would need its own sequence anyway, so it is not
      // considered.
      if (next && !next->blank && next->bg == bg && next->fg != fg_) fg = next->fg;
    }
    const bool fg_changes = fg != fg_;
    const bool bg_changes = bg != bg_;
    if (fg_changes && bg_changes)
      out_ += csi({fg_code(fg), ";", bg_code(bg), "m"});
    else if (fg_changes)
      out_ += csi({fg_code(fg), "m"});
    else if (bg_changes)
      out_ += csi({bg_code(bg), "m"});
    fg_ = fg;
    bg_ = bg;
  }

  std::string run_text(const Look& look, int n) const {
    std::string glyph;
    append_utf8(glyph, look.ch);
    if (use_rep_ && n > 1) {
      std::string repeated = glyph + rep(n - 1);
      // A one-byte glyph gains from six cells on: 1 + 4 bytes against 6, while five cells tie and
      // are written out. A three-byte glyph gains from three: 7 against 9.
      if (repeated.size() < glyph.size() * static_cast<size_t>(n)) return repeated;
    }
    std::string out;
    for (int i = 0; i < n; ++i) out += glyph;
    return out;
  }

  void advance(int n) {
    column_ += n;
    if (column_ > SCREEN_COLUMNS) {
      // Pending wrap: the next glyph lands at the start of the next row.
      column_ = 1;
      ++row_;
      wrapped_ = true;
    } else {
      wrapped_ = false;
    }
  }

  // The cells from (column, row) on, `n` of them across the row's end,
  // written again as they stand; nothing when the current colours cannot.
  std::optional<std::string> rewritten(int row, int column, int n) const {
    std::string out;
    for (int i = 0; i < n; ++i, ++column) {
      if (column > SCREEN_COLUMNS) {
        column = 1;
        ++row;
      }
      const Look look = at(column, row);
      // A blank passes with whatever foreground is current, since it shows none.
      if (look.bg != bg_ || (!look.blank && look.fg != fg_)) return std::nullopt;
      int same = 1;
      while (i + same < n && column + same <= SCREEN_COLUMNS && at(column + same, row) == look) ++same;
      out += run_text(look, same);
      i += same - 1;
      column += same - 1;
    }
    return out;
  }

  void move_to(int row, int column) {
    // This also covers a pending wrap with column 1 as the target: the next glyph makes the wrap
    // itself, so no bytes are needed.
    if (row == row_ && column == column_) return;
    // An absolute address works from any state, even an unknown position, so it is the fallback
    // that the others must beat by at least one byte.
    std::string best = cup(row, column);
    const auto consider = [&best](const std::optional<std::string>& option) {
      if (option && option->size() < best.size()) best = *option;
    };
    if (!wrapped_ && row == row_ && column > column_) {
      consider(cuf(column - column_));
      consider(rewritten(row_, column_, column - column_));
    }
    // From a pending wrap the cursor still stands on the last row's column 80.
    const int real_row = wrapped_ ? row_ - 1 : row_;
    if (row_ > 0 && row == real_row + 1) {
      std::string down = "\r\n";
      if (column > 1) down += cuf(column - 1);
      consider(down);
    }
    if (wrapped_ && row == row_) consider(rewritten(row, 1, column - 1));
    // From column 78 to column 3 of the next row this rewrites 3 + 2 cells. If the target is
    // column 1, the rewrite ends in a pending wrap, which the run's first glyph then completes.
    if (!wrapped_ && row_ > 0 && row == row_ + 1)
      consider(rewritten(row_, column_, SCREEN_COLUMNS - column_ + 1 + column - 1));
    out_ += best;
    row_ = row;
    column_ = column;
    wrapped_ = false;
  }

  const Console& to_;
  const Console* from_;
  const int clear_bg_;
  const bool use_rep_;
  std::string out_;
  int row_ = -1;  // unknown until the first move
  int column_ = -1;
  bool wrapped_ = false;
  // No real colour equals -1, so the first comparison with one counts as a change.
  int fg_ = -1;  // unknown: the terminal's own
  int bg_ = -1;
};

}  // namespace

std::string tight_encoding(const Console& con, bool use_rep) {
  std::string best;
  for (int bg = 0; bg < 8; ++bg) {
    std::string candidate = Encoder(con, nullptr, bg, use_rep).run();
    if (best.empty() || candidate.size() < best.size()) best = std::move(candidate);
  }
  return best;
}

std::string tight_update(const Console& before, const Console& after, bool use_rep) {
  // The -1 is never read, as a given old screen decides which cells to skip. Screens that look the
  // same yield an empty string.
  return Encoder(after, &before, -1, use_rep).run();
}

}  // namespace vsw::bench

#include "tight_encoding.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "screen/cp437.h"

namespace vsw::bench {
namespace {

// PC colour numbers have blue and red the other way round from ANSI's.
constexpr std::array<int, 8> ANSI_OF_PC = {0, 4, 2, 6, 1, 5, 3, 7};

struct Look {
  char32_t ch;
  int fg;  // meaningless on a blank
  int bg;
  bool blank;
  friend bool operator==(const Look&, const Look&) = default;
};

Look look_of(const Cell& cell) {
  const bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 255;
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
  out += number(ANSI_OF_PC[static_cast<size_t>(fg & 7)]);
  return out;
}
std::string bg_code(int bg) {
  std::string out = "4";
  out += number(ANSI_OF_PC[static_cast<size_t>(bg)]);
  return out;
}

std::string cuf(int n) { return n == 1 ? csi({"C"}) : csi({number(n), "C"}); }

std::string cup(int row, int column) {
  if (column == 1) return row == 1 ? csi({"H"}) : csi({number(row), "H"});
  return csi({number(row), ";", number(column), "H"});
}

std::string rep(int n) { return csi({number(n), "b"}); }

class Encoder {
 public:
  Encoder(const Console& con, int clear_bg, bool use_rep)
      : con_(con), clear_bg_(clear_bg), use_rep_(use_rep) {
    out_ = csi({bg_code(clear_bg), "m"}) + csi({"2J"});
    bg_ = clear_bg;
  }

  std::string run() {
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
      for (int column = 1; column <= SCREEN_COLUMNS;) {
        const Look look = at(column, row);
        if (left_alone(look)) {
          ++column;
          continue;
        }
        int n = 1;
        while (column + n <= SCREEN_COLUMNS && at(column + n, row) == look) ++n;
        move_to(row, column);
        colours_for(look, row, column + n);
        write_run(look, n);
        column += n;
      }
    }
    return out_;
  }

 private:
  Look at(int column, int row) const { return look_of(con_.cell(column, row)); }
  bool left_alone(const Look& look) const { return look.blank && look.bg == clear_bg_; }

  // The first cell after (column, row) on that row that must be written.
  const Look* next_written(int row, int column) {
    for (; column <= SCREEN_COLUMNS; ++column) {
      next_ = at(column, row);
      if (!left_alone(next_)) return &next_;
    }
    return nullptr;
  }

  void colours_for(const Look& look, int row, int after) {
    int fg = look.blank ? fg_ : look.fg;
    const int bg = look.bg;
    if (look.blank && bg != bg_) {
      const Look* next = next_written(row, after);
      if (next != nullptr && !next->blank && next->bg == bg && next->fg != fg_) fg = next->fg;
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

  void write_run(const Look& look, int n) {
    std::string glyph;
    append_utf8(glyph, look.ch);
    std::string repeated;
    if (use_rep_ && n > 1) repeated = glyph + rep(n - 1);
    if (!repeated.empty() && repeated.size() < glyph.size() * static_cast<size_t>(n)) {
      out_ += repeated;
    } else {
      for (int i = 0; i < n; ++i) out_ += glyph;
    }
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

  std::string blanks(int n) const {
    if (use_rep_ && n > 1 && 1 + rep(n - 1).size() < static_cast<size_t>(n)) {
      std::string out = " ";
      return out.append(rep(n - 1));
    }
    return std::string(static_cast<size_t>(n), ' ');
  }

  void move_to(int row, int column) {
    if (row == row_ && column == column_) return;
    std::string best = cup(row, column);
    const auto consider = [&best](const std::string& option) {
      if (option.size() < best.size()) best = option;
    };
    const bool blanks_allowed = bg_ == clear_bg_;
    if (!wrapped_ && row == row_ && column > column_) {
      consider(cuf(column - column_));
      if (blanks_allowed) consider(blanks(column - column_));
    }
    // From a pending wrap the cursor still stands on the last row's column 80.
    const int real_row = wrapped_ ? row_ - 1 : row_;
    if (row == real_row + 1) {
      std::string down = "\r\n";
      if (column > 1) down += cuf(column - 1);
      consider(down);
    }
    if (blanks_allowed && row == row_ && wrapped_)
      consider(std::string(static_cast<size_t>(column - 1), ' '));
    if (blanks_allowed && !wrapped_ && row == row_ + 1)
      consider(std::string(static_cast<size_t>(SCREEN_COLUMNS - column_ + 1 + column - 1), ' '));
    out_ += best;
    row_ = row;
    column_ = column;
    wrapped_ = false;
  }

  const Console& con_;
  const int clear_bg_;
  const bool use_rep_;
  std::string out_;
  int row_ = 1;
  int column_ = 1;
  bool wrapped_ = false;
  int fg_ = -1;  // unknown: the terminal's own
  int bg_ = -1;
  Look next_{};
};

}  // namespace

std::string tight_encoding(const Console& con, bool use_rep) {
  std::string best;
  for (int bg = 0; bg < 8; ++bg) {
    std::string candidate = Encoder(con, bg, use_rep).run();
    if (best.empty() || candidate.size() < best.size()) best = std::move(candidate);
  }
  return best;
}

}  // namespace vsw::bench

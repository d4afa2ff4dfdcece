#include "menus/menus.h"

#include <optional>
#include <variant>

#include "menus/help.h"
#include "screen/draw.h"

namespace vsw {

namespace {

// A title and its underline stand above the first row of items.
constexpr int16_t TITLE_ROW = 2;
constexpr int16_t UNDERLINE_ROW = 3;

// Twelve double lines, written as the format itself.
constexpr char UNDERLINE[] = "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";

// The first item's row when the start row is not one of the menu's rows; the
// record never holds such a row, but a navigator must still show something.
int16_t known_row(const Menu& menu, int16_t row) {
  return label_of(menu, row) != nullptr ? row : menu.items.front().row;
}

int16_t next_row(const Menu& menu, int16_t row, int step) {
  const int16_t first = menu.items.front().row;
  const int16_t last = menu.items.back().row;
  if (step > 0) return row == last ? first : static_cast<int16_t>(row + 2);
  return row == first ? last : static_cast<int16_t>(row - 2);
}

void close_menu(Console& con, const Menu& menu) {
  if (menu.erase) {
    con.set_window(*menu.erase);
    con.set_background(BLUE);
    con.clear_window();
  }
  if (menu.below != nullptr) paint_menu(con, *menu.below);
}

bool inside(const Window& w, int column, int row) {
  return column >= w.left && column <= w.right && row >= w.top && row <= w.bottom;
}

// The cells on which a menu's box and its shadow hide what lies beneath.
bool box_covers(const Menu& menu, int column, int row) {
  return inside(menu_box(menu.column), column, row) || inside(menu_shadow(menu.column), column, row);
}

// The item whose label shows at the cell, or nullptr.
const MenuItem* item_at(const Menu& menu, int column, int row) {
  for (const MenuItem& i : menu.items) {
    const LabelCell start = label_cell(menu, i.row);
    if (row == start.row && column >= start.column && column < start.column + LABEL_WIDTH) return &i;
  }
  return nullptr;
}

struct ClickTarget {
  const MenuItem* item = nullptr;  // nullptr: the click is on no item
  bool in_use = false;             // the item belongs to the menu in use
};

// The menu on top at the clicked cell owns it, the menu in use first; a cell
// that no open box covers, or no label of its owner, is no target.
ClickTarget target_of(const Menu& menu, const OpenMenu* beneath, const Click& click) {
  if (box_covers(menu, click.column, click.row)) return {item_at(menu, click.column, click.row), true};
  for (const OpenMenu* open = beneath; open != nullptr; open = open->beneath)
    if (box_covers(*open->menu, click.column, click.row))
      return {item_at(*open->menu, click.column, click.row)};
  return {};
}

}  // namespace

void paint_menu(Console& con, const Menu& menu) {
  draw_menu_box(con, menu.column);
  if (menu.title != nullptr) {
    con.set_foreground(RED);
    con.move_cursor(LABEL_COLUMN, TITLE_ROW);
    con.write_formatted("%s", menu.title);
    con.set_foreground(WHITE);
    con.move_cursor(LABEL_COLUMN, UNDERLINE_ROW);
    con.write_formatted(UNDERLINE);
  }
  con.set_foreground(BLACK);
  for (const MenuItem& i : menu.items) {
    con.move_cursor(LABEL_COLUMN, i.row);
    con.write_formatted("%s", i.label);
  }
}

namespace {

// A menu in use: its highlighted row and what a click or a key does there.
struct MenuInUse {
  Console& con;
  const Menu& menu;
  int16_t row;

  bool value() const { return menu.kind == MenuKind::value; }
  // Enter, Right and a click choose in main and category menus; in a value
  // menu only MORE's next page is chosen so.
  bool chooses() const { return !value() || (menu.has_more && row == MORE_ROW); }

  void move_to(int16_t to) {
    paint_normal(con, LABEL_COLUMN, row, label_of(menu, row));
    row = to;
    paint_highlight(con, LABEL_COLUMN, row, label_of(menu, row));
  }

  // Left: the menu closes, and a value menu takes its highlighted row.
  MenuAnswer step_back() {
    close_menu(con, menu);
    return MenuAnswer{.result = PREVIOUS_MENU, .value = value() ? row : int16_t{0}};
  }

  std::optional<MenuAnswer> on_click(const Click& click, const OpenMenu* beneath) {
    if (click.button != Click::Button::left) {
      move_to(next_row(menu, row, click.button == Click::Button::wheel_down ? 1 : -1));
      return std::nullopt;
    }
    const ClickTarget target = target_of(menu, beneath, click);
    if (target.item == nullptr) return std::nullopt;
    if (!target.in_use) {
      // Left, repeated by each navigator beneath until the clicked menu is in use.
      con.put_back(click);
      return step_back();
    }
    move_to(target.item->row);
    if (chooses()) return MenuAnswer{row};
    return step_back();  // a value is taken as Left takes it
  }

  std::optional<MenuAnswer> on_key(uint8_t key, HelpText help, const Listing* listing) {
    if (value() && key == KEY_TILDE) return MenuAnswer{row};
    if (key == KEY_ENTER && chooses()) return MenuAnswer{row};
    if (key == KEY_ENTER || key == KEY_BACKSPACE || key == KEY_ESCAPE || !is_control_byte(key))
      return std::nullopt;
    // Any other control byte leads an extended key: the next byte is its scan code.
    const uint8_t scan = con.read_key();
    if (scan == SCAN_DOWN || scan == SCAN_UP) {
      move_to(next_row(menu, row, scan == SCAN_DOWN ? 1 : -1));
    } else if (scan == SCAN_RIGHT && chooses()) {
      return MenuAnswer{row};
    } else if (scan == SCAN_LEFT && menu.kind != MenuKind::main) {
      return step_back();
    } else if (scan == SCAN_HELP) {
      show_help(con, menu, row, help);
    } else if (scan == SCAN_SETTINGS && listing != nullptr) {
      show_listing(con, *listing);
    }
    return std::nullopt;
  }
};

}  // namespace

MenuAnswer run_menu(Console& con, const Menu& menu, int16_t start_row, const OpenMenu* beneath, HelpText help,
                    const Listing* listing) {
  MenuInUse in_use{con, menu, known_row(menu, start_row)};
  paint_highlight(con, LABEL_COLUMN, in_use.row, label_of(menu, in_use.row));
  for (;;) {
    const InputEvent event = con.read_event();
    const Click* click = std::get_if<Click>(&event);
    const std::optional<MenuAnswer> answer = click != nullptr
                                                 ? in_use.on_click(*click, beneath)
                                                 : in_use.on_key(std::get<uint8_t>(event), help, listing);
    if (answer) return *answer;
  }
}

}  // namespace vsw

// Clicks and the wheel through the whole utility on the in-memory console:
// each must leave the record and the screen exactly as the keys a user would
// press instead, and a click on no item must change nothing at all.
#include <gtest/gtest.h>

#include "driver/test_support.h"

namespace vsw {
namespace {

using namespace vsw::testkit;
using Button = Click::Button;

// Keys that open page 2 or page 3 of the LQ/SLQ FONT chain; page 1 opens on
// TMS-ROMN, so Up reaches MORE.
const Keys TO_FONT_PAGE1 = DOWN + ENTER + DOWN + ENTER;
const Keys TO_FONT_PAGE2 = TO_FONT_PAGE1 + UP + ENTER;
const Keys TO_FONT_PAGE3 = TO_FONT_PAGE2 + UP + ENTER;

struct Equivalent {
  const char* what;
  Input clicks;
  Keys keys;
};

TEST(Clicks, DoWhatTheirKeysDo) {
  const Equivalent cases[] = {
      {"main menu item", click_on(MAIN_MENU, FONT_ROW), DOWN + ENTER},
      {"main menu item, last label cell", click_on(MAIN_MENU, PAPER_ROW, 11), DOWN * 4 + ENTER},
      {"SAVE", click_on(MAIN_MENU, SAVE_ROW), DOWN * 6 + ENTER},
      {"EXIT", click_on(MAIN_MENU, EXIT_ROW), UP + ENTER},
      {"category item", typed(ENTER) + click_on(COMMAND_MENU, 8), ENTER + DOWN * 2 + ENTER},
      {"category item, last label cell", typed(ENTER) + click_on(COMMAND_MENU, 12, 11),
       ENTER + DOWN * 4 + ENTER},
      {"value", typed(ENTER + ENTER) + click_on(EMULATION_MENU, 4), ENTER + ENTER + DOWN + LEFT},
      {"value of the shared OFF/ON menu", typed(ENTER + DOWN * 3 + ENTER) + click_on(OFF_ON_MENU, 4),
       ENTER + DOWN * 3 + ENTER + DOWN + LEFT},
      {"MORE", typed(TO_FONT_PAGE1) + click_on(FONT_PAGE1_MENU, MORE_ROW), TO_FONT_PAGE1 + UP + ENTER},
      {"value on a later page", typed(TO_FONT_PAGE2) + click_on(FONT_PAGE2_MENU, 4),
       TO_FONT_PAGE2 + DOWN + LEFT},
      {"category item from its value menu, which takes its highlighted value",
       typed(ENTER + ENTER + DOWN) + click_on(COMMAND_MENU, 6), ENTER + ENTER + DOWN + LEFT + DOWN + ENTER},
      {"main menu item from a value menu", typed(ENTER + ENTER + DOWN) + click_on(MAIN_MENU, PAPER_ROW),
       ENTER + ENTER + DOWN + LEFT + LEFT + DOWN * 4 + ENTER},
      {"main menu item from the OFF/ON menu",
       typed(ENTER + DOWN * 3 + ENTER + DOWN) + click_on(MAIN_MENU, FORM_ROW),
       ENTER + DOWN * 3 + ENTER + DOWN + LEFT + LEFT + DOWN * 5 + ENTER},
      {"page 1 item from page 2", typed(TO_FONT_PAGE2) + click_on(FONT_PAGE1_MENU, 6),
       TO_FONT_PAGE2 + LEFT + UP * 6 + LEFT},
      {"page 1's MORE from page 3", typed(TO_FONT_PAGE3) + click_on(FONT_PAGE1_MENU, MORE_ROW),
       TO_FONT_PAGE3 + LEFT + LEFT + ENTER},
      {"category item from page 3", typed(TO_FONT_PAGE3) + click_on(FONT_MENU, 4),
       TO_FONT_PAGE3 + LEFT * 3 + UP + ENTER},
      {"EXIT from page 3", typed(TO_FONT_PAGE3) + click_on(MAIN_MENU, EXIT_ROW),
       TO_FONT_PAGE3 + LEFT * 4 + DOWN * 6 + ENTER},
      // The category's shadow hides the main menu's column 18: column 17 is the last that shows.
      {"main menu item beside the category's shadow", typed(ENTER) + click_on(MAIN_MENU, SAVE_ROW, 10),
       ENTER + LEFT + DOWN * 6 + ENTER},
      {"wheel down", wheel(Button::wheel_down, 3), DOWN * 3},
      {"wheel up past the first item", wheel(Button::wheel_up), UP},
      {"wheel in a value menu", typed(ENTER + ENTER) + wheel(Button::wheel_down), ENTER + ENTER + DOWN},
      {"wheel on a later page", typed(TO_FONT_PAGE2) + wheel(Button::wheel_up, 2), TO_FONT_PAGE2 + UP * 2},
      {"wheel in the exit dialog", typed(UP + ENTER) + wheel(Button::wheel_down), UP + ENTER},
  };
  InTempDir dir;
  for (const Equivalent& c : cases) {
    SCOPED_TRACE(c.what);
    {
      const Model by_click(c.clicks);
      const Model by_keys(typed(c.keys));
      expect_runs_alike(by_click, by_keys, std::string(c.what) + " vs " + names(c.keys));
    }
    // The same state afterwards: the next keys act alike.
    const Keys next = DOWN + ENTER + LEFT;
    const Model by_click(c.clicks + typed(next));
    const Model by_keys(typed(c.keys + next));
    expect_runs_alike(by_click, by_keys, std::string(c.what) + ", then " + names(next));
  }
}

TEST(Clicks, ValueClicksStoreTheirRows) {
  InTempDir dir;
  // The record as the table above cannot show it on its own: which bytes changed.
  const Model page2(typed(TO_FONT_PAGE2) + click_on(FONT_PAGE2_MENU, 4) + typed(LEFT));
  EXPECT_EQ(page2.record[font_page1], MORE_ROW);
  EXPECT_EQ(page2.record[font_page2], 4);
  const Model off_on(typed(ENTER + DOWN * 3 + ENTER) + click_on(OFF_ON_MENU, 4));
  EXPECT_EQ(off_on.record[quiet_mode], 4);
}

struct Elsewhere {
  const char* what;
  Keys before;
  int column, row;
};

TEST(Clicks, OnNoItemChangeNothing) {
  const Elsewhere cases[] = {
      {"screen frame", {}, 2, 10},
      {"title", {}, 20, 2},
      {"key legend", {}, 10, 24},
      {"blue background", {}, 60, 12},
      {"main menu title", {}, 7, 5},
      {"main menu underline", {}, 7, 6},
      {"blank row between items", {}, 10, 8},
      {"left of a label", {}, 6, 7},
      {"right of a label", {}, 19, 7},
      {"box border", {}, 5, 10},
      {"box shadow", {}, 4, 10},
      {"blank row below the items", {}, 10, 22},
      {"main label under the category's shadow", ENTER, 18, 9},
      {"blank row of the main menu beneath a category", ENTER, 10, 8},
      {"category title", ENTER, 21, 5},
      {"blank part of a category", ENTER, 25, 20},
      {"category label under the value menu's shadow", ENTER + ENTER, 32, 9},
      {"category box under the value box", ENTER + ENTER, 34, 9},
      {"blank part of a value menu", ENTER + ENTER, 40, 12},
      {"page 1 label under page 2's shadow", TO_FONT_PAGE2, 46, 7},
      {"page 2 label under page 3's shadow", TO_FONT_PAGE3, 60, 7},
      {"main menu item behind the exit dialog", UP + ENTER, 7, 7},
      {"exit dialog title", UP + ENTER, 40, 5},
      {"exit dialog's \"Press\"", UP + ENTER, 29, 21},
      {"exit dialog's comma between its answers", UP + ENTER, 50, 21},
      {"exit dialog's blank after \"!\"", UP + ENTER, 70, 21},
  };
  InTempDir dir;
  for (const Elsewhere& c : cases) {
    SCOPED_TRACE(c.what);
    const Input click = clicked(c.column, c.row);
    expect_runs_alike(Model(typed(c.before) + click), Model(typed(c.before)), c.what);
    // Nothing moved underneath either: not the highlight, not the menu in use.
    const Keys next = DOWN + ENTER + LEFT + DOWN + LEFT;
    expect_runs_alike(Model(typed(c.before) + click + typed(next)), Model(typed(c.before + next)),
                      std::string(c.what) + ", then " + names(next));
  }
}

TEST(Clicks, AnswerTheExitDialogOnItsWords) {
  struct Target {
    int column;
    Key key;  // the key the click stands for
  };
  const Target targets[] = {
      {35, ENTER},   // the opening quote of "Enter"
      {49, ENTER},   // the last letter of "To Exit"
      {52, ESCAPE},  // the opening quote of "Esc"
      {69, ESCAPE},  // the "!" after "To Continue"
  };
  InTempDir dir;
  {
    const Model dialog(typed(UP + ENTER));
    ASSERT_EQ(text_at(dialog.con, 35, 21, 15), "\"Enter\" To Exit");
    ASSERT_EQ(text_at(dialog.con, 52, 21, 18), "\"Esc\" To Continue!");
  }
  for (const Target& t : targets) {
    SCOPED_TRACE(t.column);
    const Model by_click(typed(UP + ENTER) + clicked(t.column, 21) + typed(DOWN));
    const Model by_key(typed(UP + ENTER + t.key + DOWN));
    expect_runs_alike(by_click, by_key, names(t.key));
    EXPECT_EQ(by_click.ended, t.key.kind == Key::Kind::enter);
  }
}

// A click put back is for the next navigator; a wait for a key has no use for it.
TEST(Clicks, PutBackIsDroppedByAKeyWait) {
  ScriptedKeys keys{'a', 'b'};
  Console con(keys);
  con.put_back(Click{.column = 7, .row = 7});
  EXPECT_EQ(con.read_key(), 'a');
  EXPECT_EQ(std::get<uint8_t>(con.read_event()), 'b');
  con.put_back(Click{.column = 3, .row = 4});
  EXPECT_EQ(std::get<Click>(con.read_event()), (Click{.column = 3, .row = 4}));
}

}  // namespace
}  // namespace vsw

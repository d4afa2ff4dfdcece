// Help on F1 on a real terminal: the terminal's own F1 key opens the box in
// every kind of menu, any key closes it, and the screen is then the one the
// in-memory console shows for the same keys without F1, cell for cell.
#include <gtest/gtest.h>

#include <string>

#include "e2e/e2e_support.h"

namespace vsw::e2e {
namespace {

// The terminal's F1 key, which libvterm sends as ESC O P.
const VTermKey F1 = static_cast<VTermKey>(VTERM_KEY_FUNCTION(1));

struct HelpStop {
  const char* where;
  Keys to;             // from the stop before
  const char* shows;   // a line of the box
  const char* closer;  // for messages
  // The key that closes the box, typed on the terminal.
  std::string (*close)(pty::PtyTerminal& term);
};

std::string close_with_letter(pty::PtyTerminal& term) { return term.type(U'x'); }
std::string close_with_arrow(pty::PtyTerminal& term) { return term.press(VTERM_KEY_UP); }
std::string close_with_enter(pty::PtyTerminal& term) { return term.press(VTERM_KEY_ENTER); }
std::string close_with_f1(pty::PtyTerminal& term) { return term.press(F1); }

// One walk through the menus, stopping for help at each kind of item.
const HelpStop STOPS[] = {
    {"main menu", {}, "Settings for how the printer takes commands", "a letter", close_with_letter},
    {"category menu", DOWN + ENTER + DOWN, "Default: TMS-ROMN", "Up", close_with_arrow},
    {"value menu", RIGHT, "The TMS-ROMN font.", "Enter", close_with_enter},
    {"MORE", UP, "Opens the next page of fonts.", "F1", close_with_f1},
    {"second page", RIGHT + DOWN, "The CINEMA font.", "a letter", close_with_letter},
};

TEST(HelpOnF1, OpensInEveryKindOfMenuAndAnyKeyPutsTheScreenBack) {
  Session s;
  ASSERT_TRUE(s.start());
  for (const HelpStop& stop : STOPS) {
    SCOPED_TRACE(std::string(stop.where) + ", closed by " + stop.closer);
    for (const Key& key : stop.to) s.press(key);
    ASSERT_TRUE(s.shows_model()) << "before F1";
    // F1 and the closing key are not the model's: with both dropped, the
    // screen must be the one the same keys give without them.
    s.term().press(F1);
    ASSERT_TRUE(s.shows_text(stop.shows));
    ASSERT_TRUE(s.shows_text("Press any key to return."));
    stop.close(s.term());
    ASSERT_TRUE(s.shows_model()) << "after the box";
  }
  // The navigator goes on from where it stood.
  s.press(DOWN);
  ASSERT_TRUE(s.shows_model()) << "Down after the last box";
}

}  // namespace
}  // namespace vsw::e2e

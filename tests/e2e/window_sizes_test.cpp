// Windows of other sizes than the screen's: too small, larger, and a start
// in a window too small.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "e2e/e2e_support.h"

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;
// The message a window too small shows, and where: lines of the window's
// width at most, each centred, in the middle rows; every other row blank.
::testing::AssertionResult shows_only_centred(const pty::PtyTerminal& t, const std::string& text) {
  std::string shown;
  int first_row = 0;
  int last_row = 0;
  for (int row = 1; row <= t.rows(); ++row) {
    const std::string line = t.row_text(row);
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (last_row != 0 && row != last_row + 1)
      return ::testing::AssertionFailure() << "rows " << last_row << " and " << row << " are written apart";
    if (first_row == 0) first_row = row;
    last_row = row;
    const size_t last = line.find_last_not_of(' ');
    shown += (shown.empty() ? "" : " ") + line.substr(first, last - first + 1);
    const size_t right = line.size() - 1 - last;
    if ((first > right ? first - right : right - first) > 1)
      return ::testing::AssertionFailure()
             << "row " << row << " is not centred: " << first << " blanks left, " << right << " right";
  }
  if (first_row == 0) return ::testing::AssertionFailure() << "the screen is blank";
  if (shown != text) return ::testing::AssertionFailure() << "the screen shows \"" << shown << "\"";
  if (std::abs((first_row - 1) - (t.rows() - last_row)) > 1)
    return ::testing::AssertionFailure()
           << "the message stands on rows " << first_row << " to " << last_row << " of " << t.rows();
  return ::testing::AssertionSuccess();
}

pty::WaitResult wait_for_message(pty::PtyTerminal& t, const std::string& text) {
  return t.wait_until([&](const pty::PtyTerminal& term) { return bool(shows_only_centred(term, text)); },
                      WAIT, "the screen to show only \"" + text + "\"");
}

std::string too_small_message(int columns, int rows) {
  return "Enlarge the window to 80x23 (now " + std::to_string(columns) + "x" + std::to_string(rows) +
         "). Esc quits.";
}

// Window sizes

TEST(Resize, TooSmallShowsWhatIsNeededIgnoresKeysAndComesBackWhole) {
  Session s;
  ASSERT_TRUE(s.start());
  s.press(Keys{DOWN, ENTER, DOWN});  // FONT > LQ/SLQ FONT highlighted
  ASSERT_TRUE(s.shows_model());
  pty::PtyTerminal& t = s.term();

  t.resize(79, 24);
  ASSERT_TRUE(wait_for_message(t, too_small_message(79, 24)));
  // Keys typed at the message are not for the menus: wait until the
  // program has read them, then bring the size back.
  const uint64_t before = pty::bytes_read(t.pid());
  const size_t sent = s.press_unseen(DOWN).size() + s.press_unseen(ENTER).size();
  ASSERT_TRUE(t.wait_until([&](const pty::PtyTerminal&) { return pty::bytes_read(t.pid()) >= before + sent; },
                           WAIT, "the program to read the keys"));
  EXPECT_TRUE(wait_for_message(t, too_small_message(79, 24))) << "after the keys";

  t.resize(80, 25);
  ASSERT_TRUE(s.shows_model()) << "the screen as before the resize";
  // Enter opens the first font page, not the menu the keys at the message would have opened.
  s.press(ENTER);
  EXPECT_TRUE(s.shows_model());
  EXPECT_TRUE(t.running());
}

// The notice wraps to the window's width, whole to its last words.
TEST(Resize, ANarrowWindowShowsTheWholeNoticeInLines) {
  Session s;
  ASSERT_TRUE(s.start());
  for (const auto& [columns, rows] : {std::pair{40, 12}, std::pair{20, 8}, std::pair{79, 22}}) {
    s.term().resize(columns, rows);
    const pty::WaitResult shown = wait_for_message(s.term(), too_small_message(columns, rows));
    EXPECT_TRUE(shown) << shown.report;
  }
  s.term().resize(80, 25);
  EXPECT_TRUE(s.shows_model());
}

TEST(Resize, StartInATooSmallWindowShowsTheMessageUntilItIsLargeEnough) {
  Session s;
  s.term().resize(70, 20);
  s.term().start(s.launch());
  ASSERT_TRUE(wait_for_message(s.term(), too_small_message(70, 20)));
  s.term().resize(80, 25);
  ASSERT_TRUE(s.shows_model()) << "the start-up screen";
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model());
}

}  // namespace
}  // namespace vsw::e2e

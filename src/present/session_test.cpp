/*
 * Drives Session through a fake backend and checks the order of the calls it makes. A test fills
 * the batches of input and the queue of happenings, then asks for keys or runs a command. The fake
 * hands these out one at a time and logs most of the requests, so the log can be compared as a
 * sequence. When the batches run out, an unlimited wait reports the end of input, which is how the
 * key loops finish.
 */
#include "present/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "testkit/scripted_keys.h"

namespace vsw {
namespace {

// A backend that plays input in batches, one a wait, and logs what the
// session asks of it.
class FakeBackend : public Backend {
 public:
  std::deque<std::vector<InputEvent>> batches;  // the first is waiting before any wait
  // One entry goes with each call of happenings(), including the extra look the session takes
  // right after a stop.
  std::deque<Happenings> happened;              // one a look
  std::vector<std::string> log;
  Layout layout_ = layout_of(25, 80);
  int pending = 0;
  CommandRun ran;
  int shows = 0;

  std::optional<InputEvent> take_event() override {
    // Only the very first call loads a batch by itself. Later batches arrive through wait(), so a
    // test controls which keys come before and after a look.
    if (events_.empty() && !started_ && !batches.empty()) next_batch();
    started_ = true;
    if (events_.empty()) return std::nullopt;
    const InputEvent event = events_.front();
    events_.pop_front();
    return event;
  }
  bool wait(int timeout_ms) override {
    // wait_ms() returns -1, so the session's wait after a frame fails once the batches are gone,
    // while its wait(0) still succeeds and lets the last frame be drawn.
    if (batches.empty()) return timeout_ms == 0;  // a look finds nothing; a wait finds the input ended
    next_batch();
    return true;
  }
  int wait_ms() override { return -1; }
  Happenings happenings() override {
    if (happened.empty()) return {};
    const Happenings next = happened.front();
    happened.pop_front();
    return next;
  }
  int pending_ending() override {
    log.emplace_back("pending");
    return pending;
  }
  // With 0 the session throws InputClosed and not Ending when the input runs out.
  int ending_of_lost_input() override { return 0; }
  const Layout& layout() const override { return layout_; }
  // Only logged: layout_ stays as the test set it, even after a resize.
  void take_size() override { log.emplace_back("take_size"); }
  bool shows_highlight() const override { return true; }
  void show(const Console& /*model*/, const CursorPlan& /*cursor*/) override {
    ++shows;
    log.emplace_back("show");
  }
  void show_notice(const std::vector<NoticeLine>& /*notice*/) override { log.emplace_back("notice"); }
  void hand_over() override { log.emplace_back("hand_over"); }
  void stop() override { log.emplace_back("stop"); }
  void take_back(bool after_command) override {
    log.emplace_back(after_command ? "take_back after" : "take_back");
  }
  CommandRun run_command(const char* /*command_line*/) override {
    log.emplace_back("run");
    return ran;
  }
  void flush_keys() override { log.emplace_back("flush"); }
  void show_failure(const std::string& message) override { log.push_back("failure: " + message); }
  void wait_for_any_key() override { log.emplace_back("key"); }
  void end_failure() override { log.emplace_back("end"); }
  void close() override {}

 private:
  void next_batch() {
    // Appended behind events not yet taken, so the order holds. Callers check first that a batch
    // is left, since front() on an empty deque is undefined.
    events_.insert(events_.end(), batches.front().begin(), batches.front().end());
    batches.pop_front();
  }
  std::deque<InputEvent> events_;
  bool started_ = false;
};

struct SessionTest : ::testing::Test {
  // Declared before session, which keeps a reference to it; likewise keys comes before model.
  FakeBackend backend;
  Session session{backend};
  ScriptedKeys keys;
  Console model{keys};

  // Every key the session gives, until the input ends.
  std::vector<uint8_t> keys_until_the_end() {
    // Only InputClosed ends the collection quietly; an Ending would pass through and fail the
    // test.
    std::vector<uint8_t> got;
    try {
      for (;;) got.push_back(session.next_key(model));
    } catch (const InputClosed&) {
    }
    return got;
  }
};

// Keys typed ahead, whether one read or more holds them, cost one frame.
TEST_F(SessionTest, KeysTypedAheadAreAllTakenBeforeOneFrame) {
  // The first take loads a and b. A look brings c and another brings d, each before any drawing;
  // the next look finds nothing, so the single frame is drawn and the wait after it ends the
  // input.
  backend.batches = {{uint8_t{'a'}, uint8_t{'b'}}, {uint8_t{'c'}}, {uint8_t{'d'}}};
  EXPECT_EQ(keys_until_the_end(), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
  EXPECT_EQ(backend.shows, 1);
}

TEST_F(SessionTest, AtTheNoticeOnlyEscapeIsTakenAndItEndsTheInput) {
  backend.layout_ = layout_of(20, 60);
  // The empty batch lets the first look bring a and the click, which are thrown away before the
  // notice is shown. The wait after it brings Escape, which ends the input with b still queued.
  backend.batches = {{}, {uint8_t{'a'}, InputEvent{Click{}}}, {uint8_t{KEY_ESCAPE}, uint8_t{'b'}}};
  EXPECT_TRUE(keys_until_the_end().empty());
  EXPECT_EQ(backend.shows, 0);
  EXPECT_NE(std::ranges::find(backend.log, "notice"), backend.log.end());
  EXPECT_THROW(session.next_key(model), InputClosed) << "closed for good";
}

TEST_F(SessionTest, AStopAndAResizeAreAnsweredWithAFrameAnEndingEndsTheWait) {
  backend.batches = {{}, {uint8_t{'a'}}};
  // The empty entry in the middle is used up by the look that follows the stop, so the resize is
  // seen on the next turn of the loop, before a is taken.
  backend.happened = {Happenings{.stop = true}, Happenings{}, Happenings{.resized = true}};
  EXPECT_EQ(session.next_key(model), 'a');
  EXPECT_EQ(backend.log, (std::vector<std::string>{"stop", "take_back", "show", "take_size", "show"}));
  backend.happened = {Happenings{.ending = 15}};
  try {
    session.next_key(model);
    ADD_FAILURE() << "no ending";
  } catch (const Ending& ending) {
    EXPECT_EQ(ending.number, 15);
  }
}

TEST_F(SessionTest, TheSiblingRunsInItsSequence) {
  struct Case {
    const char* what;
    int pending;
    CommandRun ran;
    std::vector<std::string> log;
    int ending;
  };
  // The first flush comes before the failure line, so keys typed during the run cannot dismiss it;
  // the second drops what is left after the answer. An ending during the run is thrown ahead of
  // the status check, so 129 gives no failure line and no take_back.
  const Case cases[] = {
      {"a good run", 0, {0, 0}, {"pending", "hand_over", "run", "flush", "take_back after"}, 0},
      {"a failed run",
       0,
       {3, 0},
       {"pending", "hand_over", "run", "flush",
        "failure: WRTSET.EXE ended with status 3. Press any key to return.", "key", "end", "flush",
        "take_back after"},
       0},
      // Each system's shell has a status of its own for a command it cannot
      // find: the backend says which, the text is the same.
      {"a run not found",
       0,
       {9009, 0, true},
       {"pending", "hand_over", "run", "flush",
        "failure: WRTSET.EXE was not found on PATH (status 9009). Press any key to return.", "key", "end",
        "flush", "take_back after"},
       0},
      {"an ending before", 1, {0, 0}, {"pending"}, 1},
      {"an ending during", 0, {129, 15}, {"pending", "hand_over", "run", "flush"}, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fake for each case starts with an empty log.
    FakeBackend fake;
    fake.pending = c.pending;
    fake.ran = c.ran;
    Session run_session(fake);
    // Stays 0 when run() returns normally, which is what the cases without an ending expect.
    int ending = 0;
    try {
      run_session.run(SIBLING_COMMAND);
    } catch (const Ending& e) {
      ending = e.number;
    }
    EXPECT_EQ(ending, c.ending);
    EXPECT_EQ(fake.log, c.log);
  }
}

}  // namespace
}  // namespace vsw

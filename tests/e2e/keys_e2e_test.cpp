// Keys as terminals send them: Return as CR LF, a lone LF, and sequences
// that reach the program in two reads. And the keyboard while the sibling's
// job runs: a process that outlives the job's shell still owns it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include "driver/setup.h"
#include "e2e/e2e_support.h"
#include "screen/console.h"
#include "terminal/key_decoder.h"

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;

// Line endings

// Bytes sent in one write where the program waits for a key, and the keys
// they must act as.
struct LineEnding {
  const char* name;
  Keys before;  // from the start
  const char* raw;
  Keys acts_as;
  Key then;  // a key after them: nothing of the bytes may be left over for it
};

void PrintTo(const LineEnding& ending, std::ostream* out) { *out << ending.name; }

class LineEndings : public ::testing::TestWithParam<LineEnding> {};

TEST_P(LineEndings, ActAsThePcKeyboardWouldHaveIt) {
  const LineEnding& ending = GetParam();
  Session s;
  ASSERT_TRUE(s.start());
  s.press(ending.before);
  ASSERT_TRUE(s.shows_model());
  s.term().send_bytes(ending.raw);
  s.add_to_model(ending.acts_as);
  ASSERT_TRUE(s.shows_model()) << "after " << hex_of(ending.raw);
  s.press(ending.then);
  EXPECT_TRUE(s.shows_model()) << "after " << hex_of(ending.raw) << " and then a key";
  EXPECT_TRUE(s.term().running());
}

INSTANTIATE_TEST_SUITE_P(Terminals, LineEndings,
                         ::testing::Values(
                             // A terminal in newline mode sends both for Return: COMMAND opens,
                             // and EMULATION does not open after it.
                             LineEnding{"CrLfIsOneEnter", {}, "\r\n", ENTER, DOWN},
                             // LF is the control byte 10, which leads an extended key: 10 and
                             // "P" (80) are Down, as 0 and 80 are.
                             LineEnding{"LfLeadsAnExtendedKey", {}, "\nP", DOWN, ENTER},
                             // The exit dialog takes Enter and Escape alone: an LF leaves
                             // nothing. Right opens it, since an LF that follows Enter's CR
                             // within the Escape gap would be the rest of a CR LF.
                             LineEnding{"LfInTheExitDialogIsDropped", Keys{UP, RIGHT}, "\n", {}, ESCAPE}),
                         [](const auto& param) { return std::string(param.param.name); });

// Sequences split across reads

// A key's sequence cut after `first`: the program reads `first` alone, then
// stops reading for longer than the Escape gap while `rest` already waits.
struct SplitKey {
  const char* name;
  Keys before;  // from the start
  const char* first;
  const char* rest;
  Keys acts_as;
  Key then;
};

void PrintTo(const SplitKey& key, std::ostream* out) { *out << key.name; }

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds GAP{KeyDecoder::SEQUENCE_GAP_MS};

enum class Split : uint8_t { made, too_late };

// Sends `first`, stops the program as soon as it has read it, sends `rest`,
// keeps the program stopped past the Escape gap and continues it. Where the
// stop came too late (a busy machine), the program may by right have taken
// the bytes read as keys of their own: the caller tries again.
::testing::AssertionResult split_across_reads(pty::PtyTerminal& t, const SplitKey& key, Split& split) {
  const pid_t pid = t.pid();
  const uint64_t before = pty::bytes_read(pid);
  const std::string first = key.first;
  const auto sent = Clock::now();
  t.send_bytes(first);
  // A tight loop: the stop must come within the gap, far quicker than a pump.
  while (pty::bytes_read(pid) < before + first.size())
    if (Clock::now() - sent > WAIT)
      return ::testing::AssertionFailure() << "the program did not read " << hex_of(first);
  kill(pid, SIGSTOP);
  while (pty::process_state(pid) != 'T')
    if (Clock::now() - sent > WAIT) return ::testing::AssertionFailure() << "the program did not stop";
  // Its poll for the rest ends a gap after its read, which came after the
  // write; a margin for the clocks' rounding.
  split = Clock::now() - sent < GAP - std::chrono::milliseconds(5) ? Split::made : Split::too_late;
  t.send_bytes(key.rest);
  // The precondition of the fault, not a wait for a result: the gap passes
  // while the rest of the sequence waits to be read.
  std::this_thread::sleep_for(2 * GAP);
  kill(pid, SIGCONT);
  return ::testing::AssertionSuccess();
}

class SplitKeys : public ::testing::TestWithParam<SplitKey> {};

TEST_P(SplitKeys, StayOneKey) {
  const SplitKey& key = GetParam();
  constexpr int ATTEMPTS = 10;
  for (int attempt = 1;; ++attempt) {
    Session s;
    ASSERT_TRUE(s.start());
    s.press(key.before);
    ASSERT_TRUE(s.shows_model());
    Split split = Split::too_late;
    ASSERT_TRUE(split_across_reads(s.term(), key, split));
    if (split == Split::too_late) {
      ASSERT_LT(attempt, ATTEMPTS) << "the program could never be stopped within the Escape gap";
      continue;
    }
    s.add_to_model(key.acts_as);
    ASSERT_TRUE(s.shows_model()) << "after " << hex_of(key.first) << " and " << hex_of(key.rest);
    s.press(key.then);
    EXPECT_TRUE(s.shows_model()) << "then a key";
    EXPECT_TRUE(s.term().running());
    return;
  }
}

// COMMAND > RAM USAGE, its highlight moved: a value menu, where "~" ends the program.
const Keys IN_VALUE_MENU{ENTER, DOWN, ENTER, DOWN};
const Keys PAGE_DOWN = bytes({0, SCAN_PAGE_DOWN});

INSTANTIATE_TEST_SUITE_P(
    StalledReader, SplitKeys,
    ::testing::Values(SplitKey{"DownAfterItsEscape", {}, "\x1b", "[B", DOWN, DOWN},
                      SplitKey{"PageDownAfterItsEscape", IN_VALUE_MENU, "\x1b", "[6~", PAGE_DOWN, UP},
                      SplitKey{"PageDownBeforeItsTilde", IN_VALUE_MENU, "\x1b[6", "~", PAGE_DOWN, UP}),
    [](const auto& param) { return std::string(param.param.name); });

// A paste, all of it waiting before the program reads: its reads of a few
// hundred bytes cut a sequence at most boundaries, and none of them may
// cost a key. Both lengths fit the terminal's input buffer at once; two,
// since keys lost in whole turns of the eight-item menu would not show.
class Paste : public ::testing::TestWithParam<int> {};

TEST_P(Paste, CutAtEveryReadLosesNoKey) {
  const int downs = GetParam();
  Session s;
  ASSERT_TRUE(s.start());
  std::string raw;
  for (int i = 0; i < downs; ++i) raw += "\x1b[B";
  s.term().send_bytes(raw);
  s.add_to_model(DOWN * downs);
  ASSERT_TRUE(s.shows_model());
  s.press(ENTER);
  EXPECT_TRUE(s.shows_model()) << "the menu of the item: nothing of the paste was left over";
}

INSTANTIATE_TEST_SUITE_P(OfDowns, Paste, ::testing::Values(900, 1201));

// The terminal's own keys

// A terminal whose F1 is not xterm's, and the bytes its F1 sends, as its
// entry in the terminal database says.
struct OwnF1 {
  const char* term;
  const char* f1;
};

void PrintTo(const OwnF1& own, std::ostream* out) { *out << own.term; }

class OwnKeys : public ::testing::TestWithParam<OwnF1> {};

TEST_P(OwnKeys, TheEntrysF1OpensTheHelpBox) {
  Session s;
  pty::Launch launch = s.launch();
  launch.term = GetParam().term;
  // Not every one of them shows the colours the model compares.
  s.term().start(launch);
  ASSERT_TRUE(s.shows_text("MAIN MENU"));
  s.term().send_bytes(GetParam().f1);
  ASSERT_TRUE(s.shows_text("Press any key to return.")) << "after " << hex_of(GetParam().f1);
  s.term().type(U'x');
  EXPECT_TRUE(s.term().wait_until(
      [](const pty::PtyTerminal& t) { return row_containing(t, "Press any key to return.") == 0; }, WAIT,
      "the box closed"));
  EXPECT_TRUE(s.shows_text("MAIN MENU"));
  EXPECT_TRUE(s.term().running());
}

INSTANTIATE_TEST_SUITE_P(Terminals, OwnKeys,
                         ::testing::Values(
                             // The Linux console's, which the decoder knows of itself.
                             OwnF1{"linux", "\x1B[[A"},
                             // Sun's console numbers its function keys.
                             OwnF1{"sun", "\x1B[224z"},
                             // FreeBSD's console reports no clicks: CSI M is its F1, not a click
                             // that swallows the next three bytes.
                             OwnF1{"cons25", "\x1B[M"}),
                         [](const auto& param) { return std::string(param.param.term); });

// A sibling that outlives its shell

// The process's pid, once `file` holds it.
pid_t pid_in(const fs::path& file) {
  const std::string text = file_content(file);
  return text.empty() || text.back() != '\n' ? 0 : static_cast<pid_t>(std::stol(text));
}

TEST(SiblingJob, KeepsTheKeyboardUntilItsLastProcessIsGone) {
  Session s;
  const fs::path sandbox = s.work().parent_path();
  const fs::path outer_pid = sandbox / "outer.pid";
  const fs::path inner_pid = sandbox / "inner.pid";
  const fs::path inner_got = sandbox / "inner-got.txt";
  // The shell of the script runs, in the foreground, one that ignores the
  // keyboard's signals and reads a line from the terminal.
  s.install_fake_sibling(
      "ulimit -c 0\necho $$ > '" + outer_pid.string() +
      "'\nsh -c 'trap \"\" INT QUIT; echo $$ > \"$1\"; read line; echo \"$line\" > \"$2\"' "
      "inner '" +
      inner_pid.string() + "' '" + inner_got.string() + "'\necho 'the outer shell went on'");
  ASSERT_TRUE(s.start());
  s.press(DOWN * 6 + ENTER);
  pid_t outer = 0;
  ASSERT_TRUE(s.term().wait_until(
      [&](const pty::PtyTerminal&) {
        outer = pid_in(outer_pid);
        return outer != 0 && pid_in(inner_pid) != 0;
      },
      WAIT, "the sibling and the process it runs"));

  // The job's group: that of the shell the utility started, which has the terminal.
  const pid_t job = pty::foreground_group(s.term().pid());
  ASSERT_NE(job, s.term().pid()) << "the sibling runs as a job of its own";

  s.press_unseen(testkit::byte(28));  // Ctrl+\ as the terminal sends it
  ASSERT_TRUE(s.term().wait_until(
      [&](const pty::PtyTerminal&) {
        return pty::process_state(job) == '?' && pty::process_state(outer) == '?';
      },
      WAIT, "both shells to die and be reaped"));
  EXPECT_EQ(pty::foreground_group(s.term().pid()), job) << "the job's group keeps the terminal";

  const std::string line = "typed for the sibling";
  for (const char c : line) s.press_unseen(character(c));
  s.press_unseen(ENTER);
  ASSERT_TRUE(
      s.term().wait_until([&](const pty::PtyTerminal&) { return file_content(inner_got) == line + "\n"; },
                          WAIT, "the line to reach the process that outlived its shell"));

  ASSERT_TRUE(
      s.shows_text(std::string(SIBLING_COMMAND) + " ended with status 131. Press any key to return."));
  EXPECT_EQ(file_content(inner_got), line + "\n");
  s.press_unseen(character('x'));
  ASSERT_TRUE(s.shows_model()) << "the whole screen, SAVE highlighted: the line reached no menu";
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model()) << "EXIT highlighted";
}

}  // namespace
}  // namespace vsw::e2e

// The utility on a real terminal, checked against the in-memory console
// driven by the same keys: the model run in a folder of its own, the
// cell-by-cell comparison and a test session. Keys, the model and the
// comparison themselves come from the test kit.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/pty_terminal.h"
#include "screen/console.h"
#include "testkit/compare.h"
#include "testkit/keys.h"
#include "testkit/model.h"
#include "testkit/temp_dir.h"

namespace vsw::e2e {

using namespace std::chrono_literals;

// Generous: the tests run under AddressSanitizer too.
inline constexpr std::chrono::milliseconds WAIT = 5s;

// Keys from the shared vocabulary: UP, DOWN * 6 + ENTER, character('~');
// bytes("...") goes to the program as those raw bytes.
using testkit::BACKSPACE;
using testkit::bytes;
using testkit::character;
using testkit::CTRL_C;
using testkit::DOWN;
using testkit::ENTER;
using testkit::ESCAPE;
using testkit::Key;
using testkit::Keys;
using testkit::LEFT;
using testkit::names;
using testkit::RIGHT;
using testkit::TAB;
using testkit::TILDE;
using testkit::UP;

// From the start, Down six times reaches SAVE.
inline const Keys TO_SAVE(6, DOWN);
// The record of a SAVE straight after the start, byte for byte.
inline const std::string DEFAULT_FILE_IMAGE = {
    0x02, 0x02, 0x02, 0x02, 0x04, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x04, 0x02, 0x02, 0x02, 0x02,
    0x02, 0x0A, 0x02, 0x02, 0x04, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00,
};
// The last words of a fake sibling that prints them and ends well.
inline constexpr const char* SIBLING_DONE = "fake sibling: done";

// What a test puts into the working folder before the run.
using Fixture = std::function<void(const std::filesystem::path& work)>;

// The utility on the in-memory console after `keys`, standing at its next
// key wait (or ended). It runs in a fresh folder made by `fixture`, since
// SAVE writes its file into the current folder; the sibling is not run.
class ModelInFolder {
 public:
  ModelInFolder(const Keys& keys, const Fixture& fixture, const SettingsRecord& start = DEFAULT_SETTINGS);
  const Console& console() const { return model_->con; }
  bool ended() const { return model_->ended; }
  // TEMP.FIL as each SAVE handed it to the sibling, in order.
  const std::vector<std::string>& handed_off() const { return model_->shell.files; }

 private:
  std::unique_ptr<testkit::Model> model_;
};

// A rectangle of screen cells, 1-based and inclusive.
using testkit::Area;
using testkit::EVERY_CELL;
// The main menu box with its shadow.
inline constexpr Area MAIN_MENU_AREA{4, 4, 20, 23};

// Every cell of `area` whose glyph or visible colours differ, described.
std::vector<std::string> differences(const pty::PtyTerminal& term, const Console& model, Area area);

// One run of the utility on a pty: a sandbox with a working folder and a
// folder for a fake sibling program, and the keys pressed so far.
class Session {
 public:
  inline static const char* const MARKER = "vsw e2e: the shell's screen before the start";

  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::filesystem::path& work() const { return work_; }
  const std::filesystem::path& bin() const { return bin_; }
  // Files the fake sibling leaves outside the working folder (which may be read-only).
  std::filesystem::path sibling_runs() const { return sandbox_ / "sibling-runs.txt"; }
  std::filesystem::path sibling_saw() const { return sandbox_ / "sibling-saw.bin"; }
  // `stty -a` as the sibling found the terminal.
  std::filesystem::path sibling_modes() const { return sandbox_ / "sibling-modes.txt"; }
  int sibling_run_count() const;

  // A WRTSET.EXE shell script in bin() that logs its run, copies TEMP.FIL
  // and the terminal's modes, then runs `rest`.
  void install_fake_sibling(const std::string& rest = "exit 0");
  // Prepares the working folder, and every model's folder alike.
  void prepare(Fixture fixture);
  // The record the program is given to start from (its FILE argument, to
  // be named in launch()); the models start from it too.
  void start_from(const SettingsRecord& record) { start_ = record; }
  // How start() runs the utility, for a test that changes the terminal
  // type, the locale or the environment; `path` is its PATH (default:
  // bin(), then the system's).
  pty::Launch launch(const std::string& path = {}) const;
  // Starts the utility and waits for its start-up screen, so that no key
  // comes before it reads keys.
  ::testing::AssertionResult start(const std::string& path = {});
  ::testing::AssertionResult start(const pty::Launch& launch);

  // A key the utility reads; `press_unseen` for a key that something other
  // than the utility takes (a prompt of the shell hand-off).
  std::string press(const Key& key);
  void press(const Keys& keys);
  std::string press_unseen(const Key& key);
  const Keys& keys() const { return keys_; }
  // Keys the model takes as pressed without sending them: for input a test
  // sends otherwise (a click as raw bytes, bytes in pieces or around a stop)
  // that must act as those keys do.
  void add_to_model(const Keys& keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }

  // Waits until `area` of the screen (and for the whole screen, the cursor's
  // visibility) equals the model after the same keys.
  ::testing::AssertionResult shows_model(Area area = EVERY_CELL);
  // The same for a screen whose top-left cell stands `left` columns and
  // `top` rows into the window.
  ::testing::AssertionResult shows_model_at(int left, int top, Area area = EVERY_CELL);
  // Waits until some row contains `text`.
  ::testing::AssertionResult shows_text(const std::string& text);
  // After the key that saves, pressed after a mark(): waits until the
  // output holds `last_words`, the last thing the sibling prints, and the
  // utility has taken its alternate screen back, so that a key pressed now
  // is for the menus and no longer for the sibling's turn.
  ::testing::AssertionResult back_from_sibling(const std::string& last_words);

  pty::PtyTerminal& term() { return term_; }

 private:
  testkit::TempDir sandbox_{"vsw-e2e"};
  std::filesystem::path work_;
  std::filesystem::path bin_;
  Fixture fixture_;
  SettingsRecord start_ = DEFAULT_SETTINGS;
  Keys keys_;
  pty::PtyTerminal term_;
};

// The utility as a job of its own under a job-control shell that stops
// itself once the job stops, so that a test sees both stopped, and brings the
// job back with "fg" once continued.
pty::Launch as_shell_job(pty::Launch launch);
// Ends a shell's job when the test ends, however it ends: the harness ends
// the shell's process group, and the job's is the test's to end.
struct JobGuard {
  explicit JobGuard(pid_t job) : group(job) {}
  JobGuard(const JobGuard&) = delete;
  JobGuard& operator=(const JobGuard&) = delete;
  ~JobGuard();
  pid_t group;
};
// Stops the job from outside (SIGTSTP to its group) and waits until the job
// and then its shell stand stopped.
::testing::AssertionResult stop_job(pty::PtyTerminal& term, pid_t job);

// `launch` run as the unprivileged user 65534 (its group alone) when the
// tests run as root, through setpriv; as any other user it is unchanged,
// since it runs unprivileged already. The utility is run from
// reachable_programs(), as the build may lie in a folder only root may enter.
pty::Launch unprivileged(pty::Launch launch);

// A folder any user may enter, holding copies of the utility and, where the
// build has it, of WRTSET.EXE; made once, removed when the tests end.
const std::filesystem::path& reachable_programs();

// The screen row holding `text`, or 0.
int row_containing(const pty::PtyTerminal& term, const std::string& text);

// Whether the terminal modes that a program must give back are as `before`:
// the four flag words, the control characters and the speeds.
::testing::AssertionResult same_modes(const termios& before, const termios& after);
// A program that has ended left the terminal as the shell had it: the modes
// of before the start, the normal screen, the cursor visible.
::testing::AssertionResult gives_terminal_back(pty::PtyTerminal& term);

// A file's whole content, and bytes as hexadecimal pairs for messages.
inline std::string file_content(const std::filesystem::path& file) { return testkit::read_file(file); }
inline std::string hex_of(const std::string& bytes) { return testkit::hex(bytes); }

// What `command`, run by /bin/sh, wrote to its standard output, and its
// exit status: -1 where it did not exit, or could not be started.
struct CommandOutput {
  int status;
  std::string out;
};
CommandOutput run_shell_command(const std::string& command);

}  // namespace vsw::e2e

/*
 * Checks a program on a pseudo-terminal against an in-memory model fed the same keys. A Session
 * gathers the keys as they are pressed; its screen check replays the whole list in a new
 * ModelInFolder, with the same fixture and starting record, and polls the terminal until the two
 * agree or the wait runs out. prepare() and start_from() therefore belong before start(), which
 * succeeds only on a first such match. The free functions wrap a launch for job control or fewer
 * rights, stop and kill jobs, and compare terminal modes.
 */
#include "e2e/e2e_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "driver/setup.h"
#include "harness/testkit_terminal.h"
#include "settings/settings_record.h"

namespace vsw::e2e {
namespace {

// How much of a mismatch a failure shows; the rest is in the two screens.
constexpr size_t SHOWN_DIFFERENCES = 20;

}  // namespace

// The model is built while the new folder is the current one, and only model_ outlives the
// constructor. Locals die in reverse order, so `in` goes before the `dir` it stands in.
ModelInFolder::ModelInFolder(const Keys& keys, const Fixture& fixture, const SettingsRecord& start) {
  const testkit::TempDir dir("vsw-model");
  const std::filesystem::path work = dir / "work";
  std::filesystem::create_directory(work);
  // A Session without prepare() passes an empty function, and calling that would throw
  // std::bad_function_call.
  if (fixture) fixture(work);
  const testkit::InDirectory in(work);
  model_ = std::make_unique<testkit::Model>(keys, start);
}

std::vector<std::string> differences(const pty::PtyTerminal& term, const Console& model, Area area) {
  return testkit::differences(testkit::view_of(term), model, area);
}

pty::Launch as_shell_job(pty::Launch launch) {
  // Only the first element of argv is carried over; arguments after it do not reach the job.
  const std::string program = launch.argv.empty() ? VSWSETUP_PATH : launch.argv.front();
  // "set -m" gives the job a process group of its own. The program arrives as $0, so its path
  // needs no quoting inside the script, and "exit $?" passes on the status that fg returns.
  launch.argv = {"/bin/sh", "-c", "set -m; \"$0\"; kill -STOP $$; fg; exit $?", program};
  return launch;
}

JobGuard::~JobGuard() {
  // A negative pid addresses the whole group. With group 0 the call would be kill(0, ...), which
  // hits the test's own group.
  if (group > 0) kill(-group, SIGKILL);
}

::testing::AssertionResult stop_job(pty::PtyTerminal& term, pid_t job) {
  kill(-job, SIGTSTP);
  const auto stopped = [&term](pid_t pid, const char* what) {
    return term.wait_until([pid](const pty::PtyTerminal&) { return pty::process_state(pid) == 'T'; }, WAIT,
                           what);
  };
  // The job comes first because the shell reaches its own "kill -STOP" only after the job has
  // stopped.
  if (const pty::WaitResult wait = stopped(job, "the utility to stop"); !wait)
    return ::testing::AssertionFailure() << wait.report;
  if (const pty::WaitResult wait = stopped(term.pid(), "the shell to stop"); !wait)
    return ::testing::AssertionFailure() << wait.report;
  return ::testing::AssertionSuccess();
}

const std::filesystem::path& reachable_programs() {
  namespace fs = std::filesystem;
  static const testkit::TempDir dir("vsw-programs");
  static const bool copied = [] {
    // User 65534 is neither owner nor group here, so it needs the read and enter bits for others.
    // copy_file carries the permission bits along, which keeps the copies executable.
    fs::permissions(dir.path(), fs::perms(0755));
    fs::copy_file(VSWSETUP_PATH, dir.path() / fs::path(VSWSETUP_PATH).filename());
#ifdef WRTSET_DIR
    fs::copy_file(fs::path(WRTSET_DIR) / SIBLING_COMMAND, dir.path() / SIBLING_COMMAND);
#endif
    return true;
  }();
  (void)copied;
  return dir.path();
}

pty::Launch unprivileged(pty::Launch launch) {
  // The pty and the working folder are already the child's when setpriv
  // drops the rights, so only the files it opens afterwards see the user.
  if (geteuid() == 0) {
    // argv must not be empty here. A launch already wrapped by as_shell_job has /bin/sh in front
    // and keeps its program path.
    if (launch.argv.front() == VSWSETUP_PATH)
      launch.argv.front() = (reachable_programs() / std::filesystem::path(VSWSETUP_PATH).filename()).string();
    // Inserted after the path is swapped, since from here on the front element is setpriv. The
    // "--" ends setpriv's own options.
    launch.argv.insert(launch.argv.begin(),
                       {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  }
  return launch;
}

// Rows count from 1, which leaves 0 free to mean "not found"; the topmost match wins.
int row_containing(const pty::PtyTerminal& term, const std::string& text) {
  for (int row = 1; row <= term.rows(); ++row)
    if (term.row_text(row).find(text) != std::string::npos) return row;
  return 0;
}

Session::Session() : work_(sandbox_ / "work"), bin_(sandbox_ / "bin") {
  std::filesystem::create_directory(work_);
  std::filesystem::create_directory(bin_);
  // Fed before any program starts, so this text is already on the screen when the utility takes
  // over.
  term_.feed(std::string(MARKER) + "\r\n");
}

Session::~Session() = default;

// Each run of the fake sibling appends one line. Before the first run the file is missing, getline
// fails at once and the count is 0.
int Session::sibling_run_count() const {
  std::ifstream in(sibling_runs());
  int runs = 0;
  for (std::string line; std::getline(in, line);) ++runs;
  return runs;
}

// HANDOFF_FILE is a relative name, looked up in the folder the script is run from. If it is
// missing, the redirection still leaves an empty sibling_saw(). `rest` comes last, so it decides
// the exit status.
void Session::install_fake_sibling(const std::string& rest) {
  const std::filesystem::path file = bin_ / SIBLING_COMMAND;
  std::ofstream(file) << "#!/bin/sh\n"
                      << "echo ran >> '" << sibling_runs().string() << "'\n"
                      << "cat " << HANDOFF_FILE << " > '" << sibling_saw().string() << "' 2>/dev/null\n"
                      << "stty -a > '" << sibling_modes().string() << "' 2>&1\n"
                      << rest << "\n";
  // The temporary stream above is closed by now, so the script is complete; a newly created file
  // has no execute bits until this call.
  std::filesystem::permissions(file, std::filesystem::perms(0755));
}

// The fixture runs here once and again for every model built later, so it must be repeatable and
// give the same files each time.
void Session::prepare(Fixture fixture) {
  fixture(work_);
  fixture_ = std::move(fixture);
}

pty::Launch Session::launch(const std::string& path) const {
  pty::Launch launch;
  launch.argv = {VSWSETUP_PATH};
  launch.working_dir = work_.string();
  // bin_ leads, so a fake sibling is found before a system program of the same name.
  launch.path = path.empty() ? bin_.string() + ":/usr/bin:/bin" : path;
  // Run inside GNU screen, the program would ask for no clicks.
  launch.unset = {"STY", "TMUX"};
  return launch;
}

::testing::AssertionResult Session::start(const std::string& path) { return start(launch(path)); }

::testing::AssertionResult Session::start(const pty::Launch& launch) {
  term_.start(launch);
  return shows_model();
}

std::string Session::press(const Key& key) {
  keys_.push_back(key);
  return press_unseen(key);
}

void Session::press(const Keys& keys) {
  for (const Key& key : keys) press(key);
}

std::string Session::press_unseen(const Key& key) { return testkit::press(term_, key); }

::testing::AssertionResult Session::shows_model(Area area) { return shows_model_at(0, 0, area); }

::testing::AssertionResult Session::shows_model_at(int left, int top, Area area) {
  // Built once, before the wait: the model stays fixed while the terminal is read anew at each
  // poll.
  const ModelInFolder model(keys_, fixture_, start_);
  const bool whole = area.whole_screen();
  const bool hidden = model.console().cursor_shape() == CURSOR_HIDDEN;
  const auto placed = [&](const pty::PtyTerminal& t) -> testkit::ScreenView {
    // With left 10 and top 3, the model's cell (1, 1) is compared with the window's column 11, row
    // 4.
    return [&t, left, top](int column, int row) { return testkit::view_of(t)(column + left, row + top); };
  };
  const auto matches = [&](const pty::PtyTerminal& t) {
    return testkit::differences(placed(t), model.console(), area).empty() &&
           (!whole || t.cursor_visible() != hidden);
  };
  const std::string what =
      (whole ? std::string("the screen")
             : "columns " + std::to_string(area.left) + " to " + std::to_string(area.right) + " of rows " +
                   std::to_string(area.top) + " to " + std::to_string(area.bottom)) +
      " to equal the in-memory console after " + names(keys_);
  const pty::WaitResult result = term_.wait_until(matches, WAIT, what);
  if (result) return ::testing::AssertionSuccess();

  // Taken afresh after the wait failed; the list can be empty when only the cursor was wrong.
  const std::vector<std::string> diffs = testkit::differences(placed(term_), model.console(), area);
  std::ostringstream out;
  out << result.report;
  if (whole && term_.cursor_visible() == hidden)
    out << "The cursor is " << (hidden ? "visible" : "hidden") << "; the console's is not.\n";
  out << diffs.size() << " cells differ";
  if (!diffs.empty()) out << "; the first:\n";
  for (size_t i = 0; i < diffs.size() && i < SHOWN_DIFFERENCES; ++i) out << "  " << diffs[i] << "\n";
  out << "\nThe in-memory console shows:\n" << model.console().to_text();
  return ::testing::AssertionFailure() << out.str();
}

::testing::AssertionResult Session::shows_text(const std::string& text) {
  const pty::WaitResult result =
      term_.wait_until([&](const pty::PtyTerminal& t) { return row_containing(t, text) != 0; }, WAIT,
                       "a row with \"" + text + "\"");
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.report;
}

::testing::AssertionResult Session::back_from_sibling(const std::string& last_words) {
  const pty::WaitResult result = term_.wait_until(
      [&](const pty::PtyTerminal& t) {
        // Neither condition is enough alone: the alternate screen is also up before the sibling's
        // turn, and the words appear before the utility has returned.
        return t.alternate_screen() && t.output_since_mark().find(last_words) != std::string::npos;
      },
      WAIT, "\"" + last_words + "\" from the sibling, then the alternate screen");
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.report;
}

::testing::AssertionResult same_modes(const termios& before, const termios& after) {
  std::ostringstream out;
  const auto flags = [&](const char* name, tcflag_t was, tcflag_t is) {
    // Flags print in octal: a change from 8 to 0 reads "was 010, is 00". std::dec then resets the
    // stream for the control characters below.
    if (was != is) out << name << " was " << std::oct << "0" << was << ", is 0" << is << std::dec << "; ";
  };
  flags("c_iflag", before.c_iflag, after.c_iflag);
  flags("c_oflag", before.c_oflag, after.c_oflag);
  flags("c_cflag", before.c_cflag, after.c_cflag);
  flags("c_lflag", before.c_lflag, after.c_lflag);
  for (size_t i = 0; i < NCCS; ++i)
    if (before.c_cc[i] != after.c_cc[i])
      out << "c_cc[" << i << "] was " << int{before.c_cc[i]} << ", is " << int{after.c_cc[i]} << "; ";
  if (cfgetispeed(&before) != cfgetispeed(&after) || cfgetospeed(&before) != cfgetospeed(&after))
    out << "the speeds changed; ";
  // An empty text is the sign of success, so a comparison added above must write something when it
  // fails.
  if (out.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the terminal modes differ: " << out.str();
}

::testing::AssertionResult gives_terminal_back(pty::PtyTerminal& term) {
  ::testing::AssertionResult modes = same_modes(term.initial_modes(), term.current_modes());
  // The modes are read once, without waiting, so the program must have ended before the call.
  if (!modes) return modes;
  // The last bytes may still be on their way.
  const pty::WaitResult shown =
      term.wait_until([](const pty::PtyTerminal& t) { return !t.alternate_screen() && t.cursor_visible(); },
                      WAIT, "the normal screen with the cursor visible");
  if (!shown) return ::testing::AssertionFailure() << shown.report;
  return ::testing::AssertionSuccess();
}

CommandOutput run_shell_command(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "popen failed: " + command};
  std::string out;
  char buffer[4096];
  // Reads to the end before pclose, so the command cannot stall on a full pipe; appending by
  // length keeps zero bytes.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  // "exit 3" gives 3; a shell killed by a signal gives -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace vsw::e2e

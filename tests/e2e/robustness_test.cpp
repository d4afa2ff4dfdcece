// The utility's ways out and the terminals it meets: every ending gives the
// terminal back as it was found, a window too small or too large, terminals
// with few or no colours, no terminal at all, and a sibling that misbehaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/setup.h"
#include "e2e/e2e_support.h"
#include "settings/settings_record.h"

extern char** environ;

namespace vsw::e2e {
namespace {

namespace fs = std::filesystem;
using pty::Clock;
using std::chrono::milliseconds;

constexpr milliseconds SLICE{10};

// What the fake sibling prints before it ends.
constexpr const char* SIBLING_DONE = "fake sibling: done";

// The parent's environment with `changes` made; an empty value removes a variable.
std::vector<std::string> environment(const std::map<std::string, std::string>& changes) {
  std::map<std::string, std::string> vars = pty::inherited_environment();
  for (const auto& [key, value] : changes) {
    if (value.empty())
      vars.erase(key);
    else
      vars[key] = value;
  }
  std::vector<std::string> out;
  for (const auto& [key, value] : vars) out.push_back(key + "=" + value);
  return out;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

pty::ExitStatus exit_status_of(int status) {
  pty::ExitStatus out;
  out.ended = true;
  if (WIFEXITED(status)) out.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
  return out;
}

// Reaps `pid` within `timeout`; kills it when it has not ended by then.
pty::ExitStatus reap(pid_t pid, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return exit_status_of(status);
    if (r < 0 && errno != EINTR) return {};
    if (Clock::now() >= deadline) break;
    poll(nullptr, 0, static_cast<int>(SLICE.count()));
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {};
}

// Fields of /proc/<pid>/stat after the command name: [0] is the state.
std::vector<std::string> proc_stat(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name_end = all.rfind(')');
  std::vector<std::string> fields;
  if (name_end == std::string::npos) return fields;
  std::istringstream rest(all.substr(name_end + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

char process_state(pid_t pid) {
  const std::vector<std::string> fields = proc_stat(pid);
  return fields.empty() ? '?' : fields[0][0];
}

// The foreground process group of the terminal that `pid` belongs to.
pid_t foreground_group(pid_t pid) {
  const std::vector<std::string> fields = proc_stat(pid);
  return fields.size() > 5 ? static_cast<pid_t>(std::stol(fields[5])) : -1;
}

// Bytes the process has read so far, from any file: once its screen is up
// the utility reads nothing but its keys and its signal pipe.
uint64_t bytes_read(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  for (std::string key; in >> key;) {
    uint64_t value = 0;
    in >> value;
    if (key == "rchar:") return value;
  }
  return 0;
}

// The one-line message a window too small shows, and where: every other row blank.
::testing::AssertionResult shows_only_centred(const pty::PtyTerminal& t, const std::string& text) {
  int found = 0;
  for (int row = 1; row <= t.rows(); ++row) {
    const std::string line = t.row_text(row);
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (found != 0)
      return ::testing::AssertionFailure() << "rows " << found << " and " << row << " are written";
    found = row;
    const size_t last = line.find_last_not_of(' ');
    if (line.substr(first, last - first + 1) != text)
      return ::testing::AssertionFailure() << "row " << row << " shows \"" << line << "\"";
    const size_t right = line.size() - 1 - last;
    if ((first > right ? first - right : right - first) > 1)
      return ::testing::AssertionFailure()
             << "row " << row << " is not centred: " << first << " blanks left, " << right << " right";
  }
  if (found == 0) return ::testing::AssertionFailure() << "the screen is blank";
  if (std::abs(2 * found - (t.rows() + 1)) > 2)
    return ::testing::AssertionFailure() << "the message stands on row " << found << " of " << t.rows();
  return ::testing::AssertionSuccess();
}

pty::WaitResult wait_for_message(pty::PtyTerminal& t, const std::string& text) {
  return t.wait_until([&](const pty::PtyTerminal& term) { return bool(shows_only_centred(term, text)); },
                      WAIT, "the screen to show only \"" + text + "\"");
}

std::string too_small_message(int columns, int rows) {
  return "Enlarge the window to 80x25 (now " + std::to_string(columns) + "x" + std::to_string(rows) +
         "). Esc quits.";
}

// ---------------------------------------------------------------------------
// Endings

// How the program is made to end, and how it must end.
struct Ending {
  const char* name;
  bool saves;     // SAVE with a sibling that succeeds, before anything else
  Keys keys;      // pressed next; the program's own ways out end here
  int signal;     // then sent from outside; 0 for none
  int code;       // the exit status; -1 when it must die of `killed_by`
  int killed_by;  // 0 when it must exit
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class Endings : public ::testing::TestWithParam<Ending> {};

TEST_P(Endings, GiveTheTerminalBackAsItWasFound) {
  const Ending& ending = GetParam();
  Session s;
  s.install_fake_sibling("echo '" + std::string(SIBLING_DONE) + "'");
  ASSERT_TRUE(s.start());
  if (ending.saves) {
    s.press(DOWN * 6);
    s.term().mark();
    s.press(ENTER);
    ASSERT_TRUE(s.back_from_sibling(SIBLING_DONE));
    ASSERT_TRUE(s.shows_model());
  }
  for (const Key& key : ending.keys) {
    if (!s.term().running()) break;
    s.press(key);
    if (Model(s.keys(), {}).ended()) break;
    ASSERT_TRUE(s.shows_model());
  }
  if (ending.signal != 0) s.term().send_signal(ending.signal);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << s.term().dump();
  EXPECT_EQ(status.code, ending.code) << status.describe();
  EXPECT_EQ(status.signal, ending.killed_by) << status.describe();
  EXPECT_TRUE(gives_terminal_back(s.term()));
  EXPECT_EQ(s.term().row_text(1).rfind(Session::MARKER, 0), 0u) << "the shell's screen is back\n"
                                                                << s.term().dump();
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, Endings,
    ::testing::Values(Ending{"ExitConfirmed", false, {UP, ENTER, ENTER}, 0, 0, 0},
                      Ending{"TildeInValueMenu", false, {ENTER, ENTER, character('~')}, 0, 0, 0},
                      // The sibling's turn hands the screen over and takes it back on the way.
                      Ending{"ExitAfterSave", true, {DOWN, ENTER, ENTER}, 0, 0, 0},
                      Ending{"SigtermAfterSave", true, {}, SIGTERM, 128 + SIGTERM, 0},
                      // Signals come in the main menu, a category menu, a value menu and the exit dialog.
                      Ending{"Sigterm", false, {}, SIGTERM, 128 + SIGTERM, 0},
                      Ending{"Sighup", false, {ENTER}, SIGHUP, 128 + SIGHUP, 0},
                      Ending{"Sigint", false, {ENTER, ENTER}, SIGINT, 128 + SIGINT, 0},
                      Ending{"Sigquit", false, {UP, ENTER}, SIGQUIT, 128 + SIGQUIT, 0},
                      // A crash dies of its own signal, the terminal given back first.
                      Ending{"Sigsegv", false, {DOWN, ENTER}, SIGSEGV, -1, SIGSEGV},
                      Ending{"Sigabrt", false, {}, SIGABRT, -1, SIGABRT},
                      Ending{"SigsegvAfterSave", true, {}, SIGSEGV, -1, SIGSEGV}),
    [](const auto& param) { return std::string(param.param.name); });

// The utility on a pty whose other side only this object holds, so that it
// can hang the terminal up: the harness keeps its side open for as long as
// it lives. A small emulator tells when the screen is up.
class HangUpRun {
 public:
  HangUpRun(const fs::path& work, bool hang_up_ignored) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname(master_) == nullptr)
      throw std::runtime_error("no pty");
    const std::string slave = ptsname(master_);
    winsize size{};
    size.ws_row = SCREEN_ROWS;
    size.ws_col = SCREEN_COLUMNS;
    ioctl(master_, TIOCSWINSZ, &size);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    vt_ = vterm_new(SCREEN_ROWS, SCREEN_COLUMNS);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);

    std::vector<std::string> env = environment(
        {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"PATH", "/usr/bin:/bin"}});
    std::vector<char*> envp = pointers(env);
    std::string program = VSWSETUP_PATH;
    char* const argv[] = {program.data(), nullptr};
    const std::string dir = work.string();
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      setsid();
      const int tty = open(slave.c_str(), O_RDWR);
      if (tty < 0) _exit(126);
      ioctl(tty, TIOCSCTTY, 0);
      dup2(tty, 0);
      dup2(tty, 1);
      dup2(tty, 2);
      close_range(3, UINT_MAX, 0);
      struct sigaction action {};
      for (int n = 1; n < NSIG; ++n) {
        action.sa_handler = n == SIGHUP && hang_up_ignored ? SIG_IGN : SIG_DFL;
        sigaction(n, &action, nullptr);
      }
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execve(argv[0], argv, envp.data());
      _exit(127);
    }
  }
  ~HangUpRun() {
    if (pid_ > 0 && !ended_) reap(pid_, milliseconds(0));
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
  }
  HangUpRun(const HangUpRun&) = delete;
  HangUpRun& operator=(const HangUpRun&) = delete;

  // Whether some screen row comes to hold `text` within `timeout`.
  bool shows(const std::string& text, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      pollfd fds{master_, POLLIN, 0};
      if (poll(&fds, 1, static_cast<int>(SLICE.count())) > 0) {
        std::array<char, 65536> buffer;
        const ssize_t n = read(master_, buffer.data(), buffer.size());
        if (n > 0) vterm_input_write(vt_, buffer.data(), static_cast<size_t>(n));
      }
      for (int row = 0; row < SCREEN_ROWS; ++row) {
        std::array<char, 4 * SCREEN_COLUMNS> line{};
        const size_t len = vterm_screen_get_text(screen_, line.data(), line.size(),
                                                 VTermRect{row, row + 1, 0, SCREEN_COLUMNS});
        if (std::string(line.data(), len).find(text) != std::string::npos) return true;
      }
    }
    return false;
  }
  void hang_up() {
    close(master_);
    master_ = -1;
  }
  pty::ExitStatus wait_exit(milliseconds timeout) {
    const pty::ExitStatus status = reap(pid_, timeout);
    ended_ = true;
    return status;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

struct HangUp {
  const char* name;
  bool hang_up_ignored;  // as under nohup: only the end of input tells
};

void PrintTo(const HangUp& hang_up, std::ostream* out) { *out << hang_up.name; }

class HangUps : public ::testing::TestWithParam<HangUp> {};

TEST_P(HangUps, EndTheProgramPromptly) {
  const pty::ScratchDir dir("vsw-hangup");
  HangUpRun run(dir.path(), GetParam().hang_up_ignored);
  ASSERT_TRUE(run.shows("MAIN MENU", WAIT)) << "the start-up screen";
  run.hang_up();
  // A program that spun on its dead terminal instead would be killed here.
  const pty::ExitStatus status = run.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << "still running " << WAIT.count() << " ms after the hang-up";
  EXPECT_EQ(status.signal, 0) << status.describe();
  if (GetParam().hang_up_ignored)
    EXPECT_EQ(status.code, 0) << "the end of input leads to the shutdown path";
  else
    EXPECT_TRUE(status.code == 0 || status.code == 128 + SIGHUP) << status.describe();
  EXPECT_FALSE(fs::exists(dir / HANDOFF_FILE));
}

INSTANTIATE_TEST_SUITE_P(MasterClosed, HangUps,
                         ::testing::Values(HangUp{"HangUpSignal", false}, HangUp{"EndOfInput", true}),
                         [](const auto& param) { return std::string(param.param.name); });

// A stop from outside, as a job-control shell sees it: the utility in a job
// of its own under a shell that then stops itself, so that the test can see
// both stopped, and that brings the job back with "fg" once continued.
TEST(Stop, GivesTheTerminalBackAndRepaintsEverythingOnContinue) {
  Session s;
  pty::Launch launch = s.launch();
  launch.argv = {"/bin/sh", "-c", "set -m; \"$0\"; kill -STOP $$; fg; exit $?", VSWSETUP_PATH};
  ASSERT_TRUE(s.start(launch));
  s.press(DOWN);
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model());
  pty::PtyTerminal& t = s.term();
  const pid_t shell = t.pid();
  const pid_t job = foreground_group(shell);
  ASSERT_GT(job, 0);
  ASSERT_NE(job, shell) << "the utility runs as a job of its own";
  // The harness ends the shell's process group; the job's is this test's to end.
  const struct JobGuard {
    pid_t group;
    ~JobGuard() { kill(-group, SIGKILL); }
  } guard{job};

  kill(-job, SIGTSTP);
  ASSERT_TRUE(t.wait_until([&](const pty::PtyTerminal&) { return process_state(job) == 'T'; }, WAIT,
                           "the utility to stop"));
  ASSERT_TRUE(t.wait_until([&](const pty::PtyTerminal&) { return process_state(shell) == 'T'; }, WAIT,
                           "the shell to stop"));
  EXPECT_TRUE(same_modes(t.initial_modes(), t.current_modes())) << "while stopped";
  EXPECT_TRUE(t.wait_until([](const pty::PtyTerminal& term) { return !term.alternate_screen(); }, WAIT,
                           "the normal screen while stopped"));
  EXPECT_TRUE(t.cursor_visible()) << "while stopped";

  // The shell continues, and "fg" continues the job in the foreground.
  t.send_signal(SIGCONT);
  ASSERT_TRUE(s.shows_model()) << "the whole screen after the continue";
  EXPECT_TRUE(t.alternate_screen());
  s.press(DOWN);
  ASSERT_TRUE(s.shows_model());
  s.press(LEFT);
  ASSERT_TRUE(s.shows_model());
  s.press(UP * 2);
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model()) << "the exit dialog";
  s.press(ENTER);
  const pty::ExitStatus status = t.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << t.dump();
  EXPECT_EQ(status.code, 0) << status.describe();
  EXPECT_TRUE(gives_terminal_back(t));
}

// Started as a session of its own, as a terminal emulator starts it, the
// utility forms an orphaned process group, for which the system discards
// stop signals: it does not stop, and must go on with its screen.
TEST(Stop, ThatTheSystemDiscardsLeavesTheMenusUsable) {
  Session s;
  ASSERT_TRUE(s.start());
  s.press(ENTER);
  ASSERT_TRUE(s.shows_model());
  // The signal has been taken once the program has read its byte from its signal pipe.
  const uint64_t before = bytes_read(s.term().pid());
  s.term().send_signal(SIGTSTP);
  ASSERT_TRUE(s.term().wait_until([&](const pty::PtyTerminal& t) { return bytes_read(t.pid()) > before; },
                                  WAIT, "the program to take the signal"));
  EXPECT_NE(process_state(s.term().pid()), 'T');
  ASSERT_TRUE(s.shows_model()) << "the menus after the stop that did not happen";
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model()) << "the keys reach the menus";
}

// ---------------------------------------------------------------------------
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
  const uint64_t before = bytes_read(t.pid());
  const size_t sent = s.press_unseen(DOWN).size() + s.press_unseen(ENTER).size();
  ASSERT_TRUE(t.wait_until([&](const pty::PtyTerminal&) { return bytes_read(t.pid()) >= before + sent; },
                           WAIT, "the program to read the keys"));
  EXPECT_TRUE(wait_for_message(t, too_small_message(79, 24))) << "after the keys";

  t.resize(80, 25);
  ASSERT_TRUE(s.shows_model()) << "the screen as before the resize";
  // Enter opens the first font page, not the menu the keys at the message would have opened.
  s.press(ENTER);
  EXPECT_TRUE(s.shows_model());
  EXPECT_TRUE(t.running());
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

// ---------------------------------------------------------------------------
// Poor terminals

struct PoorTerminal {
  const char* name;
  const char* term;
  const char* locale;
  bool no_colour;  // NO_COLOR set
  enum Colours { none, eight, sixteen } colours;
};

void PrintTo(const PoorTerminal& terminal, std::ostream* out) { *out << terminal.name; }

// How a cell shows, all of it but its glyph.
struct Look {
  int fg, bg;
  bool bold, reverse;
  friend bool operator==(const Look&, const Look&) = default;
};

Look look_of(const pty::ScreenCell& cell) { return {cell.fg, cell.bg, cell.bold, cell.reverse}; }

// The main menu's labels stand in column 7, on screen rows 7, 9, ... 21.
constexpr int MAIN_ITEMS = 8;
int main_label_row(int item) { return 7 + 2 * item; }

constexpr const char* MAIN_LABELS[MAIN_ITEMS] = {"COMMAND", "FONT", "CHARACTER", "PRINT",
                                                 "PAPER",   "FORM", "SAVE",      "EXIT"};

// The one main-menu label that looks unlike all the others, which look
// alike; -1 when there is not exactly one, or while the menu is not drawn whole.
int highlighted_item(const pty::PtyTerminal& t) {
  for (int item = 0; item < MAIN_ITEMS; ++item) {
    const std::string label = MAIN_LABELS[item];
    for (size_t i = 0; i < label.size(); ++i)
      if (t.cell(7 + static_cast<int>(i), main_label_row(item)).ch != static_cast<char32_t>(label[i]))
        return -1;
  }
  std::vector<Look> looks;
  for (int item = 0; item < MAIN_ITEMS; ++item) looks.push_back(look_of(t.cell(7, main_label_row(item))));
  for (int item = 0; item < MAIN_ITEMS; ++item) {
    const Look& other = looks[item == 0 ? 1 : 0];
    bool alone = looks[static_cast<size_t>(item)] != other;
    for (int i = 0; i < MAIN_ITEMS && alone; ++i)
      if (i != item && looks[static_cast<size_t>(i)] != other) alone = false;
    if (alone) return item;
  }
  return -1;
}

// Glyphs a terminal may show for the screen: ASCII, box lines, arrows.
bool plain_glyph(char32_t ch) {
  return (ch >= 0x20 && ch < 0x7F) || (ch >= 0x2500 && ch <= 0x257F) || (ch >= 0x2190 && ch <= 0x2193);
}

// Every cell in the console's colours, whatever glyph stands for its own.
::testing::AssertionResult colours_as(const pty::PtyTerminal& t, const Console& model) {
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
      const Cell& want = model.cell(column, row);
      const pty::ScreenCell got = t.cell(column, row);
      const int fg = want.attr & 0x0F;
      const int bg = (want.attr >> 4) & 0x07;
      if (got.bg != bg || (got.ch != U' ' && got.fg != fg))
        return ::testing::AssertionFailure()
               << "column " << column << ", row " << row << " shows fg " << got.fg << " bg " << got.bg
               << ", the console has fg " << fg << " bg " << bg;
    }
  return ::testing::AssertionSuccess();
}

class PoorTerminals : public ::testing::TestWithParam<PoorTerminal> {};

TEST_P(PoorTerminals, ShowAUsableScreenWithAMovingHighlight) {
  const PoorTerminal& p = GetParam();
  Session s;
  pty::Launch launch = s.launch();
  launch.term = p.term;
  launch.locale = p.locale;
  if (p.no_colour) launch.env.emplace_back("NO_COLOR", "1");
  s.term().start(launch);
  pty::PtyTerminal& t = s.term();
  ASSERT_TRUE(s.shows_text("MAIN MENU"));

  for (int step = 0; step < 4; ++step) {
    if (step > 0) s.press(DOWN);
    ASSERT_TRUE(t.wait_until([&](const pty::PtyTerminal& term) { return highlighted_item(term) == step; },
                             WAIT, "the highlight on main menu item " + std::to_string(step)));
    const Look bar = look_of(t.cell(7, main_label_row(step)));
    const Look label = look_of(t.cell(7, main_label_row(step + 1)));
    switch (p.colours) {
      case PoorTerminal::none:
        EXPECT_TRUE(bar.reverse != label.reverse || bar.bold != label.bold);
        break;
      case PoorTerminal::eight:
        EXPECT_NE(bar.bg, label.bg);
        EXPECT_TRUE(bar.bold) << "bright white as bold";
        EXPECT_EQ(bar.fg, 15);
        break;
      case PoorTerminal::sixteen: {
        const Model model(s.keys(), {});
        EXPECT_TRUE(t.wait_until(
            [&](const pty::PtyTerminal& term) { return bool(colours_as(term, model.console())); }, WAIT,
            "the console's colours"))
            << colours_as(t, model.console()).message();
        break;
      }
    }
  }
  std::string title;
  for (int column = 7; column < 16; ++column) title += static_cast<char>(t.cell(column, 5).ch);
  EXPECT_EQ(title, "MAIN MENU");
  // Frame and box corners and edges, from the line-drawing set where there is no UTF-8.
  EXPECT_EQ(t.cell(2, 1).ch, U'┌');
  EXPECT_EQ(t.cell(79, 25).ch, U'┘');
  EXPECT_EQ(t.cell(3, 1).ch, U'─');
  EXPECT_EQ(t.cell(2, 2).ch, U'│');
  EXPECT_EQ(t.cell(6, 4).ch, U'┌');
  EXPECT_EQ(t.cell(19, 4).ch, U'┐');
  EXPECT_EQ(t.cell(6, 22).ch, U'└');
  EXPECT_EQ(t.cell(19, 22).ch, U'┘');
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int column = 1; column <= SCREEN_COLUMNS; ++column)
      EXPECT_TRUE(plain_glyph(t.cell(column, row).ch))
          << "column " << column << ", row " << row << " shows U+" << std::hex
          << static_cast<uint32_t>(t.cell(column, row).ch) << std::dec << "\n"
          << t.dump();

  s.press(Keys{UP, UP, UP, UP, ENTER});  // EXIT
  ASSERT_TRUE(s.shows_text("Do You Really Want To Leave The VSW Set-Up Utility?"));
  s.press(ENTER);
  const pty::ExitStatus status = t.wait_exit(WAIT);
  ASSERT_TRUE(status.ended) << t.dump();
  EXPECT_EQ(status.code, 0) << status.describe();
  EXPECT_TRUE(gives_terminal_back(t));
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PoorTerminals,
    ::testing::Values(PoorTerminal{"LinuxConsole", "linux", "C.UTF-8", false, PoorTerminal::eight},
                      PoorTerminal{"Xterm", "xterm", "C.UTF-8", false, PoorTerminal::eight},
                      PoorTerminal{"Vt100", "vt100", "C.UTF-8", false, PoorTerminal::none},
                      PoorTerminal{"NoColor", "xterm-256color", "C.UTF-8", true, PoorTerminal::none},
                      PoorTerminal{"LocaleC", "xterm-256color", "C", false, PoorTerminal::sixteen},
                      PoorTerminal{"LocaleCVt100", "vt100", "C", false, PoorTerminal::none}),
    [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// No terminal

enum class Stream { dev_null, pipe, pty };

struct NoTerminal {
  const char* name;
  Stream in, out;
  const char* term;  // empty: TERM unset
  const char* says;  // part of the one line on standard error
};

void PrintTo(const NoTerminal& setting, std::ostream* out) { *out << setting.name; }

// Everything a file descriptor still holds, without waiting for more than `timeout`.
std::string drain(int fd, milliseconds timeout) {
  std::string out;
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    pollfd fds{fd, POLLIN, 0};
    if (poll(&fds, 1, static_cast<int>(SLICE.count())) <= 0) continue;
    std::array<char, 4096> buffer;
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer.data(), static_cast<size_t>(n));
  }
  return out;
}

class NoTerminals : public ::testing::TestWithParam<NoTerminal> {};

TEST_P(NoTerminals, AreRefusedWithOneLineAndStatus1) {
  const NoTerminal& setting = GetParam();
  const pty::ScratchDir dir("vsw-noterm");
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // Kept open here so that what reaches the pty stays readable after the program.
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  int out_pipe[2], err_pipe[2];
  ASSERT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(err_pipe, O_CLOEXEC), 0);
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int in_fd = setting.in == Stream::pty ? slave : null;
  const int out_fd = setting.out == Stream::pty ? slave : out_pipe[1];

  std::vector<std::string> env = environment(
      {{"TERM", setting.term}, {"LANG", "C.UTF-8"}, {"LC_ALL", "C.UTF-8"}, {"PATH", "/usr/bin:/bin"}});
  std::vector<char*> envp = pointers(env);
  std::string program = VSWSETUP_PATH;
  char* const argv[] = {program.data(), nullptr};
  const std::string work = dir.path().string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_pipe[1], 2);
    if (chdir(work.c_str()) != 0) _exit(126);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(null);
  const std::string err = drain(err_pipe[0], WAIT);
  const std::string out = drain(out_pipe[0], WAIT);
  const pty::ExitStatus status = reap(pid, WAIT);
  const std::string on_pty = drain(master, SLICE);
  close(out_pipe[0]);
  close(err_pipe[0]);
  close(slave);
  close(master);

  ASSERT_TRUE(status.ended);
  EXPECT_EQ(status.signal, 0) << status.describe();
  EXPECT_EQ(status.code, 1) << status.describe();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(err.empty() || err.back() != '\n') << err;
  EXPECT_EQ(err.rfind("vswsetup: ", 0), 0u) << err;
  EXPECT_NE(err.find(setting.says), std::string::npos) << err;
  EXPECT_EQ(out, "") << "standard output";
  EXPECT_EQ(on_pty, "") << "the terminal";
  EXPECT_FALSE(fs::exists(dir / HANDOFF_FILE));
}

INSTANTIATE_TEST_SUITE_P(
    Refused, NoTerminals,
    ::testing::Values(NoTerminal{"StdinFromDevNullOutputOnPty", Stream::dev_null, Stream::pty,
                                 "xterm-256color", "terminal"},
                      NoTerminal{"StdinFromDevNullOutputToPipe", Stream::dev_null, Stream::pipe,
                                 "xterm-256color", "terminal"},
                      NoTerminal{"OutputToPipe", Stream::pty, Stream::pipe, "xterm-256color", "terminal"},
                      NoTerminal{"UnknownTerminalType", Stream::pty, Stream::pty, "nonexistent-terminal",
                                 "nonexistent-terminal"},
                      NoTerminal{"NoTerminalType", Stream::pty, Stream::pty, "", "TERM"}),
    [](const auto& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------
// The sibling's turn

// A sibling killed by SIGKILL: its status line, then one key of any kind
// brings the whole menu back, and only that key is taken.
struct KeyAtStatusLine {
  const char* name;
  Key key;
};

void PrintTo(const KeyAtStatusLine& key, std::ostream* out) { *out << key.name; }

class KilledSibling : public ::testing::TestWithParam<KeyAtStatusLine> {};

TEST_P(KilledSibling, IsReportedAndOneKeyBringsTheWholeMenuBack) {
  Session s;
  s.install_fake_sibling("kill -9 $$");
  ASSERT_TRUE(s.start());
  s.press(DOWN * 6 + ENTER);
  ASSERT_TRUE(
      s.shows_text(std::string(SIBLING_COMMAND) + " ended with status 137. Press any key to return."));
  s.press_unseen(GetParam().key);
  ASSERT_TRUE(s.shows_model()) << "the whole screen, SAVE highlighted";
  s.press(DOWN);
  EXPECT_TRUE(s.shows_model()) << "EXIT highlighted: nothing of the key at the status line was left over";
  s.press(ENTER);
  EXPECT_TRUE(s.shows_model()) << "the exit dialog";
}

INSTANTIATE_TEST_SUITE_P(AnyKey, KilledSibling,
                         ::testing::Values(KeyAtStatusLine{"Enter", ENTER}, KeyAtStatusLine{"Down", DOWN},
                                           KeyAtStatusLine{"Left", LEFT}, KeyAtStatusLine{"Escape", ESCAPE},
                                           KeyAtStatusLine{"Letter", character('x')}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Sibling, ThatScribblesOnTheTerminalLeavesTheScreenWhole) {
  Session s;
  s.install_fake_sibling(
      "i=0; while [ $i -lt 500 ]; do echo \"sibling line $i\"; i=$((i+1)); done\n"
      "printf '\\033[31;44m\\033[5;5Hred on blue\\033[1;7m\\033[20;70Hbold reverse\\033[?25l'\n"
      "exit 0");
  ASSERT_TRUE(s.start());
  s.press(DOWN * 6);
  ASSERT_TRUE(s.shows_model());
  s.term().mark();
  s.press(ENTER);
  ASSERT_TRUE(s.term().wait_until(
      [](const pty::PtyTerminal& t) {
        return t.output_since_mark().find("bold reverse") != std::string::npos;
      },
      WAIT, "the sibling's output"));
  ASSERT_TRUE(s.shows_model()) << "the whole screen after the sibling";
  s.press(UP);
  EXPECT_TRUE(s.shows_model());
  s.press(Keys{DOWN, DOWN, ENTER});
  EXPECT_TRUE(s.shows_model()) << "the exit dialog";
  s.press(ENTER);
  const pty::ExitStatus status = s.term().wait_exit(WAIT);
  EXPECT_EQ(status.code, 0) << status.describe();
  EXPECT_TRUE(gives_terminal_back(s.term()));
}

TEST(Sibling, KeysTypedWhileItRunsDoNotReachTheMenus) {
  Session s;
  const fs::path ready = s.work().parent_path() / "sibling-ready";
  const fs::path typed = s.work().parent_path() / "keys-typed";
  // It waits for the keys, within bounds, so that they come while it runs.
  s.install_fake_sibling("touch '" + ready.string() + "'\ni=0\nwhile [ ! -e '" + typed.string() +
                         "' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\nexit 0");
  ASSERT_TRUE(s.start());
  s.press(DOWN * 6 + ENTER);
  ASSERT_TRUE(s.term().wait_until([&](const pty::PtyTerminal&) { return fs::exists(ready); }, WAIT,
                                  "the sibling to start"));
  s.press_unseen(DOWN);
  s.press_unseen(DOWN);
  // The terminal echoes them while the sibling has it: they have arrived.
  ASSERT_TRUE(s.term().wait_until(
      [](const pty::PtyTerminal& t) {
        const int row = row_containing(t, "^[");
        return row != 0 && t.row_text(row).find("^[", t.row_text(row).find("^[") + 2) != std::string::npos;
      },
      WAIT, "the echo of both keys"));
  std::ofstream(typed).put('\n');
  ASSERT_TRUE(s.term().wait_until([&](const pty::PtyTerminal& t) { return t.alternate_screen(); }, WAIT,
                                  "the utility to take the screen back"));
  ASSERT_TRUE(s.shows_model()) << "SAVE still highlighted";
  s.press(UP);
  EXPECT_TRUE(s.shows_model()) << "FORM highlighted: the two Downs were dropped";
}

}  // namespace
}  // namespace vsw::e2e

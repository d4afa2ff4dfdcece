#include "e2e/e2e_support.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "driver/setup.h"
#include "screen/cp437.h"
#include "settings/settings_record.h"

namespace vsw::e2e {
namespace {

// How much of a mismatch a failure shows; the rest is in the two screens.
constexpr size_t SHOWN_DIFFERENCES = 20;

class NullShell : public Shell {
 public:
  void run(const char*) override {}
};

// Runs the model in its own folder and comes back, whatever happens.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path old_;
};

std::string glyph(char32_t ch) {
  std::string out = "'";
  append_utf8(out, ch);
  return out + "'";
}

std::string describe(char32_t ch, int fg, int bg) {
  return glyph(ch) + " fg " + std::to_string(fg) + " bg " + std::to_string(bg);
}

}  // namespace

Keys operator*(const Key& key, int times) { return Keys(static_cast<size_t>(times), key); }

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Keys operator+(Keys a, const Key& b) {
  a.push_back(b);
  return a;
}

std::string names(const Keys& keys) {
  if (keys.empty()) return "no key";
  std::string out;
  for (const Key& key : keys) {
    if (!out.empty()) out += ", ";
    if (key.name != nullptr) {
      out += key.name;
    } else {
      out += "'";
      append_utf8(out, key.ch);
      out += "'";
    }
  }
  return out;
}

Model::Model(const Keys& keys, const Fixture& fixture) {
  for (const Key& key : keys)
    for (size_t i = 0; i < key.length; ++i) script_.add({key.bytes[i]});
  const pty::ScratchDir dir("vsw-model");
  const std::filesystem::path work = dir / "work";
  std::filesystem::create_directory(work);
  if (fixture) fixture(work);
  const InDirectory in(work);
  NullShell shell;
  SettingsRecord record{};
  try {
    run_setup(con_, shell, record);
    ended_ = true;
  } catch (const ScriptEnded&) {
  }
}

std::vector<std::string> differences(const pty::PtyTerminal& term, const Console& model, Area area) {
  std::vector<std::string> out;
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int column = area.left; column <= area.right; ++column) {
      const Cell& want = model.cell(column, row);
      const char32_t ch = cp437_to_unicode(want.ch);
      const int fg = want.attr & 0x0F;
      const int bg = (want.attr >> 4) & 0x07;
      const pty::ScreenCell got = term.cell(column, row);
      // A blank shows no foreground: only its background counts.
      if (got.ch == ch && (got.fg == fg || ch == U' ') && got.bg == bg) continue;
      out.push_back("column " + std::to_string(column) + ", row " + std::to_string(row) + ": shows " +
                    describe(got.ch, got.fg, got.bg) + ", the console has " + describe(ch, fg, bg));
    }
  }
  return out;
}

pty::Launch unprivileged(pty::Launch launch) {
  // The pty and the working folder are already the child's when setpriv
  // drops the rights, so only the files it opens afterwards see the user.
  if (geteuid() == 0)
    launch.argv.insert(launch.argv.begin(),
                       {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  return launch;
}

int row_containing(const pty::PtyTerminal& term, const std::string& text) {
  for (int row = 1; row <= term.rows(); ++row)
    if (term.row_text(row).find(text) != std::string::npos) return row;
  return 0;
}

Session::Session() : work_(sandbox_ / "work"), bin_(sandbox_ / "bin") {
  std::filesystem::create_directory(work_);
  std::filesystem::create_directory(bin_);
  term_.feed(std::string(MARKER) + "\r\n");
}

Session::~Session() = default;

int Session::sibling_run_count() const {
  std::ifstream in(sibling_runs());
  int runs = 0;
  for (std::string line; std::getline(in, line);) ++runs;
  return runs;
}

void Session::install_fake_sibling(const std::string& rest) {
  const std::filesystem::path file = bin_ / SIBLING_COMMAND;
  std::ofstream(file) << "#!/bin/sh\n"
                      << "echo ran >> '" << sibling_runs().string() << "'\n"
                      << "cat " << HANDOFF_FILE << " > '" << sibling_saw().string() << "' 2>/dev/null\n"
                      << "stty -a > '" << sibling_modes().string() << "' 2>&1\n"
                      << rest << "\n";
  std::filesystem::permissions(file, std::filesystem::perms(0755));
}

void Session::prepare(Fixture fixture) {
  fixture(work_);
  fixture_ = std::move(fixture);
}

pty::Launch Session::launch(const std::string& path) const {
  pty::Launch launch;
  launch.argv = {VSWSETUP_PATH};
  launch.working_dir = work_.string();
  launch.path = path.empty() ? bin_.string() + ":/usr/bin:/bin" : path;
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

std::string Session::press_unseen(const Key& key) {
  return key.key != VTERM_KEY_NONE ? term_.press(key.key, key.mod) : term_.type(key.ch, key.mod);
}

::testing::AssertionResult Session::shows_model(Area area) {
  const Model model(keys_, fixture_);
  const bool whole =
      area.left == 1 && area.top == 1 && area.right == SCREEN_COLUMNS && area.bottom == SCREEN_ROWS;
  const bool hidden = model.console().cursor_shape() == CURSOR_HIDDEN;
  const auto matches = [&](const pty::PtyTerminal& t) {
    return differences(t, model.console(), area).empty() && (!whole || t.cursor_visible() != hidden);
  };
  const std::string what =
      (whole ? std::string("the screen")
             : "columns " + std::to_string(area.left) + " to " + std::to_string(area.right) + " of rows " +
                   std::to_string(area.top) + " to " + std::to_string(area.bottom)) +
      " to equal the in-memory console after " + names(keys_);
  const pty::WaitResult result = term_.wait_until(matches, WAIT, what);
  if (result) return ::testing::AssertionSuccess();

  const std::vector<std::string> diffs = differences(term_, model.console(), area);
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
        return t.alternate_screen() && t.output_since_mark().find(last_words) != std::string::npos;
      },
      WAIT, "\"" + last_words + "\" from the sibling, then the alternate screen");
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.report;
}

::testing::AssertionResult same_modes(const termios& before, const termios& after) {
  std::ostringstream out;
  const auto flags = [&](const char* name, tcflag_t was, tcflag_t is) {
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
  if (out.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the terminal modes differ: " << out.str();
}

::testing::AssertionResult gives_terminal_back(pty::PtyTerminal& term) {
  ::testing::AssertionResult modes = same_modes(term.initial_modes(), term.current_modes());
  if (!modes) return modes;
  // The last bytes may still be on their way.
  const pty::WaitResult shown =
      term.wait_until([](const pty::PtyTerminal& t) { return !t.alternate_screen() && t.cursor_visible(); },
                      WAIT, "the normal screen with the cursor visible");
  if (!shown) return ::testing::AssertionFailure() << shown.report;
  return ::testing::AssertionSuccess();
}

std::string file_content(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string hex_of(const std::string& bytes) {
  static const char* const DIGITS = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += DIGITS[b >> 4];
    out += DIGITS[b & 15];
  }
  return out;
}

}  // namespace vsw::e2e

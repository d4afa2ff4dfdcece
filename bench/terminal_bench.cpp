// The utility as a terminal user meets it, measured: start-up, the repaint of
// every kind of key, the exit confirmation and peak memory, on an 80x25 pty
// read back through a terminal emulator, beside dialog and whiptail running
// a menu of the same size, and beside the floors: a minimal C program doing
// the least a full-screen program must (floor_program.c) and a byte-minimal
// encoding of each screen change (tight_encoding.h). It prints a table and
// judges no figure; its exit status is 1 when a measurement could not be
// taken, so that a broken benchmark does not pass for a clean run.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "harness/pty_terminal.h"
#include "harness/testkit_terminal.h"
#include "pty_measure.h"
#include "screen/console.h"
#include "slow_link.h"
#include "testkit/compare.h"
#include "testkit/keys.h"
#include "testkit/model.h"
#include "testkit/temp_dir.h"
#include "tight_encoding.h"

#ifndef VSWSETUP_PATH
#define VSWSETUP_PATH "vswsetup"
#endif
#ifndef FLOOR_PROGRAM_PATH
#define FLOOR_PROGRAM_PATH "floor_program"
#endif

namespace vsw::bench {
namespace {

using namespace std::chrono_literals;
using pty::Clock;
using pty::milliseconds;
using pty::PtyTerminal;
using testkit::DOWN;
using testkit::ENTER;
using testkit::LEFT;
using testkit::RIGHT;
using testkit::UP;

// Generous: a wait that times out is a fault, not a slow figure.
constexpr milliseconds WAIT = 5s;

// A serial console at 9600 baud carries 960 bytes a second.
constexpr int SLOW_LINK_BYTES_PER_SECOND = 960;
constexpr int TYPED_AHEAD = 20;

// The peers show a menu of as many items as the main menu has.
const std::vector<std::string> PEER_ITEMS = {"COMMAND", "FONT", "CHARACTER", "PRINT",
                                             "PAPER",   "FORM", "SAVE",      "EXIT"};

struct Options {
  int starts = 20;
  int moves = 10;       // measured highlight moves in each menu, per start
  int opens = 5;        // value menu openings and closings, per start
  int escapes = 5;      // exit confirmations left with Escape, per start
  int presses = 10000;  // for the CPU time of a key
  milliseconds quiet = 50ms;
  std::string program = VSWSETUP_PATH;
  std::string floor_program = FLOOR_PROGRAM_PATH;
  bool peers = true;
  bool dump = false;
};

enum Measure { START_UP, MAIN_MOVE, CATEGORY_MOVE, VALUE_MOVE, OPEN, CLOSE, ESCAPE, MEASURES };

constexpr std::array<const char*, MEASURES> MEASURE_NAMES = {
    "start-up (first frame)",      "main menu Down",          "category Down (PAPER)",
    "value Down (LINE SPACING)",   "value menu open (Right)", "value menu close (Left)",
    "Escape in exit confirmation",
};

class Series {
 public:
  void add(double v) { values_.push_back(v); }
  size_t size() const { return values_.size(); }
  bool empty() const { return values_.empty(); }
  double quantile(double q) const {
    std::vector<double> v = values_;
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const size_t low = static_cast<size_t>(pos);
    const size_t high = std::min(low + 1, v.size() - 1);
    return v[low] + (v[high] - v[low]) * (pos - static_cast<double>(low));
  }
  double median() const { return quantile(0.5); }
  double min() const { return *std::min_element(values_.begin(), values_.end()); }
  double max() const { return *std::max_element(values_.begin(), values_.end()); }

 private:
  std::vector<double> values_;
};

struct Sample {
  double ms = 0;
  uint64_t bytes = 0;
  std::string output;
};

// Everything measured of one program.
struct Figures {
  std::string name;
  std::string version;
  std::array<Series, MEASURES> ms;
  std::array<Series, MEASURES> bytes;
  std::array<std::string, MEASURES> last_output;
  Series peak_kib;
  Series cpu_us_per_key;
  Series slow_link_ms;  // typed-ahead keys over a slow line, to the final screen
  Series slow_link_bytes;
  // Ours only: the tight encoding of the same update, and whether the
  // emulator failed to show it right.
  std::array<Series, MEASURES> floor;
  std::array<Series, MEASURES> floor_rep;
  std::array<bool, MEASURES> floor_wrong{};
  int failures = 0;
  std::string first_failure;

  void add(Measure m, const Sample& s) {
    ms[m].add(s.ms);
    bytes[m].add(static_cast<double>(s.bytes));
    last_output[m] = s.output;
  }
  void fail(const std::string& why) {
    if (failures++ == 0) first_failure = why;
  }
};

// Waits until `done` holds and the output has been quiet for `quiet`; a
// failure is counted in the figures.
bool settle_on(PtyTerminal& term, milliseconds quiet, Figures& figures,
               const std::function<bool(const PtyTerminal&)>& done, const char* what) {
  pty::WaitResult r = term.wait_until(done, WAIT, what);
  if (r) r = term.wait_quiet(quiet, WAIT);
  if (!r) figures.fail(r.report);
  return r.ok;
}

// Whether the terminal shows the console's cells, as the tests judge it.
bool shows(const PtyTerminal& term, const Console& con) {
  return testkit::shows(testkit::view_of(term), con);
}

// Whether the emulator, fed `bytes` on a fresh screen, shows the console.
bool emulator_shows(const std::string& bytes, const Console& con) {
  PtyTerminal term;
  term.feed(bytes);
  return shows(term, con);
}

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string search_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string first_line_of(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[256];
    if (std::fgets(line, sizeof line, p) != nullptr) out = line;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string directory_of(const std::string& file) {
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? "." : file.substr(0, slash);
}

// --- One run of the utility. -----------------------------------------------

class OurRun {
 public:
  OurRun(const Options& options, const testkit::TempDir& dir, Figures& figures)
      : options_(options), dir_(dir), figures_(figures) {}

  // Start-up, the three menus, the value menu's door, the exit confirmation
  // and the way out; false at the first wait that failed.
  bool run() {
    if (!start()) return false;
    for (int i = 0; i < options_.moves; ++i)
      if (!key(DOWN, MAIN_MOVE)) return false;
    if (!walk_to(options_.moves % 8, 4, 8) || !key(RIGHT)) return false;  // PAPER
    for (int i = 0; i < options_.moves; ++i)
      if (!key(DOWN, CATEGORY_MOVE)) return false;
    if (!walk_to(options_.moves % 8, 7, 8)) return false;  // LINE SPACING
    if (!key(RIGHT, OPEN)) return false;
    for (int i = 0; i < options_.moves; ++i)
      if (!key(DOWN, VALUE_MOVE)) return false;
    if (!key(LEFT, CLOSE)) return false;
    for (int i = 1; i < options_.opens; ++i)
      if (!key(RIGHT, OPEN) || !key(LEFT, CLOSE)) return false;
    if (!key(LEFT) || !walk_to(4, 7, 8)) return false;  // EXIT
    for (int i = 0; i < options_.escapes; ++i)
      if (!key(ENTER) || !key(testkit::ESCAPE, ESCAPE)) return false;
    if (!key(ENTER)) return false;
    return leave();
  }

  const std::string& first_frame() const { return first_frame_; }

 private:
  bool start() {
    pty::Launch launch;
    launch.argv = {options_.program};
    launch.working_dir = dir_.path().string();
    const char* path = std::getenv("PATH");
    launch.path = directory_of(options_.program) + ":" + (path != nullptr ? path : "/usr/bin:/bin");
    launch.env = {{"HOME", dir_.path().string()}};
    shown_ = std::make_unique<testkit::Model>(keys_);
    const Console& model = shown_->console();
    const auto t0 = Clock::now();
    term_.start(launch);
    if (!settle([&](const PtyTerminal& t) { return shows(t, model); }, "the start-up screen")) return false;
    figures_.add(START_UP,
                 {ms_between(t0, term_.last_output()), term_.bytes_received(), term_.output_since_mark()});
    first_frame_ = term_.output_since_mark();
    return true;
  }

  // Presses a key, waits for the model's screen and then for quiet; the
  // figure, when there is one, runs from the key to the repaint's last byte.
  bool key(const testkit::Key& k, std::optional<Measure> measure = std::nullopt) {
    keys_.push_back(k);
    auto model = std::make_unique<testkit::Model>(keys_);
    const Console& after = model->console();
    term_.mark();
    const auto t0 = Clock::now();
    testkit::press(term_, k);
    if (!settle([&](const PtyTerminal& t) { return shows(t, after); }, "the model's screen")) return false;
    if (measure) {
      const double ms = term_.bytes_since_mark() == 0 ? 0.0 : ms_between(t0, term_.last_output());
      figures_.add(*measure, {ms, term_.bytes_since_mark(), term_.output_since_mark()});
      const Console& before = shown_->console();
      const std::string floor = tight_update(before, after, false);
      const std::string floor_rep = tight_update(before, after, true);
      figures_.floor[*measure].add(static_cast<double>(floor.size()));
      figures_.floor_rep[*measure].add(static_cast<double>(floor_rep.size()));
      // The first of each kind goes through the emulator: the floor must be a real encoding.
      if (figures_.floor[*measure].size() == 1) {
        const std::string shown_before = tight_encoding(before, false);
        if (!emulator_shows(shown_before + floor, after) || !emulator_shows(shown_before + floor_rep, after))
          figures_.floor_wrong[*measure] = true;
      }
    }
    shown_ = std::move(model);
    return true;
  }

  // Down from item `from` until item `to` of a menu of `items` items.
  bool walk_to(int from, int to, int items) {
    for (int i = (to - from + items) % items; i > 0; --i)
      if (!key(DOWN)) return false;
    return true;
  }

  bool settle(const std::function<bool(const PtyTerminal&)>& done, const char* what) {
    return settle_on(term_, options_.quiet, figures_, done, what);
  }

  // Enter in the exit confirmation, with memory read until the end.
  bool leave() {
    term_.mark();
    testkit::press(term_, ENTER);
    bool ended = false;
    const long peak = peak_until_exit(term_, WAIT, ended);
    if (peak > 0) figures_.peak_kib.add(static_cast<double>(peak));
    if (!ended || term_.exit_status().code != 0) {
      figures_.fail("the way out: the program " + term_.exit_status().describe());
      return false;
    }
    return true;
  }

  const Options& options_;
  const testkit::TempDir& dir_;
  Figures& figures_;
  PtyTerminal term_;
  testkit::Keys keys_;
  std::unique_ptr<testkit::Model> shown_;  // what the screen shows now
  std::string first_frame_;
};

// --- One run of a peer: `<peer> --menu` with eight items. -----------------

class PeerRun {
 public:
  PeerRun(const Options& options, const std::string& program, const testkit::TempDir& dir, Figures& figures)
      : options_(options), program_(program), dir_(dir), figures_(figures) {}

  bool run() {
    if (!start()) return false;
    // Up and down the list: the peers do not wrap, so every press moves.
    int item = 0;
    int step = 1;
    for (int i = 0; i < options_.moves; ++i) {
      if (item + step < 0 || item + step >= static_cast<int>(PEER_ITEMS.size())) step = -step;
      if (!move(step > 0 ? DOWN : UP)) return false;
      item += step;
    }
    return escape();
  }

 private:
  bool start() {
    pty::Launch launch;
    launch.argv = {program_, "--menu", "Title", "20", "60", "8"};
    for (const std::string& item : PEER_ITEMS) {
      launch.argv.push_back(item);
      launch.argv.push_back("");
    }
    launch.working_dir = dir_.path().string();
    launch.env = {{"HOME", dir_.path().string()}};
    const auto t0 = Clock::now();
    term_.start(launch);
    const auto all_items = [](const PtyTerminal& t) {
      const std::string text = t.screen_text();
      if (text.find("Title") == std::string::npos) return false;
      return std::all_of(PEER_ITEMS.begin(), PEER_ITEMS.end(),
                         [&](const std::string& item) { return text.find(item) != std::string::npos; });
    };
    if (!settle(all_items, "the menu")) return false;
    figures_.add(START_UP,
                 {ms_between(t0, term_.last_output()), term_.bytes_received(), term_.output_since_mark()});
    return true;
  }

  bool move(const testkit::Key& key) {
    term_.mark();
    const auto t0 = Clock::now();
    testkit::press(term_, key);
    if (!settle([](const PtyTerminal& t) { return t.bytes_since_mark() > 0; }, "a repaint")) return false;
    figures_.add(MAIN_MOVE,
                 {ms_between(t0, term_.last_output()), term_.bytes_since_mark(), term_.output_since_mark()});
    return true;
  }

  // Escape cancels the menu: the figure runs to the last byte before the exit.
  bool escape() {
    const long before = peak_resident_kib(term_.pid());
    term_.mark();
    const auto t0 = Clock::now();
    testkit::press(term_, testkit::ESCAPE);
    bool ended = false;
    const long peak = std::max(before, peak_until_exit(term_, WAIT, ended));
    if (peak > 0) figures_.peak_kib.add(static_cast<double>(peak));
    if (!ended) {
      figures_.fail("Escape did not end " + program_);
      return false;
    }
    figures_.add(ESCAPE,
                 {ms_between(t0, term_.last_output()), term_.bytes_since_mark(), term_.output_since_mark()});
    return true;
  }

  bool settle(const std::function<bool(const PtyTerminal&)>& done, const char* what) {
    return settle_on(term_, options_.quiet, figures_, done, what);
  }

  const Options& options_;
  const std::string& program_;
  const testkit::TempDir& dir_;
  Figures& figures_;
  PtyTerminal term_;
};

// --- The floor program and the figures beyond single keys. ------------------

std::string write_file(const testkit::TempDir& dir, const std::string& name, const std::string& bytes) {
  std::string path = (dir.path() / name).string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !written) throw std::runtime_error("cannot write " + path);
  return path;
}

// The floor program's files: the first frame and a repaint, byte-minimal.
struct FloorFiles {
  std::string first_frame;
  std::string repaint;
  size_t first_size = 0;
  size_t repaint_size = 0;
};

FloorFiles floor_files(const testkit::TempDir& dir, const std::string& tag, const std::string& first,
                       const std::string& repaint) {
  return {write_file(dir, tag + "-first", first), write_file(dir, tag + "-repaint", repaint), first.size(),
          repaint.size()};
}

// One start of the floor program: its first frame, then its memory as it ends.
bool floor_start(const Options& options, const testkit::TempDir& dir, const FloorFiles& files,
                 Figures& figures) {
  PtyTerminal term;
  pty::Launch launch;
  launch.argv = {options.floor_program, files.first_frame, files.repaint};
  launch.working_dir = dir.path().string();
  const auto t0 = Clock::now();
  term.start(launch);
  const size_t want = files.first_size;
  if (!settle_on(
          term, options.quiet, figures, [want](const PtyTerminal& t) { return t.bytes_received() >= want; },
          "the floor program's first frame"))
    return false;
  figures.add(START_UP,
              {ms_between(t0, term.last_output()), term.bytes_received(), term.output_since_mark()});
  term.type(U'q');
  bool ended = false;
  const long peak = peak_until_exit(term, WAIT, ended);
  if (peak > 0) figures.peak_kib.add(static_cast<double>(peak));
  if (!ended) figures.fail("the floor program did not end on q");
  return ended;
}

// The CPU time of `presses` keys, each waited for until `repainted` holds:
// Down and Up in turn, so that every key repaints.
bool cpu_per_key(const Options& options, const pty::Launch& launch, Figures& figures,
                 const std::function<bool(const PtyTerminal&)>& started,
                 const std::function<bool(const PtyTerminal&, bool down)>& repainted) {
  PtyTerminal term;
  term.start(launch);
  if (!settle_on(term, options.quiet, figures, started, "the first screen")) return false;
  const int64_t before = cpu_microseconds(term.pid());
  for (int i = 0; i < options.presses; ++i) {
    const bool down = i % 2 == 0;
    term.mark();
    testkit::press(term, down ? DOWN : UP);
    const pty::WaitResult r =
        term.wait_until([&](const PtyTerminal& t) { return repainted(t, down); }, WAIT, "a repaint");
    if (!r) {
      figures.fail(r.report);
      return false;
    }
  }
  const int64_t after = cpu_microseconds(term.pid());
  if (before < 0 || after < 0) {
    figures.fail("no CPU time in /proc");
    return false;
  }
  figures.cpu_us_per_key.add(static_cast<double>(after - before) / options.presses);
  return true;
}

void slow_link(const std::vector<std::string>& argv, const testkit::TempDir& dir, Figures& figures,
               const std::function<bool(const PtyTerminal&)>& started,
               const std::function<bool(const PtyTerminal&)>& done) {
  std::string keys;
  for (int i = 0; i < TYPED_AHEAD; ++i) keys += "\x1b[B";
  PtyTerminal emulator;
  const SlowLinkResult r =
      run_slow_link(argv, dir.path().string(), keys, SLOW_LINK_BYTES_PER_SECOND, emulator, started, done);
  if (!r.ok) {
    figures.fail("slow link: " + r.why);
    return;
  }
  figures.slow_link_ms.add(r.seconds * 1000.0);
  figures.slow_link_bytes.add(static_cast<double>(r.bytes));
}

// --- The table. -------------------------------------------------------------

std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Times as median [p10-p90], counts as median [min-max].
std::string time_cell(const Series& s) {
  if (s.empty()) return "-";
  return fixed(s.median(), 2) + " [" + fixed(s.quantile(0.1), 2) + "-" + fixed(s.quantile(0.9), 2) + "]";
}
std::string count_cell(const Series& s) {
  if (s.empty()) return "-";
  if (s.min() == s.max()) return fixed(s.median(), 0);
  return fixed(s.median(), 0) + " [" + fixed(s.min(), 0) + "-" + fixed(s.max(), 0) + "]";
}

std::string pad(std::string text, size_t width) {
  // Display width: UTF-8 continuation bytes take no column.
  size_t columns = 0;
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

constexpr size_t LABEL_WIDTH = 40;
constexpr size_t CELL_WIDTH = 24;

void print_row(const std::string& label, const std::vector<std::string>& cells) {
  std::string line = pad("  " + label, LABEL_WIDTH);
  // A cell wider than its column still keeps a space before the next.
  for (const std::string& c : cells) line += pad(c + " ", CELL_WIDTH);
  std::cout << line << "\n";
}

// What a peer's sample of a measure is.
std::string measure_name(bool ours, int m) {
  if (ours) return MEASURE_NAMES[static_cast<size_t>(m)];
  if (m == MAIN_MOVE) return "move (Down or Up)";
  if (m == ESCAPE) return "Escape (cancels the menu, ends it)";
  return MEASURE_NAMES[static_cast<size_t>(m)];
}

// The figures of one run of everything. The floor column holds the floor
// program's figures for times, memory and CPU, and the byte-minimal
// encoding (plain / with the terminal's repeat) for bytes.
struct Report {
  const Options& options;
  const Figures& ours;
  const std::vector<Figures>& peers;
  const Figures& floor;  // the floor program
  std::string tight_plain;
  std::string tight_rep;
  bool plain_checked = false;
  bool rep_checked = false;
  size_t slow_link_floor = 0;  // bytes of the one-frame update after the typed-ahead keys
};

void print_report(const Report& r) {
  const Figures& ours = r.ours;
  std::vector<const Figures*> all = {&ours};
  for (const Figures& p : r.peers) all.push_back(&p);
  std::cout << "Terminal benchmark: the real programs on an 80x25 pty (TERM=xterm-256color, LANG=C.UTF-8)\n"
            << r.options.starts << " starts each, interleaved; a repaint ends with its last byte before "
            << r.options.quiet.count() << " ms of quiet.\n"
            << "Times: median [p10-p90] ms from the key (or the start) to the last byte. "
               "Bytes and memory: median [min-max].\n"
            << "floor: times, memory and CPU of floor_program (the least a full-screen program does: load "
               "terminfo, raw mode, one write per frame);\n"
            << "       bytes of a byte-minimal encoding of the same screen change, plain / with the "
               "terminal's repeat (rep).\n";
  for (const Figures* f : all)
    if (!f->version.empty()) std::cout << "  " << f->name << ": " << f->version << "\n";
  for (const Figures& p : r.peers)
    std::cout << "  " << p.name << " runs: " << p.name << " --menu \"Title\" 20 60 8 with 8 items; "
              << "its moves go down and up the list, Escape cancels it (and ends it)\n";
  std::cout << "\n";

  std::vector<std::string> head;
  for (const Figures* f : all) head.push_back(f->name);
  head.emplace_back("floor");
  print_row("", head);
  const auto row = [&](const std::string& label, const std::function<std::string(const Figures&)>& cell,
                       const std::string& floor) {
    std::vector<std::string> cells;
    for (const Figures* f : all) cells.push_back(cell(*f));
    cells.push_back(floor);
    print_row(label, cells);
  };
  const auto times = [](Measure m) { return [m](const Figures& f) { return time_cell(f.ms[m]); }; };
  const auto counts = [](Measure m) { return [m](const Figures& f) { return count_cell(f.bytes[m]); }; };
  const auto ours_only = [&ours](const std::function<std::string(const Figures&)>& cell) {
    return [&ours, cell](const Figures& f) { return &f == &ours ? cell(f) : std::string("-"); };
  };
  const auto tight = [&ours](Measure m) {
    return count_cell(ours.floor[m]) + " / " + count_cell(ours.floor_rep[m]) +
           (ours.floor_wrong[m] ? " (NOT shown right)" : "");
  };

  row(std::to_string(TYPED_AHEAD) + " Downs typed ahead, 960 B/s: ms",
      ours_only([](const Figures& f) { return time_cell(f.slow_link_ms); }), time_cell(r.floor.slow_link_ms));
  row("  bytes to the final screen",
      ours_only([](const Figures& f) { return count_cell(f.slow_link_bytes); }),
      std::to_string(r.slow_link_floor));
  row("first frame: bytes", counts(START_UP),
      std::to_string(r.tight_plain.size()) + " / " + std::to_string(r.tight_rep.size()));
  row("  start-up to its last byte (ms)", times(START_UP), time_cell(r.floor.ms[START_UP]));
  for (const Measure m : {OPEN, CLOSE, ESCAPE, MAIN_MOVE, CATEGORY_MOVE, VALUE_MOVE}) {
    row(std::string(MEASURE_NAMES[m]) + ": bytes", counts(m), tight(m));
    row("  time (ms)", times(m), "-");
  }
  std::cout << "  (a peer's moves are its menu's Down and Up, its Escape cancels the menu)\n";
  row(
      "peak resident memory (KiB, VmHWM)", [](const Figures& f) { return count_cell(f.peak_kib); },
      count_cell(r.floor.peak_kib));
  row("CPU per key press (us, " + std::to_string(r.options.presses) + " presses)",
      ours_only([](const Figures& f) { return count_cell(f.cpu_us_per_key); }),
      count_cell(r.floor.cpu_us_per_key));
  std::cout << "\n";

  std::cout << "Where the bytes go (the last sample of each)\n";
  for (const Figures* f : all) {
    for (int m = 0; m < MEASURES; ++m) {
      if (f->last_output[m].empty()) continue;
      const std::string label = f->name + ", " + measure_name(f == &ours, m);
      std::cout << "  " << pad(label + ":", 46) << f->last_output[m].size()
                << " B = " << anatomy_of(f->last_output[m]).summary() << "\n";
    }
  }
  std::cout << "  " << pad("minimal encoding, plain:", 46) << r.tight_plain.size()
            << " B = " << anatomy_of(r.tight_plain).summary()
            << (r.plain_checked ? "" : " (NOT shown right by the emulator)") << "\n";
  std::cout << "  " << pad("minimal encoding, with REP:", 46) << r.tight_rep.size()
            << " B = " << anatomy_of(r.tight_rep).summary()
            << (r.rep_checked ? "" : " (NOT shown right by the emulator)") << "\n";

  if (r.options.dump) {
    std::cout << "\nThe bytes (cat -v style: ESC is ^[, UTF-8 left as it is)\n";
    for (const Figures* f : all) {
      for (int m = 0; m < MEASURES; ++m) {
        if (f->last_output[m].empty()) continue;
        std::cout << "--- " << f->name << ", " << measure_name(f == &ours, m) << ":\n"
                  << shown(f->last_output[m]) << "\n";
      }
    }
    std::cout << "--- minimal encoding, plain:\n" << shown(r.tight_plain) << "\n";
    std::cout << "--- minimal encoding, with REP:\n" << shown(r.tight_rep) << "\n";
  }

  all.push_back(&r.floor);
  for (const Figures* f : all) {
    if (f->failures == 0) continue;
    std::cout << "\n"
              << f->name << ": " << f->failures << " measurement(s) stopped early; the first because:\n"
              << f->first_failure << "\n";
  }
}

int parse_int(const char* text, int fallback) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && v > 0 ? static_cast<int>(v) : fallback;
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has_value = i + 1 < argc;
    if (a == "--starts" && has_value) {
      o.starts = parse_int(argv[++i], o.starts);
    } else if (a == "--moves" && has_value) {
      o.moves = parse_int(argv[++i], o.moves);
    } else if (a == "--opens" && has_value) {
      o.opens = parse_int(argv[++i], o.opens);
    } else if (a == "--escapes" && has_value) {
      o.escapes = parse_int(argv[++i], o.escapes);
    } else if (a == "--quiet-ms" && has_value) {
      o.quiet = milliseconds(parse_int(argv[++i], static_cast<int>(o.quiet.count())));
    } else if (a == "--presses" && has_value) {
      o.presses = parse_int(argv[++i], o.presses);
    } else if (a == "--program" && has_value) {
      o.program = argv[++i];
    } else if (a == "--floor-program" && has_value) {
      o.floor_program = argv[++i];
    } else if (a == "--no-peers") {
      o.peers = false;
    } else if (a == "--dump") {
      o.dump = true;
    } else {
      std::cerr
          << "usage: terminal_bench [--starts N] [--moves N] [--opens N] [--escapes N] [--presses N]\n"
             "                      [--quiet-ms N] [--program PATH] [--floor-program PATH] [--no-peers]\n"
             "                      [--dump]\n";
      std::exit(a == "--help" ? 0 : 2);
    }
  }
  return o;
}

int run(int argc, char** argv) {
  const Options options = parse(argc, argv);
  const testkit::TempDir dir("vsw-bench");

  const testkit::Model start_screen(testkit::Keys{});
  const std::string tight_plain = tight_encoding(start_screen.console(), false);
  const std::string tight_rep = tight_encoding(start_screen.console(), true);
  const bool plain_checked = emulator_shows(tight_plain, start_screen.console());
  const bool rep_checked = emulator_shows(tight_rep, start_screen.console());

  Figures ours;
  ours.name = "vswsetup";
  std::vector<Figures> peers;
  std::vector<std::string> peer_paths;
  if (options.peers) {
    for (const char* name : {"dialog", "whiptail"}) {
      const std::string path = search_path(name);
      if (path.empty()) {
        std::cerr << "terminal_bench: " << name << " is not installed; its column stays empty\n";
        continue;
      }
      Figures f;
      f.name = name;
      f.version = first_line_of(path + " --version 2>&1");
      peers.push_back(std::move(f));
      peer_paths.push_back(path);
    }
  }

  // The floor program's frames: the byte-minimal ones for this terminal, which has rep.
  const testkit::Model one_down(DOWN);
  const testkit::Model typed_ahead(DOWN * TYPED_AHEAD);
  const FloorFiles per_key =
      floor_files(dir, "key", tight_rep, tight_update(start_screen.console(), one_down.console(), true));
  const std::string one_frame = tight_update(start_screen.console(), typed_ahead.console(), true);
  const FloorFiles after_typing = floor_files(dir, "typed", tight_rep, one_frame);
  Figures floor;
  floor.name = "floor";

  for (int i = 0; i < options.starts; ++i) {
    OurRun(options, dir, ours).run();
    for (size_t p = 0; p < peers.size(); ++p) PeerRun(options, peer_paths[p], dir, peers[p]).run();
    floor_start(options, dir, per_key, floor);
  }

  const auto shows_console = [](const Console& con) {
    return [&con](const PtyTerminal& t) { return shows(t, con); };
  };
  pty::Launch launch;
  launch.argv = {options.program};
  launch.working_dir = dir.path().string();
  launch.env = {{"HOME", dir.path().string()}};
  cpu_per_key(options, launch, ours, shows_console(start_screen.console()),
              [&](const PtyTerminal& t, bool down) {
                return shows(t, down ? one_down.console() : start_screen.console());
              });
  pty::Launch floor_launch = launch;
  floor_launch.argv = {options.floor_program, per_key.first_frame, per_key.repaint};
  const size_t repaint_size = per_key.repaint_size;
  cpu_per_key(
      options, floor_launch, floor, [](const PtyTerminal& t) { return t.bytes_received() > 0; },
      [repaint_size](const PtyTerminal& t, bool) { return t.bytes_since_mark() >= repaint_size; });

  for (int i = 0; i < std::max(1, options.starts / 4); ++i) {
    slow_link({options.program}, dir, ours, shows_console(start_screen.console()),
              shows_console(typed_ahead.console()));
    slow_link({options.floor_program, after_typing.first_frame, after_typing.repaint}, dir, floor,
              shows_console(start_screen.console()), shows_console(typed_ahead.console()));
  }

  print_report(
      {options, ours, peers, floor, tight_plain, tight_rep, plain_checked, rep_checked, one_frame.size()});
  // A peer's figure that could not be taken is as missing as ours.
  const bool peers_ok =
      std::all_of(peers.begin(), peers.end(), [](const Figures& p) { return p.failures == 0; });
  return ours.failures == 0 && floor.failures == 0 && peers_ok ? 0 : 1;
}

}  // namespace
}  // namespace vsw::bench

int main(int argc, char** argv) {
  try {
    return vsw::bench::run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "terminal_bench: " << e.what() << "\n";
    return 1;
  }
}

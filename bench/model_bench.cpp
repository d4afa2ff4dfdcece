// The model's own share of a key or a start, without any terminal: the
// console, the painters, the navigators and the driver in process.
#include <benchmark/benchmark.h>

#include "driver/setup.h"
#include "menus/catalog.h"
#include "menus/menus.h"
#include "screen/console.h"
#include "screen/scripted_keys.h"
#include "settings/settings_record.h"

namespace vsw {
namespace {

class NullShell : public Shell {
 public:
  void run(const char*) override {}
};

// Keys go in batches, so that the end of a script (an exception) costs
// little beside the keys themselves.
constexpr int BATCH = 1000;

void StartUpToTheFirstKeyWait(benchmark::State& state) {
  for (auto _ : state) {
    ScriptedKeys keys;
    Console con(keys);
    NullShell shell;
    SettingsRecord record{};
    try {
      run_setup(con, shell, record);
    } catch (const ScriptEnded&) {
    }
    benchmark::DoNotOptimize(con.cells().data());
  }
}
BENCHMARK(StartUpToTheFirstKeyWait);

// One highlight move: the label left behind and the one reached, repainted.
void HighlightMove(benchmark::State& state, const Menu& menu, int16_t start_row) {
  ScriptedKeys keys;
  Console con(keys);
  paint_menu(con, menu);
  const Window box = con.window();
  for (auto _ : state) {
    for (int i = 0; i < BATCH; ++i) keys.add(keys::DOWN);
    con.set_window(box.left, box.top, box.right, box.bottom);
    try {
      run_menu(con, menu, start_row);
    } catch (const ScriptEnded&) {
    }
    benchmark::DoNotOptimize(con.cells().data());
  }
  state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK_CAPTURE(HighlightMove, main_menu, MAIN_MENU, 4);
BENCHMARK_CAPTURE(HighlightMove, paper_menu, PAPER_MENU, 4);
BENCHMARK_CAPTURE(HighlightMove, line_spacing_menu, LINE_SPACING_MENU, 10);

// Escape in the exit confirmation: the dialog drawn, then cleared and the
// main menu painted again.
void ExitConfirmationDeclined(benchmark::State& state) {
  ScriptedKeys keys;
  Console con(keys);
  for (auto _ : state) {
    keys.add({KEY_ESCAPE});
    run_exit(con);
    benchmark::DoNotOptimize(con.cells().data());
  }
}
BENCHMARK(ExitConfirmationDeclined);

}  // namespace
}  // namespace vsw

BENCHMARK_MAIN();

// The model's own share of a key or a start, without any terminal: the
// console, the painters, the navigators and the driver in process.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "driver/main_loop.h"
#include "menus/catalog.h"
#include "menus/menus.h"
#include "screen/console.h"
#include "testkit/keys.h"
#include "testkit/model.h"
#include "testkit/scripted_keys.h"

namespace vsw {
namespace {

// Keys go in batches, so that the end of a script (an exception) costs
// little beside the keys themselves.
constexpr int BATCH = 1000;

void StartUpToTheFirstKeyWait(benchmark::State& state) {
  for (auto _ : state) {
    const testkit::Model model(testkit::Keys{});
    benchmark::DoNotOptimize(model.console().cells().data());
  }
}
BENCHMARK(StartUpToTheFirstKeyWait);

// One highlight move: the label left behind and the one reached, repainted.
void HighlightMove(benchmark::State& state, const Menu& menu, int16_t start_row) {
  ScriptedKeys keys;
  Console con(keys);
  paint_menu(con, menu);
  const Window box = con.window();
  const std::vector<uint8_t> downs = testkit::console_bytes(testkit::DOWN * BATCH);
  const std::string batch(downs.begin(), downs.end());
  for (auto _ : state) {
    keys.add(batch);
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
    testkit::add(keys, testkit::ESCAPE);
    run_exit(con);
    benchmark::DoNotOptimize(con.cells().data());
  }
}
BENCHMARK(ExitConfirmationDeclined);

}  // namespace
}  // namespace vsw

BENCHMARK_MAIN();

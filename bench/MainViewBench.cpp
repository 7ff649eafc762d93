// What the main view costs a run: the first level played headless from its start with the
// scripted pointer, once with the main view open over it (as the game plays it: the loading bar
// done, the display following every kill, coin and score of the run) and once without it. Each
// side plays Arg(1) frames after the same set-up; the difference between two frame counts under
// callgrind gives instructions per frame of each side. Reports wall time per frame and heap
// allocations per frame (all, and our own).
//
//   build/bench/MainViewBench --benchmark_filter='MainViewRun/1/600'

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "appfw/ui/UiComponent.h"
#include "appfw/ui/UiFormHandle.h"
#include "shell/AssetUtil.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/LevelRun.h"
#include "tests/support/TempDir.h"
#include "ui/MainView.h"
#include "ui/UIExtension.h"

namespace {

const std::filesystem::path Script() {
  return std::filesystem::path(BRINDLE_ROOT_DIR) / "tests/fixtures/game/Level_01.input.json";
}

// The boot opens the main view before the battle scene: kept, it is waited for until it is made;
// for the side without it, the request (the one form loading then) is cancelled.
void TakeMainView(engine::World& world, bool keep) {
  appfw::UiComponent* ui = Brindle::GameEntry::UI();
  if (!keep) {
    ui->CloseAllLoadingUiForms();
    return;
  }
  const std::string asset = Brindle::AssetUtil::GetUIFormAsset("Main/MainView");
  testsupport::PumpUntil(world, [&] { return !ui->IsLoadingUiForm(asset); });
}

// Arg(0): 1 with the main view, 0 without; Arg(1): frames of the run measured.
void MainViewRun(benchmark::State& state) {
  const bool withView = state.range(0) != 0;
  const auto frames = static_cast<int>(state.range(1));
  std::uint64_t allocations = 0;
  std::uint64_t own = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      testsupport::TempDir data;
      testsupport::LevelRun run(data.Path(), {}, 7,
                                [&](engine::World& world) { TakeMainView(world, withView); });
      if (!run.Problem().empty()) {
        state.SkipWithError(run.Problem().c_str());
        break;
      }
      // The loading bar ends and the start screen shows before the run starts.
      for (int i = 0; i < 60; ++i) run.Frame();
      run.Start(Script());
      state.ResumeTiming();
      const testsupport::AllocationScope scope;
      for (int i = 0; i < frames; ++i) run.Frame();
      allocations += scope.Count();
      own += scope.OwnCount();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  const double measured = static_cast<double>(state.iterations()) * frames;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / measured;
  state.counters["own_allocs_per_frame"] = static_cast<double>(own) / measured;
  state.counters["seconds_per_frame"] =
      benchmark::Counter(measured, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MainViewRun)
    ->ArgsProduct({{0, 1}, {300, 600}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

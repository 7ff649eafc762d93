// One frame of the whole game loop, headless, as `brindle --headless` plays it: the start-up
// scene booted to the battle scene waiting for the start (the game entry, the application
// framework, the level placed), every system's update, the UI and the input (no frame is drawn
// headless). Reports heap allocations per warm frame (all of them,
// and our own); bench/compare frame gives the instructions per frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "app/GameRunner.h"
#include "app/GameSession.h"
#include "appfw/sound/SoundComponent.h"
#include "bench/CompareRun.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/World.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TempDir.h"

namespace {

// Twenty simulated seconds: the boot, and the level's score blocks, which are built one every
// 0.1 s over its first 17 s.
constexpr int WarmFrames = 1200;

// Plays the start-up scene until it has settled, then hands `use` the frame function.
template <typename Use>
bool RunGame(Use&& use) {
  testsupport::TempDir data;
  engine::Paths::SetPersistentDataDir(data.Path());
  appfw::SoundComponent::SetDefaultOutputKind(engine::AudioOutputKind::Silent);
  Brindle::RunSettings settings;
  Brindle::GameSession session(settings);
  if (!session.Start()) return false;
  engine::World& world = session.GetWorld();
  std::int64_t frame = 0;
  auto step = [&] {
    session.AwaitLoads();
    world.RunFrame(settings.frameSeconds);
    session.FinishFrame(++frame);
  };
  for (int i = 0; i < WarmFrames; ++i) step();
  use(step);
  session.Finish(frame);
  return true;
}

void GameFrame(benchmark::State& state) {
  const bool ran = RunGame([&](auto& step) {
    testsupport::AllocationScope allocations;
    for (auto _ : state) step();
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations.Count()) / frames;
    state.counters["own_allocs_per_frame"] = static_cast<double>(allocations.OwnCount()) / frames;
  });
  if (!ran) state.SkipWithError("the start-up scene did not load");
}
BENCHMARK(GameFrame);

int RunRequest(const benchcompare::Request& request) {
  if (request.side != "game") {
    std::fprintf(stderr, "FrameBench: no side \"%s\" (game)\n", request.side.c_str());
    return 2;
  }
  const bool ran = RunGame([&](auto& step) {
    benchcompare::Measure measure;
    for (int i = 0; i < request.steps; ++i) step();
    benchcompare::Report(request, measure);
  });
  if (!ran) std::fprintf(stderr, "FrameBench: the start-up scene did not load\n");
  return ran ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  if (const auto request = benchcompare::ParseRequest(argc, argv)) return RunRequest(*request);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

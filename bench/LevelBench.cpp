// The first level played headless as a player plays it: the shipped scenes, the level's humans,
// walls and pickups, steered by a pointer script from the start of the run to the settle state
// (1800 frames of 1/60 s). Reports frames per second of one core, and heap allocations per warm
// frame: those of the frames where nothing was spawned, collected, killed or broken, and apart
// from them what one coin drop, one kill and one pooled effect cost. The main view is left out
// (MainViewBench measures what it adds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/ui/UiComponent.h"
#include "appfw/ui/UiFormEvents.h"
#include "engine/scene/SceneObject.h"
#include "game/effects/EffectManager.h"
#include "game/entities/Entity_SausageHuman.h"
#include "game/flow/GameEvents.h"
#include "game/flow/LevelController.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/LevelRun.h"
#include "tests/support/TempDir.h"

// The frame being measured, -1 between frames: a debugger finds what a quiet frame allocated
// with `break malloc if brindle_trace_frame >= 0` (the frames BENCH_TRACE=1 names).
extern "C" {
volatile int brindle_trace_frame = -1;
}

namespace {

constexpr int LevelFrames = 1800;
constexpr int WarmFrames = 60;

const std::filesystem::path Script() {
  return std::filesystem::path(BRINDLE_ROOT_DIR) / "tests/fixtures/game/Level_01.input.json";
}

// Gold and score gains announced so far (a fire ring shows one without changing the score).
int& ShownGains() {
  static int gains = 0;
  return gains;
}

void CountGain(const appfw::EventSender& /*sender*/, appfw::GameEventArgs& /*args*/) {
  ++ShownGains();
}

// Also counted: the outcome of a form's opening, which may be requested and fail in one frame
// (the result form is not shipped yet), leaving the form lists as they were.
void CountShownGains() {
  appfw::EventComponent* bus = Brindle::GameEntry::Event();
  bus->Subscribe(Kex::GoldGetEventArgs::EventId, appfw::EventHandler::Of(&CountGain));
  bus->Subscribe(Kex::LevelScoreAddEventArgs::EventId, appfw::EventHandler::Of(&CountGain));
  bus->Subscribe(appfw::OpenUiFormSuccessEventArgs::EventId, appfw::EventHandler::Of(&CountGain));
  bus->Subscribe(appfw::OpenUiFormFailureEventArgs::EventId, appfw::EventHandler::Of(&CountGain));
}

// What a frame may have done that allocates by design: spawned coins or score blocks, played or
// pooled effects, killed a human or turned a carried one limp, broken a wall, collected a pickup,
// shown a gain, opened a form or changed the state.
struct Activity {
  std::size_t levelObjects = 0;
  std::size_t effects = 0;
  std::size_t pooled = 0;
  int carried = 0;
  int hanging = 0;
  int walls = 0;
  float score = 0.0f;
  int state = 0;
  std::size_t forms = 0;
  int shownGains = 0;
  bool crazy = false;
  // Assets being read or waiting for delivery: the loader thread allocates as it reads.
  std::size_t loads = 0;

  static Activity Now() {
    Activity a;
    const Brindle::LevelController* level = Brindle::LevelManager::Instance()->Controller();
    a.levelObjects = level != nullptr ? level->Owner().Children().size() : 0;
    // The score blocks are built one by one after the level is placed.
    const engine::SceneObject* blocks = level != nullptr ? level->Owner().FindChild("EndScore") : nullptr;
    a.levelObjects += blocks != nullptr ? blocks->Children().size() : 0;
    const engine::SceneObject* effects = Brindle::EffectManager::Instance()->Root();
    a.effects = effects != nullptr ? effects->Children().size() : 0;
    const Brindle::Entity_Player& player = testsupport::LevelRun::Player();
    for (const char* name : {"Efx_SprayBlood", "Efx_PurseBurst"})
      a.pooled += Brindle::EffectManager::Instance()->PooledCount(name);
    a.carried = player.TargetNum();
    // A carried human turns limp when it reaches its place on the player's back.
    for (const auto& child : player.Owner().Children()) {
      if (const auto* human = child->GetComponent<Brindle::Entity_SausageHuman>())
        a.hanging += human->moveController.IsArrivalsTarget() ? 1 : 0;
    }
    a.walls = player.BrokenWalls();
    a.score = player.CurLevelTotalScore;
    a.state = static_cast<int>(Brindle::GameMaster::Instance()->CurGameState());
    const appfw::UiComponent* ui = Brindle::GameEntry::UI();
    a.forms =
        ui != nullptr ? ui->GetAllLoadingUiFormSerialIds().size() + ui->GetAllLoadedUiForms().size() : 0;
    a.shownGains = ShownGains();
    // A crazy phase's start or end announces the buff, whose event carries it on the heap.
    a.crazy = player.IsCrazy();
    const appfw::ResourceComponent* resource = Brindle::GameEntry::Resource();
    a.loads = resource != nullptr ? resource->LoadingCount() + resource->CompletedCount() : 0;
    return a;
  }
  bool operator==(const Activity&) const = default;
  // Nothing happened from `before` to `after`, and no load was in flight.
  static bool Quiet(const Activity& before, const Activity& after) {
    return before == after && before.loads == 0;
  }
};

// The first level ready and its run started with the script, after `warmFrames` frames of it;
// null (the benchmark skipped with the reason) when the game could not be made ready.
std::unique_ptr<testsupport::LevelRun> StartedRun(benchmark::State& state, const testsupport::TempDir& data,
                                                  int warmFrames) {
  // The level alone: the boot's main view (the one form loading while the battle scene loads) is
  // cancelled, as MainViewBench measures what the view adds.
  auto run = std::make_unique<testsupport::LevelRun>(
      data.Path(), Brindle::RunSettings{}, 7,
      [](engine::World& /*world*/) { Brindle::GameEntry::UI()->CloseAllLoadingUiForms(); });
  if (!run->Problem().empty()) {
    state.SkipWithError(run->Problem().c_str());
    return nullptr;
  }
  run->Start(Script());
  for (int i = 0; i < warmFrames; ++i) run->Frame();
  return run;
}

void LevelOneFrames(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      testsupport::TempDir data;
      const auto run = StartedRun(state, data, 0);
      if (!run) return;
      state.ResumeTiming();
      for (int i = 0; i < LevelFrames; ++i) run->Frame();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(LevelFrames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(LevelOneFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void LevelOneAllocations(benchmark::State& state) {
  for (auto _ : state) {
    testsupport::TempDir data;
    // The first second warms the pools, the run's forms and the first pickups.
    const auto run = StartedRun(state, data, WarmFrames);
    if (!run) return;
    CountShownGains();
    std::uint64_t quietFrames = 0;
    std::uint64_t quietAllocations = 0;
    std::uint64_t quietMost = 0;
    std::uint64_t busyFrames = 0;
    for (int i = WarmFrames; i < LevelFrames; ++i) {
      const Activity before = Activity::Now();
      const testsupport::AllocationScope scope;
      brindle_trace_frame = i;
      run->Frame();
      brindle_trace_frame = -1;
      const std::uint64_t allocations = scope.Count();
      if (Activity::Quiet(before, Activity::Now())) {
        ++quietFrames;
        quietAllocations += allocations;
        quietMost = std::max(quietMost, allocations);
        // BENCH_TRACE=1 names the quiet frames that allocated, to find what did.
        if (allocations > 0 && std::getenv("BENCH_TRACE"))
          std::printf("quiet frame %d allocs %llu\n", i, static_cast<unsigned long long>(allocations));
      } else {
        ++busyFrames;
      }
    }
    state.counters["quiet_frames"] = static_cast<double>(quietFrames);
    state.counters["busy_frames"] = static_cast<double>(busyFrames);
    state.counters["allocs_per_quiet_frame"] =
        quietFrames > 0 ? static_cast<double>(quietAllocations) / static_cast<double>(quietFrames) : 0.0;
    state.counters["allocs_quiet_frame_most"] = static_cast<double>(quietMost);
  }
}
BENCHMARK(LevelOneAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// What brindle_trace_frame holds while an event below is measured.
enum EventTrace { CoinDrop = 100001, Kill = 100002, LaterKill = 100003 };

// The allocations of `event`, marked with `trace` for the debugger.
template <class Event>
std::uint64_t Measured(EventTrace trace, const Event& event) {
  const testsupport::AllocationScope scope;
  brindle_trace_frame = trace;
  event();
  brindle_trace_frame = -1;
  return scope.Count();
}

// One coin drop, one kill and one effect played from its pool, in a warm run.
void LevelOneEventAllocations(benchmark::State& state) {
  for (auto _ : state) {
    testsupport::TempDir data;
    const auto run = StartedRun(state, data, WarmFrames);
    if (!run) return;
    engine::SceneObject& level = Brindle::LevelManager::Instance()->Controller()->Owner();
    auto* human = level.FindChild("Human_4")->GetComponent<Brindle::Entity_SausageHuman>();
    const std::uint64_t coinDrop = Measured(EventTrace::CoinDrop, [human] { human->SpawCoin(); });
    // The blood effect's first play loads it; once it is back in its pool, a play reuses it.
    Brindle::EffectManager::Instance()->Play(human->GetTransform().Position(), "Efx_SprayBlood", 0.5f);
    for (int i = 0; i < WarmFrames; ++i) run->Frame();
    std::uint64_t effect = 0;
    {
      const testsupport::AllocationScope scope;
      Brindle::EffectManager::Instance()->Play(human->GetTransform().Position(), "Efx_SprayBlood", 0.5f);
      effect = scope.Count();
    }
    for (int i = 0; i < WarmFrames; ++i) run->Frame();
    const std::uint64_t kill =
        Measured(EventTrace::Kill, [human] { testsupport::LevelRun::Player().OnTrigger(human); });
    // The first kill also grows the event and timer pools once; a later one shows the steady cost.
    for (int i = 0; i < WarmFrames; ++i) run->Frame();
    engine::SceneObject* next = level.FindChild("Human_3");
    auto* other = next != nullptr ? next->GetComponent<Brindle::Entity_SausageHuman>() : nullptr;
    if (other == nullptr) {
      state.SkipWithError("level 1 has no Human_3 to kill");
      return;
    }
    const std::uint64_t laterKill =
        Measured(EventTrace::LaterKill, [other] { testsupport::LevelRun::Player().OnTrigger(other); });
    state.counters["allocs_kill_later"] = static_cast<double>(laterKill);
    state.counters["allocs_coin_drop"] = static_cast<double>(coinDrop);
    state.counters["allocs_pooled_effect"] = static_cast<double>(effect);
    state.counters["allocs_kill"] = static_cast<double>(kill);
  }
}
BENCHMARK(LevelOneEventAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The timer pass with 50 live timers: some fire every pass, others at mixed intervals, and a few
// one-shots add their successor from their own callback (so records go through the pool). Reports
// heap allocations per pass beside the time; a warm pass allocates nothing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

#include "engine/core/Time.h"
#include "framework/TimerManager.h"
#include "tests/support/AllocCounter.h"

namespace {

using TovikFrameWork::TimerManager;

constexpr float FrameTime = 1.0f / 60.0f;

struct Chain {
  TimerManager* timers = nullptr;
  std::function<void()> next;  // re-adds itself; its single pointer capture fits std::function's buffer
  std::int64_t firings = 0;
};

void TimerPass(benchmark::State& state) {
  engine::Time::Reset();
  TimerManager timers;
  std::int64_t firings = 0;
  std::int64_t* counter = &firings;

  for (int i = 0; i < 10; ++i)
    timers.Add(
        FrameTime * 0.5f, [counter] { ++*counter; }, false, 0);
  for (int i = 0; i < 30; ++i) {
    timers.Add(
        0.05f + 0.01f * static_cast<float>(i), [counter] { ++*counter; }, i % 3 == 0, 0);
  }
  Chain chain;
  chain.timers = &timers;
  Chain* link = &chain;
  chain.next = [link] {
    ++link->firings;
    link->timers->Add(0.1f, link->next, false, 1);
  };
  for (int i = 0; i < 10; ++i) timers.Add(0.03f * static_cast<float>(i + 1), chain.next, false, 1);

  for (int frame = 0; frame < 120; ++frame) {  // warm: pool and lists at their working size
    engine::Time::BeginFrame(FrameTime);
    timers.OnUpdate();
  }

  const std::int64_t firingsBefore = firings + chain.firings;
  const std::uint64_t allocationsBefore = testsupport::AllocationCount();
  for (auto _ : state) {
    engine::Time::BeginFrame(FrameTime);
    timers.OnUpdate();
  }
  const std::uint64_t allocations = testsupport::AllocationCount() - allocationsBefore;
  const auto passes = static_cast<double>(state.iterations());

  state.counters["live_timers"] = static_cast<double>(timers.LiveCount());
  state.counters["allocs_per_pass"] = static_cast<double>(allocations) / passes;
  state.counters["firings_per_pass"] = static_cast<double>(firings + chain.firings - firingsBefore) / passes;
}

BENCHMARK(TimerPass);

}  // namespace

BENCHMARK_MAIN();

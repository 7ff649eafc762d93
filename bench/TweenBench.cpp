// One tween pass over 600 live tweens: endless scale, move and punch tweens, sequences that loop,
// and delayed calls that re-arm themselves from their own callback (so records go through the
// pool). Reports heap allocations per pass beside the time; a warm pass allocates nothing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/SceneObject.h"
#include "tests/support/AllocCounter.h"
#include "tween/TweenManager.h"

namespace {

constexpr float FrameTime = 1.0f / 60.0f;

struct Rearm {
  tween::TweenManager* tweens = nullptr;
  std::function<void()> again;  // re-adds itself; its single pointer capture fits std::function's buffer
  std::int64_t calls = 0;
};

void TweenPass(benchmark::State& state) {
  tween::TweenManager tweens;
  std::vector<std::unique_ptr<engine::SceneObject>> objects;
  for (int i = 0; i < 100; ++i) objects.push_back(std::make_unique<engine::SceneObject>("Icon"));
  for (int i = 0; i < 100; ++i) {
    engine::Transform& t = objects[static_cast<std::size_t>(i)]->GetTransform();
    tweens.ScaleTo(t, {2, 2, 2}, 0.5f + 0.01f * static_cast<float>(i)).SetLoops(-1, tween::LoopType::Yoyo);
    tweens.LocalMoveTo(t, {1, 0, 3}, 0.7f).SetLoops(-1).SetEase(tween::Ease::InOutBack);
    tweens.PunchScale(t, {0.1f, 0.1f, 0.1f}, 0.3f, 5, 0.5f).SetLoops(-1);
    tween::Sequence s = tweens.NewSequence();
    s.Append(tweens.ScaleTo(t, {0.9f, 0.9f, 1.0f}, 0.1f)).Append(tweens.ScaleTo(t, {1, 1, 1}, 0.1f));
    s.AppendCallback([] {}).SetLoops(-1);
  }
  Rearm rearm;
  rearm.tweens = &tweens;
  Rearm* link = &rearm;
  rearm.again = [link] {
    ++link->calls;
    link->tweens->DelayedCall(0.05f, link->again, link->calls % 2 == 0);
  };
  for (int i = 0; i < 100; ++i) tweens.DelayedCall(0.01f * static_cast<float>(i % 10), rearm.again);

  for (int frame = 0; frame < 120; ++frame) tweens.Update(FrameTime, FrameTime);  // warm

  std::uint64_t allocations = 0;
  std::int64_t passes = 0;
  for (auto _ : state) {
    testsupport::AllocationScope scope;
    tweens.Update(FrameTime, FrameTime);
    allocations += scope.Count();
    ++passes;
  }
  state.counters["allocs_per_pass"] = static_cast<double>(allocations) / static_cast<double>(passes);
  state.counters["tweens"] = static_cast<double>(tweens.ActiveCount());
}
BENCHMARK(TweenPass);

}  // namespace

BENCHMARK_MAIN();

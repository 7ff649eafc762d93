// Event delivery: 1,000 events of two kinds fired in queued mode and delivered in one update, to
// three handlers per kind. Reports heap allocations per update beside the time; a warm update
// allocates nothing.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "appfw/base/ReferencePool.h"
#include "appfw/event/EventArgs.h"
#include "appfw/event/EventComponent.h"
#include "tests/support/AllocCounter.h"

namespace {

using appfw::EventComponent;
using appfw::EventHandler;
using appfw::EventSender;
using appfw::GameEventArgs;

// Times a full round of queued events: FireAndDeliver queues two kinds alternately, then has the
// bus deliver them all. Three sinks subscribe to both kinds, so one round of 1,000 events makes
// 3,000 handler calls. The handlers only add up a number, which leaves the cost of the event path
// itself to dominate.
class GoldEventArgs final : public appfw::EventArgs<GoldEventArgs> {
 public:
  static inline const int EventId = appfw::EventIds::Allocate("bench.GoldEventArgs");
  int gold = 0;

 private:
  friend EventArgs;
  void Set(int value) { gold = value; }
};

class ScoreEventArgs final : public appfw::EventArgs<ScoreEventArgs> {
 public:
  static inline const int EventId = appfw::EventIds::Allocate("bench.ScoreEventArgs");
  int score = 0;

 private:
  friend EventArgs;
  void Set(int value) { score = value; }
};

struct Sink {
  // One round adds 500 * 1 + 500 * 500 = 250,500 to each sink; a 32-bit sum would overflow after
  // about 8,570 rounds.
  std::int64_t total = 0;
  void OnGold(const EventSender& /*sender*/, GameEventArgs& args) {
    // The cast is unchecked: it holds because this handler is subscribed under the gold id alone.
    total += static_cast<GoldEventArgs&>(args).gold;
  }
  void OnScore(const EventSender& /*sender*/, GameEventArgs& args) {
    total += static_cast<ScoreEventArgs&>(args).score;
  }
};

constexpr int EventsPerUpdate = 1000;

void FireAndDeliver(EventComponent& bus) {
  for (int i = 0; i < EventsPerUpdate; ++i) {
    // Even turns fire gold and odd turns score, 500 of each.
    if (i % 2 == 0) {
      bus.Fire(GoldEventArgs::EventId, GoldEventArgs::Create(1));
    } else {
      bus.Fire(ScoreEventArgs::EventId, ScoreEventArgs::Create(500));
    }
  }
  // Delivering within the same round keeps the queue from growing from one iteration to the next.
  bus.Deliver();
}

void EventDelivery(benchmark::State& state) {
  EventComponent bus;
  Sink sinks[3];
  for (Sink& sink : sinks) {
    // The handler keeps the sink's address, so the sinks must stay in place for as long as events
    // are delivered.
    bus.Subscribe(GoldEventArgs::EventId, EventHandler::Bind<&Sink::OnGold>(&sink));
    bus.Subscribe(ScoreEventArgs::EventId, EventHandler::Bind<&Sink::OnScore>(&sink));
  }
  FireAndDeliver(bus);  // warm: pools and queues at their working size

  // Taken after the warming round, so first-use growth stays out of the figure.
  const std::uint64_t allocationsBefore = testsupport::AllocationCount();
  for (auto _ : state) FireAndDeliver(bus);
  const std::uint64_t allocations = testsupport::AllocationCount() - allocationsBefore;
  const auto updates = static_cast<double>(state.iterations());

  state.counters["events_per_update"] = EventsPerUpdate;
  state.counters["allocs_per_update"] = static_cast<double>(allocations) / updates;
  state.SetItemsProcessed(state.iterations() * EventsPerUpdate);
  // Makes the sum count as used, so the optimizer cannot discard the handlers' work.
  benchmark::DoNotOptimize(sinks[0].total);
}

BENCHMARK(EventDelivery);

}  // namespace

BENCHMARK_MAIN();

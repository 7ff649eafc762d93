/*
 * Exercises the event bus: handlers subscribe under an event id, Fire queues pooled args until
 * Deliver, and FireNow delivers before it returns. After delivery the bus hands the args back to
 * ReferencePool, cleared for reuse, so a test must not read fired args afterwards. Much of the
 * code covers handlers that change the bus while it is walking its list: removing, adding, firing,
 * throwing or shutting down. The Listener helper writes tag and payload to a shared log, which
 * makes delivery order a plain list comparison.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "appfw/base/ReferencePool.h"
#include "appfw/event/EventArgs.h"
#include "appfw/event/EventComponent.h"
#include "engine/core/Log.h"
#include "tests/support/AllocCounter.h"

namespace {

using appfw::EventComponent;
using appfw::EventHandler;
using appfw::EventSender;
using appfw::GameEventArgs;
using appfw::ReferencePool;

// Two event classes of the shape the game's events have: an id from the shared table and a
// payload, which Clear puts back to empty.
class AlphaEventArgs final : public appfw::EventArgs<AlphaEventArgs> {
 public:
  // Allocated once per process from the name, so each event class needs a name of its own to get
  // an id of its own.
  static inline const int EventId = appfw::EventIds::Allocate("tests.AlphaEventArgs");
  int value = 0;

 private:
  // EventArgs here is the base template's own name, seen through inheritance; the friendship lets
  // the base reach the private Set.
  friend EventArgs;
  void Set(int v) { value = v; }
};

// A second type with its own id and its own pool counts, so the tests can check order and routing
// across ids.
class BetaEventArgs final : public appfw::EventArgs<BetaEventArgs> {
 public:
  static inline const int EventId = appfw::EventIds::Allocate("tests.BetaEventArgs");
  int value = 0;

 private:
  friend EventArgs;
  void Set(int v) { value = v; }
};

// The pointer cast yields null when the args are not Alpha, and the code then falls through to
// Beta. The reference cast throws std::bad_cast for a third type, so a new event class in these
// tests needs a branch here.
int ValueOf(const GameEventArgs& args) {
  if (const auto* a = dynamic_cast<const AlphaEventArgs*>(&args)) return a->value;
  return dynamic_cast<const BetaEventArgs&>(args).value;
}

void PlainHandler(const EventSender&, GameEventArgs&) {}
// Its body differs from PlainHandler's, so a linker that merges identical functions cannot give
// both one address; HandlerIdentity compares those addresses.
void OtherPlainHandler(const EventSender&, GameEventArgs& args) {
  args.Clear();
}

// Writes "<tag><payload>" for every event it receives.
struct Listener {
  // Borrowed from the fixture; it must be set before the first event arrives, since On writes
  // through it unchecked.
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void On(const EventSender& /*sender*/, GameEventArgs& args) {
    log->push_back(tag + std::to_string(ValueOf(args)));
  }
  // Binds this object's address, so the listener must stay alive and in place while subscribed.
  // Two handlers made from the same listener compare equal, which lets tests unsubscribe with a
  // newly made one.
  EventHandler Handler() { return EventHandler::Bind<&Listener::On>(this); }
};

// Each test gets a new bus, but the pools are static and outlive it. Assertions that UsingCount is
// zero therefore also depend on earlier tests in the same process having returned their args.
class EventComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetPrinting(false); }
  void TearDown() override { engine::Log::SetPrinting(true); }

  EventComponent m_bus;
  std::vector<std::string> m_log;
};

TEST_F(EventComponentTest, QueuedEventsArriveInTheNextPassInFiringOrderAcrossIds) {
  Listener a1{&m_log, "a1:"};
  Listener a2{&m_log, "a2:"};
  Listener b{&m_log, "b:"};
  m_bus.Subscribe(AlphaEventArgs::EventId, a1.Handler());
  m_bus.Subscribe(BetaEventArgs::EventId, b.Handler());
  // Subscribed after b on purpose of order: a2 must still run right after a1, because the events
  // decide the outer order and subscriptions the inner one.
  m_bus.Subscribe(AlphaEventArgs::EventId, a2.Handler());

  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(1));
  m_bus.Fire(BetaEventArgs::EventId, BetaEventArgs::Create(2));
  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(3));
  EXPECT_TRUE(m_log.empty()) << "queued events wait for the bus's update";
  EXPECT_EQ(m_bus.QueuedCount(), 3u);

  m_bus.Deliver();
  // Events in firing order; the handlers of one id in subscription order.
  EXPECT_EQ(m_log, (std::vector<std::string>{"a1:1", "a2:1", "b:2", "a1:3", "a2:3"}));
  EXPECT_EQ(m_bus.QueuedCount(), 0u);

  m_log.clear();
  m_bus.Deliver();
  EXPECT_TRUE(m_log.empty()) << "a delivered event is not delivered again";
}

TEST_F(EventComponentTest, FireNowDeliversBeforeReturningAndPassesTheSender) {
  std::any seenSender;
  int seenValue = -1;
  const EventHandler handler = EventHandler::Of([&](const EventSender& sender, GameEventArgs& args) {
    seenSender = sender;
    seenValue = ValueOf(args);
  });
  m_bus.Subscribe(AlphaEventArgs::EventId, handler);

  AlphaEventArgs* args = AlphaEventArgs::Create(7);
  // Read after Create has taken its object from the pool, so the later rise by one is the release
  // done by FireNow alone.
  const std::size_t unusedBefore = ReferencePool::UnusedCount<AlphaEventArgs>();
  m_bus.FireNow(AlphaEventArgs::EventId, args);
  EXPECT_EQ(seenValue, 7);
  ASSERT_TRUE(seenSender.has_value());
  // The sender is a std::any that holds the event id as an int; a cast to another type would
  // throw.
  EXPECT_EQ(std::any_cast<int>(seenSender), AlphaEventArgs::EventId);
  EXPECT_EQ(ReferencePool::UnusedCount<AlphaEventArgs>(), unusedBefore + 1) << "args back in the pool";
  EXPECT_EQ(m_bus.QueuedCount(), 0u);
}

TEST_F(EventComponentTest, DeliveredArgsComeBackFromThePoolCleared) {
  AlphaEventArgs* seen = nullptr;
  int valueInHandler = -1;
  m_bus.Subscribe(AlphaEventArgs::EventId, EventHandler::Of([&](const EventSender&, GameEventArgs& args) {
                    seen = &dynamic_cast<AlphaEventArgs&>(args);
                    valueInHandler = seen->value;
                  }));
  AlphaEventArgs* fired = AlphaEventArgs::Create(42);
  // Counted while the fired args are already in use, so one delivery must bring the number down by
  // exactly one. The trailing underscore avoids the keyword.
  const std::size_t using_ = ReferencePool::UsingCount<AlphaEventArgs>();
  m_bus.Fire(AlphaEventArgs::EventId, fired);
  m_bus.Deliver();

  // Compares addresses only. The object is back in the pool by now, which is why the handler
  // copied the payload out while it ran.
  EXPECT_EQ(seen, fired);
  EXPECT_EQ(valueInHandler, 42);
  EXPECT_EQ(ReferencePool::UsingCount<AlphaEventArgs>(), using_ - 1);
  // The pool hands the same object out again, its payload cleared.
  AlphaEventArgs* again = ReferencePool::Acquire<AlphaEventArgs>();
  EXPECT_EQ(again, fired);
  EXPECT_EQ(again->value, 0);
  // Without this the object would stay counted as in use and upset the later checks for zero.
  ReferencePool::Release(again);
}

TEST_F(EventComponentTest, HandlersRemovedDuringDeliveryAreNotCalledAgain) {
  Listener later{&m_log, "later:"};
  // Declared before the callable is made, because the lambda captures it by reference and needs
  // the finished handler to unsubscribe itself.
  EventHandler self;
  int selfCalls = 0;
  // The first handler removes itself and the one after it.
  self = EventHandler::Of([&](const EventSender&, GameEventArgs&) {
    ++selfCalls;
    m_bus.Unsubscribe(AlphaEventArgs::EventId, self);
    m_bus.Unsubscribe(AlphaEventArgs::EventId, later.Handler());
  });
  m_bus.Subscribe(AlphaEventArgs::EventId, self);
  m_bus.Subscribe(AlphaEventArgs::EventId, later.Handler());

  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(1));
  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(2));
  // Event 1 calls self, which removes both handlers, so later is skipped although it was
  // subscribed when the event began. Event 2 then finds no handler, leaving selfCalls at 1.
  m_bus.Deliver();

  EXPECT_EQ(selfCalls, 1);
  EXPECT_TRUE(m_log.empty()) << "a handler removed before its turn is skipped";
  EXPECT_EQ(m_bus.Count(AlphaEventArgs::EventId), 0u);
}

TEST_F(EventComponentTest, HandlerAddedDuringDeliveryWaitsForTheNextEvent) {
  Listener added{&m_log, "added:"};
  // Keeps the second event from subscribing the same handler again, which the bus would log as an
  // error.
  bool subscribed = false;
  m_bus.Subscribe(AlphaEventArgs::EventId, EventHandler::Of([&](const EventSender&, GameEventArgs& args) {
                    m_log.push_back("first:" + std::to_string(ValueOf(args)));
                    if (!subscribed) {
                      subscribed = true;
                      m_bus.Subscribe(AlphaEventArgs::EventId, added.Handler());
                    }
                  }));
  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(1));
  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(2));
  // The new handler misses event 1, during which it was added, but gets event 2 in the same pass.
  // Waiting is counted in events, not in calls to Deliver.
  m_bus.Deliver();
  EXPECT_EQ(m_log, (std::vector<std::string>{"first:1", "first:2", "added:2"}));
}

TEST_F(EventComponentTest, RefusesDuplicateAndEmptyHandlers) {
  Listener listener{&m_log, "l:"};
  engine::LogCapture log;
  m_bus.Subscribe(AlphaEventArgs::EventId, listener.Handler());
  m_bus.Subscribe(AlphaEventArgs::EventId, listener.Handler());
  m_bus.Subscribe(AlphaEventArgs::EventId, EventHandler());
  // One error for the duplicate and one for the empty handler; the first subscription stays in
  // place, so the count is 1.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_EQ(m_bus.Count(AlphaEventArgs::EventId), 1u);
  EXPECT_TRUE(m_bus.Check(AlphaEventArgs::EventId, listener.Handler()));
  EXPECT_FALSE(m_bus.Check(BetaEventArgs::EventId, listener.Handler()));

  // The same handler may listen to another id.
  m_bus.Subscribe(BetaEventArgs::EventId, listener.Handler());
  m_bus.FireNow(AlphaEventArgs::EventId, AlphaEventArgs::Create(1));
  m_bus.FireNow(BetaEventArgs::EventId, BetaEventArgs::Create(2));
  EXPECT_EQ(m_log, (std::vector<std::string>{"l:1", "l:2"}));
}

TEST_F(EventComponentTest, HandlerIdentity) {
  Listener first{&m_log, "1:"};
  Listener second{&m_log, "2:"};
  int calls = 0;
  const auto lambda = EventHandler::Of([&calls](const EventSender&, GameEventArgs&) { ++calls; });
  // The text matches the lambda above, but each call to Of wraps a separate callable, and equality
  // follows the wrapped callable rather than its code.
  const auto sameLambdaAgain = EventHandler::Of([&calls](const EventSender&, GameEventArgs&) { ++calls; });
  struct Case {
    EventHandler a, b;
    bool equal{};
  };
  const Case cases[] = {
      {first.Handler(), first.Handler(), true},    // a binding made twice
      {first.Handler(), second.Handler(), false},  // the same method, other objects
      {lambda, lambda, true},                      // copies of one callable
      {lambda, sameLambdaAgain, false},            // two callables
      {EventHandler::Of(&PlainHandler), EventHandler::Of(&PlainHandler), true},
      {EventHandler::Of(&PlainHandler), EventHandler::Of(&OtherPlainHandler), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal);

  m_bus.Subscribe(AlphaEventArgs::EventId, first.Handler());
  m_bus.Subscribe(AlphaEventArgs::EventId, second.Handler());
  // Removes by equality with a fresh binding. If bindings to different objects compared equal, the
  // wrong listener could go, and the log would not show 2:5 alone.
  m_bus.Unsubscribe(AlphaEventArgs::EventId, first.Handler());
  m_bus.FireNow(AlphaEventArgs::EventId, AlphaEventArgs::Create(5));
  EXPECT_EQ(m_log, (std::vector<std::string>{"2:5"}));
}

TEST_F(EventComponentTest, UnsubscribingAStrangerOnlyWarns) {
  Listener listener{&m_log, "l:"};
  engine::LogCapture log;
  m_bus.Unsubscribe(AlphaEventArgs::EventId, listener.Handler());
  // A handler that was not subscribed is a warning and not an error, so a redundant unsubscribe
  // does not count as a failure.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(EventComponentTest, FiringWithNoHandlerDoesNothingButReturnsTheArgs) {
  engine::LogCapture log;
  m_bus.Fire(BetaEventArgs::EventId, BetaEventArgs::Create(1));
  m_bus.Deliver();
  m_bus.FireNow(BetaEventArgs::EventId, BetaEventArgs::Create(2));
  // An event without listeners is normal and must log nothing, on both the queued and the
  // immediate path.
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_GE(ReferencePool::UnusedCount<BetaEventArgs>(), 1u);
  EXPECT_EQ(ReferencePool::UsingCount<BetaEventArgs>(), 0u);

  // Null args are refused by Fire and by FireNow with one error each, and Fire must not leave an
  // entry in the queue.
  m_bus.Fire(BetaEventArgs::EventId, nullptr);
  m_bus.FireNow(BetaEventArgs::EventId, nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_EQ(m_bus.QueuedCount(), 0u);
}

TEST_F(EventComponentTest, EventsFiredByHandlersArriveInTheNextPass) {
  // Each delivery fires the next event: one per pass, never a pass that does not end.
  int deliveries = 0;
  m_bus.Subscribe(AlphaEventArgs::EventId, EventHandler::Of([&](const EventSender&, GameEventArgs& args) {
                    ++deliveries;
                    m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(ValueOf(args) + 1));
                  }));
  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(0));
  // The pass delivers payload 0 and its handler queues payload 1, which stays behind. The next
  // pass delivers 1 and queues 2, so one event is waiting after each pass.
  m_bus.Deliver();
  EXPECT_EQ(deliveries, 1);
  EXPECT_EQ(m_bus.QueuedCount(), 1u);
  m_bus.Deliver();
  EXPECT_EQ(deliveries, 2);
  EXPECT_EQ(m_bus.QueuedCount(), 1u);
}

TEST_F(EventComponentTest, ShutdownFromAHandlerEndsTheDeliveryCleanly) {
  // A handler that shuts the application down drops every handler, the walking list included.
  Listener after{&m_log, "after:"};
  m_bus.Subscribe(AlphaEventArgs::EventId, EventHandler::Of([&](const EventSender&, GameEventArgs&) {
                    m_bus.OnShutdown(appfw::ShutdownType::Quit);
                  }));
  m_bus.Subscribe(AlphaEventArgs::EventId, after.Handler());
  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(1));
  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(2));
  // The first handler drops the list it is being called from. The handler after it must not run,
  // and the args of both events, the one in delivery and the one still waiting, must return to the
  // pool.
  m_bus.Deliver();
  EXPECT_TRUE(m_log.empty());
  EXPECT_EQ(m_bus.Count(AlphaEventArgs::EventId), 0u);
  EXPECT_EQ(ReferencePool::UsingCount<AlphaEventArgs>(), 0u);
}

TEST_F(EventComponentTest, ShutdownReturnsQueuedArgsAndDropsHandlers) {
  Listener listener{&m_log, "l:"};
  m_bus.Subscribe(AlphaEventArgs::EventId, listener.Handler());
  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(1));
  // Args still in the queue belong to the bus, so shutdown has to release them itself; no later
  // pass will do it.
  m_bus.OnShutdown(appfw::ShutdownType::Quit);
  EXPECT_EQ(m_bus.QueuedCount(), 0u);
  EXPECT_EQ(ReferencePool::UsingCount<AlphaEventArgs>(), 0u);
  m_bus.Deliver();
  EXPECT_TRUE(m_log.empty());
  EXPECT_EQ(m_bus.Count(AlphaEventArgs::EventId), 0u);
  // Listeners torn down after the shutdown unsubscribe without a warning each.
  engine::LogCapture log;
  m_bus.Unsubscribe(AlphaEventArgs::EventId, listener.Handler());
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(EventComponentTest, ThrowingHandlerIsLoggedAndTheBusKeepsDelivering) {
  // A handler that reads the wrong payload type throws; the frame must not end there.
  Listener after{&m_log, "after:"};
  // The sender holds an int, so asking for a std::string throws std::bad_any_cast on every event.
  m_bus.Subscribe(AlphaEventArgs::EventId, EventHandler::Of([&](const EventSender& sender, GameEventArgs&) {
                    (void)std::any_cast<std::string>(sender);
                  }));
  m_bus.Subscribe(AlphaEventArgs::EventId, after.Handler());
  engine::LogCapture log;
  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(1));
  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(2));
  EXPECT_NO_THROW(m_bus.Deliver());
  EXPECT_EQ(m_log, (std::vector<std::string>{"after:1", "after:2"}));
  // One error per event, since the handler throws for both. The text must contain the event id,
  // which tells a reader of the log which event failed.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::to_string(AlphaEventArgs::EventId)));
  EXPECT_EQ(ReferencePool::UsingCount<AlphaEventArgs>(), 0u);

  // The next pass runs, and a removal made by a throwing handler's neighbours still compacts.
  m_bus.Unsubscribe(AlphaEventArgs::EventId, after.Handler());
  // Only the throwing handler is left now, so this third event adds a third error and nothing to
  // m_log.
  m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(3));
  m_bus.Deliver();
  EXPECT_EQ(m_bus.Count(AlphaEventArgs::EventId), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 3u);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << "no pass was refused as running";
}

TEST_F(EventComponentTest, CallableThatUnsubscribesItselfWhileTheListGrowsStaysAlive) {
  // The running callable drops its own subscription and adds many more, so that its slot both
  // loses its handler and moves; its captures must still be there until it returns.
  std::vector<Listener> added(64, Listener{&m_log, "x:"});
  // Tags are set after the copies exist; the listeners are distinct handlers because of their
  // addresses, not their tags.
  for (std::size_t i = 0; i < added.size(); ++i) added[i].tag = "x" + std::to_string(i) + ":";
  EventHandler self;
  std::string seen;
  // A string of 100 characters does not fit the inline buffer of common standard libraries, so it
  // sits on the heap and would be freed if the callable were destroyed too early.
  self = EventHandler::Of([&, text = std::string(100, 'k')](const EventSender&, GameEventArgs&) {
    m_bus.Unsubscribe(AlphaEventArgs::EventId, self);
    self = EventHandler();  // the last other copy goes too
    for (Listener& listener : added) m_bus.Subscribe(AlphaEventArgs::EventId, listener.Handler());
    seen = text;  // a capture read after both
  });
  m_bus.Subscribe(AlphaEventArgs::EventId, self);
  m_bus.FireNow(AlphaEventArgs::EventId, AlphaEventArgs::Create(1));
  EXPECT_EQ(seen, std::string(100, 'k'));
  EXPECT_TRUE(m_log.empty()) << "handlers added during a delivery wait for the next event";
  // self removed itself and the 64 new handlers took its place, so the count equals added.size()
  // and not one more.
  EXPECT_EQ(m_bus.Count(AlphaEventArgs::EventId), added.size());
}

TEST_F(EventComponentTest, WarmFireAndDeliverAllocateNothing) {
  int received = 0;
  struct Counter {
    int* count;
    void On(const EventSender&, GameEventArgs&) { ++*count; }
  } counter{&received};
  m_bus.Subscribe(AlphaEventArgs::EventId, EventHandler::Bind<&Counter::On>(&counter));
  m_bus.Subscribe(BetaEventArgs::EventId, EventHandler::Bind<&Counter::On>(&counter));
  // One pass makes 50 Alpha and 50 Beta events plus one immediate Alpha, so 101 calls. FireNow
  // runs while the other 100 are still queued.
  auto pass = [&] {
    for (int i = 0; i < 50; ++i) {
      m_bus.Fire(AlphaEventArgs::EventId, AlphaEventArgs::Create(i));
      m_bus.Fire(BetaEventArgs::EventId, BetaEventArgs::Create(i));
    }
    m_bus.FireNow(AlphaEventArgs::EventId, AlphaEventArgs::Create(-1));
    m_bus.Deliver();
  };
  pass();  // warm: pools and queues at their working size
  // Drops the 101 calls of the warming pass, so the last check covers the measured pass alone.
  received = 0;

  // Opened after warming up, because the first pass may still grow the pools and the queue.
  const testsupport::AllocationScope allocations;
  pass();
  EXPECT_EQ(allocations.Count(), 0u);
  EXPECT_EQ(received, 101);
}

}  // namespace

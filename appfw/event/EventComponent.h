#pragma once

// The event bus. Handlers subscribe by event id; an event fired in queued mode is delivered
// during the bus's next update, in firing order, to the handlers registered for its id at that
// moment; an event fired now is delivered before Fire returns. After delivery the bus gives the
// argument object back to the reference pool, which clears it, so handlers must not keep it
// (they may keep its payload). A handler that throws is logged as an error naming the event id;
// the other handlers and events are delivered as usual. Main thread only.

#include <any>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/event/EventHandler.h"
#include "appfw/event/GameEventArgs.h"

namespace appfw {

class EventComponent final : public FrameworkComponent {
 public:
  EventComponent() = default;
  ~EventComponent() override;
  EventComponent(const EventComponent&) = delete;
  EventComponent& operator=(const EventComponent&) = delete;

  int UpdateOrder() const override { return UpdateOrders::Event; }
  void Tick() override { Deliver(); }
  void OnShutdown(ShutdownType type) override;
  void OnDestroyed() override;

  // Handlers registered for `id`.
  std::size_t Count(int id) const;
  bool Check(int id, const EventHandler& handler) const;

  // Adds `handler` for `id`. An empty handler, or one already registered for that id, is refused
  // with an error log. A handler added while an event is being delivered does not receive it.
  void Subscribe(int id, EventHandler handler);
  // Removes `handler` for `id`; a handler that is not registered is reported as a warning. A
  // handler removed while an event is being delivered is not called for it any more.
  void Unsubscribe(int id, const EventHandler& handler);

  // Queues `args` (from ReferencePool::Acquire) with its sender. The bus owns `args` from here.
  // Null is refused with an error log.
  void Fire(EventSender sender, GameEventArgs* args);
  // Delivers `args` before returning, then gives it back to the pool.
  void FireNow(const EventSender& sender, GameEventArgs* args);

  // Delivers the events queued so far in firing order, returning each argument object to the
  // pool after it; events fired by the handlers meanwhile wait for the next pass. Tick calls it
  // once per frame.
  void Deliver();
  std::size_t QueuedCount() const { return m_queue.size(); }

 private:
  struct Queued {
    EventSender sender;
    GameEventArgs* args = nullptr;
  };
  struct Slot {
    EventHandler handler;
    bool removed = false;
  };
  struct HandlerList {
    std::vector<Slot> slots;
    int delivering = 0;  // nested deliveries walking this list
    bool hasRemoved = false;
  };

  void Handle(const EventSender& sender, GameEventArgs& args);
  void ReleaseQueued();
  void DropHandlers();

  std::unordered_map<int, HandlerList> m_handlers;
  std::vector<Queued> m_queue;
  std::vector<Queued> m_delivering;  // the batch being delivered; kept for its capacity
  bool m_inDeliver = false;
  bool m_shutDown = false;  // every handler was dropped by the application's shutdown
};

}  // namespace appfw

#include "appfw/event/EventComponent.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace appfw {

std::size_t EventComponent::Count(int id) const {
  const auto it = m_handlers.find(id);
  if (it == m_handlers.end()) return 0;
  return static_cast<std::size_t>(std::count_if(it->second.slots.begin(), it->second.slots.end(),
                                                [](const Slot& slot) { return !slot.removed; }));
}

bool EventComponent::Check(int id, const EventHandler& handler) const {
  const auto it = m_handlers.find(id);
  if (it == m_handlers.end()) return false;
  return std::any_of(it->second.slots.begin(), it->second.slots.end(),
                     [&](const Slot& slot) { return !slot.removed && slot.handler == handler; });
}

void EventComponent::Subscribe(int id, EventHandler handler) {
  if (!handler) {
    engine::Log::Error("event bus: an empty handler cannot subscribe to event " + std::to_string(id));
    return;
  }
  if (Check(id, handler)) {
    engine::Log::Error("event bus: this handler is already subscribed to event " + std::to_string(id));
    return;
  }
  m_handlers[id].slots.push_back(Slot{std::move(handler), false});
}

void EventComponent::Unsubscribe(int id, const EventHandler& handler) {
  const auto it = m_handlers.find(id);
  if (it != m_handlers.end()) {
    HandlerList& list = it->second;
    for (auto slot = list.slots.begin(); slot != list.slots.end(); ++slot) {
      if (slot->removed || !(slot->handler == handler)) continue;
      if (list.delivering > 0) {
        // The list is being walked: mark now, compact once the walk is over.
        slot->removed = true;
        list.hasRemoved = true;
      } else {
        list.slots.erase(slot);
      }
      return;
    }
  }
  // After a shutdown every handler is already gone; those who unsubscribe as they are torn down
  // are doing the right thing.
  if (m_shutDown) return;
  engine::Log::Warning("event bus: unsubscribing a handler that is not subscribed to event " +
                       std::to_string(id));
}

void EventComponent::Fire(EventSender sender, GameEventArgs* args) {
  if (args == nullptr) {
    engine::Log::Error("event bus: cannot fire a null event");
    return;
  }
  m_queue.push_back(Queued{std::move(sender), args});
}

void EventComponent::FireNow(const EventSender& sender, GameEventArgs* args) {
  if (args == nullptr) {
    engine::Log::Error("event bus: cannot fire a null event");
    return;
  }
  Handle(sender, *args);
  ReferencePool::Release(args);
}

void EventComponent::Handle(const EventSender& sender, GameEventArgs& args) {
  const auto it = m_handlers.find(args.Id());
  if (it == m_handlers.end()) return;
  HandlerList& list = it->second;
  // Handlers added during this delivery land beyond `count` and wait for the next event. The
  // vector may grow while a handler runs, so each slot is read anew by index.
  const std::size_t count = list.slots.size();
  ++list.delivering;
  for (std::size_t i = 0; i < count && i < list.slots.size(); ++i) {
    if (list.slots[i].removed) continue;
    // Called in place, not copied: while the list is walked its slots are only marked, never
    // erased, and a slot that moves when the vector grows is not read again by the running call
    // (a callable keeps its own target alive, see EventHandler).
    try {
      list.slots[i].handler(sender, args);
    } catch (const std::exception& error) {
      // One broken handler must not take the frame down, nor keep the others from their events.
      engine::Log::Error("event bus: a handler of event " + std::to_string(args.Id()) +
                         " failed: " + error.what());
    } catch (...) {
      engine::Log::Error("event bus: a handler of event " + std::to_string(args.Id()) + " failed");
    }
  }
  --list.delivering;
  if (list.delivering == 0 && list.hasRemoved) {
    std::erase_if(list.slots, [](const Slot& slot) { return slot.removed; });
    list.hasRemoved = false;
  }
}

void EventComponent::Deliver() {
  // A handler that asks for a delivery while one runs would swap the batch being walked.
  if (m_inDeliver) {
    engine::Log::Warning(
        "event bus: a delivery was asked for while one is running; the events wait for the next pass");
    return;
  }
  m_inDeliver = true;
  // Only what was queued before this pass: events fired by its handlers wait for the next
  // update, so a handler that fires its own event cannot keep the pass from ending.
  m_delivering.swap(m_queue);
  // Both vectors keep the larger capacity, so that one warm pass is enough to allocate nothing.
  if (m_queue.capacity() < m_delivering.capacity()) m_queue.reserve(m_delivering.capacity());
  for (Queued& queued : m_delivering) {
    Handle(queued.sender, *queued.args);
    ReferencePool::Release(queued.args);
    queued.args = nullptr;
  }
  m_delivering.clear();
  m_inDeliver = false;
}

void EventComponent::ReleaseQueued() {
  for (Queued& queued : m_queue) ReferencePool::Release(queued.args);
  m_queue.clear();
}

EventComponent::~EventComponent() {
  // A bus that never entered a scene has no OnDestroyed; its queued args still go back.
  ReleaseQueued();
}

void EventComponent::DropHandlers() {
  for (auto it = m_handlers.begin(); it != m_handlers.end();) {
    HandlerList& list = it->second;
    if (list.delivering > 0) {
      // A shutdown asked for by a handler: the list is being walked, so it is only marked.
      for (Slot& slot : list.slots) slot.removed = true;
      list.hasRemoved = !list.slots.empty();
      ++it;
    } else {
      it = m_handlers.erase(it);
    }
  }
}

void EventComponent::OnShutdown(ShutdownType /*type*/) {
  ReleaseQueued();
  DropHandlers();
  m_shutDown = true;
}

void EventComponent::OnDestroyed() {
  ReleaseQueued();
  DropHandlers();
  FrameworkComponent::OnDestroyed();
}

}  // namespace appfw

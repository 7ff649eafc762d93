#pragma once

// The event handlers a procedure follows while it is current: filled once, subscribed to the game
// entry's event bus on enter and removed on leave, so that they never run while the procedure is
// not current. Main thread only.

#include <utility>
#include <vector>

#include "appfw/event/EventHandler.h"

namespace Brindle {

class EventSubscriptions {
 public:
  void Add(int eventId, appfw::EventHandler handler) { m_handlers.emplace_back(eventId, std::move(handler)); }
  // Subscribes every handler; false, with nothing subscribed, when there is no event bus.
  bool SubscribeAll() const;
  void UnsubscribeAll() const;

 private:
  std::vector<std::pair<int, appfw::EventHandler>> m_handlers;
};

}  // namespace Brindle

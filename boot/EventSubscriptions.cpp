/*
 * Walks the stored handler list against the game entry's event bus, subscribing or unsubscribing
 * each pair; the list itself stays as it is, so one filling serves repeated enters and leaves.
 */
#include "boot/EventSubscriptions.h"

#include "appfw/event/EventComponent.h"
#include "shell/GameEntry.h"

namespace Brindle {

bool EventSubscriptions::SubscribeAll() const {
  appfw::EventComponent* bus = GameEntry::Event();
  if (bus == nullptr) return false;
  for (const auto& [eventId, handler] : m_handlers) bus->Subscribe(eventId, handler);
  return true;
}

void EventSubscriptions::UnsubscribeAll() const {
  appfw::EventComponent* bus = GameEntry::Event();
  if (bus == nullptr) return;
  for (const auto& [eventId, handler] : m_handlers) bus->Unsubscribe(eventId, handler);
}

}  // namespace Brindle

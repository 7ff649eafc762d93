/*
 * Passes a published event to the bus, which then owns the argument object; without a bus, the
 * object must go back to the pool here.
 */
#include "game/flow/GameEvents.h"

#include <string>

#include "appfw/event/EventComponent.h"
#include "engine/core/Log.h"
#include "shell/GameEntry.h"

namespace Kex {

void PublishEvent(int eventId, appfw::GameEventArgs* args, std::string_view className) {
  appfw::EventComponent* bus = Brindle::GameEntry::Event();
  if (bus == nullptr) {
    engine::Log::Warning("no event bus: " + std::string(className) + " dropped");
    appfw::ReferencePool::Release(args);
    return;
  }
  bus->Fire(eventId, args);
}

}  // namespace Kex

#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/CallbackList.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

// Passes pointer events on its object (and on graphics below it that have no nearer handler) to
// code callbacks. It takes an event type only when it has an entry for that type; other types
// bubble past it. Entries run in list order, each entry's callbacks in the order added. Under a
// canvas group that is not interactable it catches the pointer but calls nothing.
class EventTrigger final : public Component, public PointerHandler {
 public:
  struct Entry {
    PointerEventType eventID = PointerEventType::PointerDown;
    CallbackList<PointerEventData&> callback;
  };

  EventTrigger() = default;

  // The entries; code may append and edit them at any time, inside their callbacks too (an event
  // being delivered runs the callbacks the entries had when it began).
  std::vector<Entry>& Triggers() { return m_triggers; }
  // Appends an entry for `type` with one callback.
  void AddListener(PointerEventType type, std::function<void(PointerEventData&)> callback);

  bool HandlesPointerEvent(PointerEventType type) const override;
  void OnPointerEvent(PointerEventType type, PointerEventData& data) override;

 private:
  std::vector<Entry> m_triggers;
  std::vector<CallbackList<PointerEventData&>> m_due;  // the callbacks of the event being delivered
  bool m_delivering = false;
};

}  // namespace engine

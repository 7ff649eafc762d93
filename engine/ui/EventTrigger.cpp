#include "engine/ui/EventTrigger.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {

void EventTrigger::AddListener(PointerEventType type, std::function<void(PointerEventData&)> callback) {
  Entry entry;
  entry.eventID = type;
  entry.callback.AddListener(std::move(callback));
  m_triggers.push_back(std::move(entry));
}

bool EventTrigger::HandlesPointerEvent(PointerEventType type) const {
  for (const Entry& entry : m_triggers) {
    if (entry.eventID == type) return true;
  }
  return false;
}

void EventTrigger::OnPointerEvent(PointerEventType type, PointerEventData& data) {
  if (!CanvasGroup::Combined(Owner()).interactable) return;
  // Callbacks may edit the entry list (growing it moves the entries), so the event runs on a
  // copy of the callbacks it began with.
  std::vector<CallbackList<PointerEventData&>> due;
  for (const Entry& entry : m_triggers) {
    if (entry.eventID == type) due.push_back(entry.callback);
  }
  for (auto& callbacks : due) callbacks.Invoke(data);
}

}  // namespace engine

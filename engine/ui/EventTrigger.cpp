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
  // copy of the callbacks it began with. The copy keeps its buffers from one event to the next
  // (a drag sends one every frame); an event raised from inside a callback takes a fresh one.
  std::vector<CallbackList<PointerEventData&>> nested;
  std::vector<CallbackList<PointerEventData&>>& due = m_delivering ? nested : m_due;
  std::size_t count = 0;
  for (const Entry& entry : m_triggers) {
    if (entry.eventID != type) continue;
    if (count == due.size()) due.emplace_back();
    due[count++] = entry.callback;
  }
  const bool outermost = !m_delivering;
  m_delivering = true;
  for (std::size_t i = 0; i < count; ++i) due[i].Invoke(data);
  // The copies let go of what their callbacks hold; the buffers stay.
  for (std::size_t i = 0; i < count; ++i) due[i].RemoveAllListeners();
  if (outermost) m_delivering = false;
}

}  // namespace engine

#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/ui/CallbackList.h"

namespace engine {
class FieldVisitor;
class SceneObject;
}  // namespace engine

namespace TovikFrameWork {

class TweenBase;

// What a listener bound in a document does when the event is raised.
enum class TweenFinishAction : std::int32_t {
  Activate = 0,    // set `target` active
  Deactivate = 1,  // set `target` inactive
  Play = 2,        // Play `tween` from its start
  Stop = 3,        // Stop `tween` where it is
};

// One listener of a tween's finish event, written in a template or scene document:
//   "EditorFinishEvent": [{"action": 1, "target": {"ref": "Tip"}},
//                         {"action": 2, "tween": {"ref": "Tip/Glow", "component": "UITweenAlpha"}}]
struct TweenFinishBinding {
  TweenFinishAction action = TweenFinishAction::Activate;
  engine::Handle<engine::SceneObject> target;
  engine::Handle<TweenBase> tween;

  void Reflect(engine::FieldVisitor& v);
};

// An event without arguments whose listeners are bound in documents (Bindings, the editor
// fields) or added by code. Raising it runs the bound listeners in their order, then the code
// listeners in the order added; a listener whose object or tween is gone is skipped.
class TweenFinishEvent {
 public:
  using ListenerId = engine::CallbackList<>::ListenerId;

  // Appends a code listener; returns the id that removes it (0 for an empty callback).
  ListenerId AddListener(std::function<void()> callback) {
    return m_listeners.AddListener(std::move(callback));
  }
  bool RemoveListener(ListenerId id) { return m_listeners.RemoveListener(id); }
  void RemoveAllListeners() { m_listeners.RemoveAllListeners(); }
  // Code listeners registered now (bound ones not counted).
  std::size_t Count() const { return m_listeners.Count(); }

  void Invoke();

  std::vector<TweenFinishBinding> Bindings;

 private:
  engine::CallbackList<> m_listeners;
};

}  // namespace TovikFrameWork

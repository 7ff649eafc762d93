/*
 * Collects the graphics a tween drives: it finds components of the chosen type on the owner or its
 * subtree, then wraps the raw pointers in handles, which is the form the tweens keep.
 */
#include "framework/GraphicTween.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiImage.h"

namespace TovikFrameWork {
namespace {

// T narrows the search, yet the result is a list of Graphic handles either way. Without
// effectChild, includeUnActive has no effect.
template <class T>
std::vector<engine::Handle<engine::Graphic>> Gather(const engine::SceneObject& owner, bool effectChild,
                                                    bool includeUnActive) {
  std::vector<T*> found;
  if (effectChild) {
    owner.GetComponentsInChildren(found, includeUnActive);
  } else {
    owner.GetComponents(found);
  }
  std::vector<engine::Handle<engine::Graphic>> list;
  list.reserve(found.size());
  for (T* graphic : found) list.emplace_back(graphic);
  return list;
}

}  // namespace

std::vector<engine::Handle<engine::Graphic>> GatherTweenGraphics(const engine::SceneObject& owner,
                                                                 bool effectChild, bool imageOnly,
                                                                 bool includeUnActive) {
  return imageOnly ? Gather<engine::UiImage>(owner, effectChild, includeUnActive)
                   : Gather<engine::Graphic>(owner, effectChild, includeUnActive);
}

}  // namespace TovikFrameWork

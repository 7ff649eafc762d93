#pragma once

#include "engine/scene/SceneObject.h"

namespace Brindle {

// The object's component of kind T, added first when it has none. The object owns it.
template <class T>
T& GetOrAddComponent(engine::SceneObject& object) {
  if (T* existing = object.GetComponent<T>()) return *existing;
  return object.AddComponent<T>();
}

}  // namespace Brindle

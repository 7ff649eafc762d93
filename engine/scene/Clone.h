#pragma once

// Copies of object trees: how templates are placed and how scene objects are duplicated.
//
// A copy has the source's names, active flags, layers, local poses and components. Components are
// made through the ComponentRegistry by kind name and get the source's fields through Reflect.
// References that point into the copied tree are remapped to the copies (a cloned level's
// controller points at its own entities); references that point elsewhere are kept. A component
// whose kind is not registered cannot be made again: it is logged and left out of the copy.
// Cloning reads no JSON and walks the fields once per component.

#include <memory>

namespace engine {

class Scene;
class SceneObject;

// A detached copy of `source` and everything below it; nothing of the lifecycle runs for it.
std::unique_ptr<SceneObject> CloneTree(const SceneObject& source);

// Copies `source` and appends the copy as the last child of `parent`, keeping the copy's local
// pose; the copy's lifecycle starts as for any tree placed there (SceneObject.h). Returns the copy,
// which `parent` owns.
SceneObject& Instantiate(const SceneObject& source, SceneObject& parent);
// Copies `source` as a new root object of `scene`, its local pose as its world pose.
SceneObject& Instantiate(const SceneObject& source, Scene& scene);

}  // namespace engine

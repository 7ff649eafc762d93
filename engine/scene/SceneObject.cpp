/*
 * Keeps the ownership tree of scene objects consistent while objects are attached, moved, switched
 * on or off and given components. A move captures the world pose, takes the owning pointer out of
 * the old list, appends it to the new one, restores the pose and then tells the world. That order
 * matters, because reconciling can run component hooks, which must find parent, scene and owning
 * list in agreement. Changes of shape or active state also bump one counter shared by all objects,
 * so results worked out from the trees can be checked for staleness.
 */
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

struct WorldPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};

WorldPose CapturePose(const Transform& t) {
  return {t.Position(), t.Rotation(), t.LossyScale()};
}

// For one axis: a world scale of 6 under a parent scale of 2 gives a local scale of 3.
float Unscale(float world, float parent, float current) {
  // Under a parent scaled to zero no local scale gives the old size back; keep what there is.
  return parent == 0.0f ? current : world / parent;
}

// Reads the parent from the object itself, so the object must already hang in its new place when
// this runs.
void RestorePose(Transform& t, const WorldPose& pose) {
  const SceneObject* parent = t.Owner().Parent();
  const Vec3 parentScale = parent != nullptr ? parent->GetTransform().LossyScale() : Vec3::One();
  const Vec3& current = t.LocalScale();
  t.SetLocalScale({Unscale(pose.scale.x, parentScale.x, current.x),
                   Unscale(pose.scale.y, parentScale.y, current.y),
                   Unscale(pose.scale.z, parentScale.z, current.z)});
  t.SetRotation(pose.rotation);
  t.SetPosition(pose.position);
}

// Climbs from `object` to its root, so the cost is the depth, not the size of the tree. An object
// counts as inside its own tree, and null is inside none, which lets SetParent(nullptr) pass its
// check.
bool IsInTreeOf(const SceneObject* object, const SceneObject& root) {
  for (; object != nullptr; object = object->Parent()) {
    if (object == &root) return true;
  }
  return false;
}

}  // namespace

SceneObject::SceneObject(std::string name) : m_name(std::move(name)) {}

// The explicit order is needed: members are destroyed in reverse order of declaration, which would
// free m_components before m_children.
SceneObject::~SceneObject() {
  // Children go before the components of their parents, as destruction hooks do.
  m_children.clear();
  m_components.clear();
  StructureChanged();  // whatever was kept about this object must not be used again
}

namespace {
std::uint64_t s_structureVersion = 0;
}  // namespace

std::uint64_t SceneObject::StructureVersion() {
  return s_structureVersion;
}

void SceneObject::StructureChanged() {
  ++s_structureVersion;
}

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o != nullptr; o = o->m_parent) {
    if (!o->m_activeSelf) return false;
  }
  return true;
}

void SceneObject::SetActive(bool active) {
  if (m_activeSelf == active) return;
  m_activeSelf = active;
  StructureChanged();
  if (m_scene != nullptr) m_scene->GetWorld().Reconcile(*this);
}

World* SceneObject::GetWorld() const {
  return m_scene != nullptr ? &m_scene->GetWorld() : nullptr;
}

// The caller becomes the owner: dropping the result destroys this object. m_parent is tested first
// because a child in a scene has m_scene set too, yet is not in m_roots. m_scene is left as it
// was, for the caller to update.
std::unique_ptr<SceneObject> SceneObject::TakeFromOwner() {
  std::vector<std::unique_ptr<SceneObject>>* list = nullptr;
  if (m_parent != nullptr) {
    list = &m_parent->m_children;
  } else if (m_scene != nullptr) {
    list = &m_scene->m_roots;
  } else {
    return nullptr;
  }
  auto it = std::find_if(list->begin(), list->end(), [this](const auto& p) { return p.get() == this; });
  assert(it != list->end() && "an object is missing from its owner's list");
  // Moved out before the erase, which would otherwise destroy the object. Erasing keeps the
  // siblings in order.
  std::unique_ptr<SceneObject> self = std::move(*it);
  list->erase(it);
  m_parent = nullptr;
  StructureChanged();
  return self;
}

void SceneObject::SetSceneInTree(Scene* scene) {
  m_scene = scene;
  for (auto& child : m_children) child->SetSceneInTree(scene);
}

// An object that left for a detached tree has no scene now, so the old scene's world does the
// reconciling and can still disable its components. With neither scene there is no lifecycle to
// run.
void SceneObject::Entered(Scene* oldScene) {
  World* world =
      m_scene != nullptr ? &m_scene->GetWorld() : (oldScene != nullptr ? &oldScene->GetWorld() : nullptr);
  if (world == nullptr) return;
  const bool dying =
      (m_parent != nullptr && m_parent->m_destroying) || (m_scene != nullptr && m_scene->m_unloading);
  if (dying && !m_destroying) {
    world->MarkDestroying(*this);
  } else if (!dying && m_destroying) {
    // Moved out from under a dying tree: it was destroyed with it, so it still goes this frame.
    world->QueueDestroy(*this);
  }
  world->Reconcile(*this);
}

// Passing the current parent again is not a no-op: the object moves to the end of the list.
void SceneObject::SetParent(SceneObject* parent, bool keepWorldPose) {
  if (IsInTreeOf(parent, *this)) {
    Log::Error("SceneObject: cannot move '" + Path() + "' under '" + parent->Path() +
               "', which is the object itself or one of its descendants");
    return;
  }
  // The owning pointer of a detached root is held by someone outside the tree, so there is no list
  // to take it from.
  if (m_parent == nullptr && m_scene == nullptr) {
    Log::Error("SceneObject: '" + m_name + "' is a detached root; hand it over with AddChild or AddRoot");
    return;
  }
  if (parent == nullptr && m_scene == nullptr) {
    Log::Error("SceneObject: '" + Path() + "' is in a detached tree and has no scene to become a root of");
    return;
  }
  // Must come before the object is unhooked, as the world pose depends on the old ancestors.
  const WorldPose pose = CapturePose(m_transform);
  Scene* oldScene = m_scene;
  std::unique_ptr<SceneObject> self = TakeFromOwner();
  m_parent = parent;
  StructureChanged();
  if (parent != nullptr) {
    parent->m_children.push_back(std::move(self));
    SetSceneInTree(parent->m_scene);
  } else {
    // The check above ensures that oldScene is set here. The scene does not change, so the subtree
    // needs no new scene pointers.
    oldScene->m_roots.push_back(std::move(self));
  }
  if (keepWorldPose) RestorePose(m_transform, pose);
  m_transform.Touch();
  Entered(oldScene);
}

void SceneObject::MoveToScene(Scene& scene) {
  if (m_parent == nullptr && m_scene == nullptr) {
    Log::Error("SceneObject: '" + m_name + "' is a detached root; hand it over with Scene::AddRoot");
    return;
  }
  // Already a root there: it keeps its place among the roots. A child within the same scene goes
  // on and becomes a root.
  if (m_parent == nullptr && m_scene == &scene) return;
  const WorldPose pose = CapturePose(m_transform);
  Scene* oldScene = m_scene;
  std::unique_ptr<SceneObject> self = TakeFromOwner();
  scene.m_roots.push_back(std::move(self));
  StructureChanged();
  SetSceneInTree(&scene);
  RestorePose(m_transform, pose);
  m_transform.Touch();
  Entered(oldScene);
}

SceneObject& SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
  assert(child != nullptr && "adding a null child");
  assert(child->m_parent == nullptr && child->m_scene == nullptr && "only a detached root can be added");
  assert(!IsInTreeOf(this, *child) && "adding an object under its own descendant");
  SceneObject& added = *child;
  child->m_parent = this;
  m_children.push_back(std::move(child));
  StructureChanged();
  // Under a detached parent the scene pointers are already null and no hooks are due.
  if (m_scene != nullptr) {
    added.SetSceneInTree(m_scene);
    added.Entered(nullptr);
  }
  return added;
}

SceneObject& SceneObject::CreateChild(std::string name) {
  return AddChild(std::make_unique<SceneObject>(std::move(name)));
}

// Takes one name per level: "a/b" finds child "a", then looks for "b" under it. Among siblings of
// equal name the first wins, with no return to a later one if the rest of the path fails. An empty
// name, as in "" or "a/", gives null.
SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* current = this;
  while (current != nullptr) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    if (name.empty()) return nullptr;
    const SceneObject* next = nullptr;
    for (const auto& child : current->m_children) {
      if (child->m_name == name) {
        next = child.get();
        break;
      }
    }
    if (slash == std::string_view::npos) return const_cast<SceneObject*>(next);
    current = next;
    path.remove_prefix(slash + 1);
  }
  return nullptr;
}

std::string SceneObject::Path() const {
  std::string path = m_name;
  for (const SceneObject* o = m_parent; o != nullptr; o = o->m_parent) path = o->m_name + "/" + path;
  return path;
}

// On a detached object the component is only stored; its lifecycle waits until the tree enters a
// scene.
Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  assert(component != nullptr && "adding a null component");
  assert(component->m_owner == nullptr && "the component is on another object already");
  Component& added = *component;
  added.m_owner = this;
  m_components.push_back(std::move(component));
  StructureChanged();
  if (m_scene != nullptr) {
    if (m_destroying) {
      added.m_destroying = true;  // dies with its object, no hook of it runs
    } else {
      m_scene->GetWorld().Reconcile(added);
    }
  }
  return added;
}

}  // namespace engine

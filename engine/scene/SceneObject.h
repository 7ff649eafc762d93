#pragma once

// Scene objects and the object lifecycle.
//
// A scene is a tree of SceneObjects. Every object has a name, its own active flag, a layer, a
// Transform, components and children. A Scene owns its root objects, and every object owns its
// children and components. An object that belongs to no scene (a template prototype, a tree
// being built) is *detached*: nothing of the lifecycle below runs for it, and whoever holds its
// std::unique_ptr frees it (World::Destroy refuses a detached object and logs it).
//
// Lifecycle of a component, for objects in a live scene:
// - OnCreated: once, the first time its object is active in the hierarchy with the component on
//   it (at once for an active object, else when the object first becomes active), whether the
//   component is enabled or not. For a tree that enters a scene or becomes active at once (a
//   loaded document, a clone, an object placed under an active parent, SetActive(true) on a
//   subtree), every component of the tree is created, parents before children and components in
//   their order on the object, and only then do the OnEnabled hooks of the tree run in the same
//   order. So OnCreated may look up anything in its tree; the tree's fields and references are
//   all set. The order in which OnCreated ran is the component's creation order.
// - OnEnabled: after OnCreated, and again whenever the component becomes active and enabled
//   (SetEnabled(true), or its object becoming active in the hierarchy).
// - OnStarted: once, before the first FixedTick or Tick of the component, in the first phase 3
//   after it was enabled (see World.h for the phases): for a component enabled during Tick or
//   between frames, in the next frame, whose fixed steps come before it and so skip the
//   component. A component that is disabled before then starts later, when it is next enabled.
// - FixedTick, Tick, LateTick: every fixed step / frame while active and enabled and started,
//   ordered by UpdateOrder() and then creation order.
// - OnTriggerContact, OnCollisionContact: in a fixed step, after the physics step (see World.h),
//   once for each side of a contact that began in that step: to every component of the object
//   that holds that side's collider, in their order on the object, that is not being destroyed.
//   Enabled or not, started or not: a disabled component and one that has not started yet
//   receive contacts too (one that must ignore them while disabled checks Enabled() itself).
//   Delivery stops once a handler destroys, disables or deactivates either collider, or destroys
//   the object; a component added by a handler on that object is called in the same delivery.
// - OnDisabled: when an enabled, active component stops being so (SetEnabled(false), its object
//   or an ancestor becoming inactive, the object moving into a detached tree, or destruction);
//   in the reverse of the enabling order, so children's components before parents'. Its
//   routines stop first.
// - OnDestroyed: once, when the deferred destruction runs at the end of the frame, for components
//   that were created: first OnDisabled for the whole destroyed tree, then OnDestroyed, both in
//   the reverse of the enabling order. Then the memory goes; handles to destroyed objects and
//   components test false afterwards. Destroying twice is harmless. Destroying the world runs
//   the same end for every object still in its scenes.
//
// What a hook may do to the tree while the world walks it: create, destroy, re-parent, enable and
// disable anything. Objects and components added during a phase take part from the next phase
// that begins after they were added (a component added during Tick is not ticked in that frame);
// one removed or disabled during a phase is not called again and takes nobody's turn.
// Destruction is deferred: a destroyed object stays in the tree (and is found by object lookups,
// but skipped by the frame phases, its routines stopped and no hook of it run) until the end of
// the frame; anything added under it is destroyed with it. GetComponent and its kin no longer
// hand out components that are being destroyed.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;
class World;

class SceneObject : public Object {
 public:
  explicit SceneObject(std::string name = "Object");
  ~SceneObject() override;

  const std::string& Name() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }

  bool ActiveSelf() const { return m_activeSelf; }
  // Active itself and every ancestor active. A detached tree reports its own flags.
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  int Layer() const { return m_layer; }
  void SetLayer(int layer) { m_layer = layer; }

  Transform& GetTransform() { return m_transform; }
  const Transform& GetTransform() const { return m_transform; }

  // The scene this object lives in, or null when detached; the world of that scene.
  Scene* GetScene() const { return m_scene; }
  World* GetWorld() const;
  bool IsDestroying() const { return m_destroying; }

  // Hierarchy. The parent owns its children.
  SceneObject* Parent() const { return m_parent; }
  const std::vector<std::unique_ptr<SceneObject>>& Children() const { return m_children; }
  // Moves this object under `parent` (null: to the root of its scene), appended last. With
  // `keepWorldPose` the world position, rotation and scale stay as they are. Moving an object
  // under one of its own descendants is refused and logged.
  void SetParent(SceneObject* parent, bool keepWorldPose = true);
  // Makes this object the last root of `scene` (from wherever it is now), keeping its world pose.
  void MoveToScene(Scene& scene);
  // Takes ownership of a detached tree and appends it as the last child; returns it. A tree
  // placed in a live scene starts its lifecycle at once.
  SceneObject& AddChild(std::unique_ptr<SceneObject> child);
  // A new empty child object.
  SceneObject& CreateChild(std::string name);
  // The descendant at "a/b/c" (names of children, one level each), active or not; null if none.
  SceneObject* FindChild(std::string_view path) const;
  // The path of this object from the root of its tree ("Root/Child/Grandchild").
  std::string Path() const;

  // Counts changes of the scenes' shape and state: an object added, moved, activated,
  // deactivated or destroyed, a component added, enabled, disabled or destroyed, a scene made or
  // unloaded. Equal values mean none of that happened in between, so what is worked out from
  // the trees (the interface's draw order) can be kept. Main thread only, as the scene is.
  static std::uint64_t StructureVersion();

  // Components, in the order they were added.
  Component& AddComponent(std::unique_ptr<Component> component);
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : m_components) {
      if (auto* t = KindCast<T>(c.get()); t != nullptr && !c->m_destroying) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : m_components) {
      if (auto* t = KindCast<T>(c.get()); t != nullptr && !c->m_destroying) out.push_back(t);
    }
  }
  // This object's and its descendants' components of kind T, depth first, parents first. Without
  // `includeInactive`, inactive objects and everything below them are skipped.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    GetComponents(out);
    for (const auto& child : m_children) child->GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : m_children) {
      if (T* t = child->template GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }

 private:
  friend class Component;
  friend class Scene;

  // The component as a T, or null. A final kind has no subclasses, so comparing the exact type
  // answers the same as dynamic_cast at a fraction of its cost (the interface looks its widgets'
  // components up several times a frame).
  template <class T>
  static T* KindCast(Component* c) {
    if constexpr (std::is_final_v<T>) {
      return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  friend class World;

  static void StructureChanged();
  // Releases this object from its parent or its scene's roots (null for a detached root).
  std::unique_ptr<SceneObject> TakeFromOwner();
  void SetSceneInTree(Scene* scene);
  // After this object entered its new place: marks it for destruction under a dying parent or
  // scene, and runs the hooks its new state calls for (`oldScene`: where it was before).
  void Entered(Scene* oldScene);

  std::string m_name;
  bool m_activeSelf = true;
  bool m_destroying = false;
  int m_layer = 0;
  Transform m_transform{*this};
  SceneObject* m_parent = nullptr;
  Scene* m_scene = nullptr;
  std::vector<std::unique_ptr<SceneObject>> m_children;
  std::vector<std::unique_ptr<Component>> m_components;
};

template <class T>
T* Component::GetComponent() const {
  return Owner().GetComponent<T>();
}

}  // namespace engine

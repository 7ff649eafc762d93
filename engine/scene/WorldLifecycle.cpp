// The lifecycle machinery of the world: which hooks a change of the tree calls for, the update
// list and the deferred destruction. The rules are written down in SceneObject.h.

#include <algorithm>
#include <array>
#include <cassert>
#include <span>

#include "engine/scene/HookCall.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/WorldRegistry.h"

namespace engine {
namespace {

bool WantsCreated(const SceneObject& owner) {
  return owner.GetScene() != nullptr && owner.ActiveInHierarchy();
}

// The components of `object`'s tree whose state may change with it, parents first and in their
// order on each object. Inactive subtrees below the root and destroyed ones change nothing.
void CollectTree(SceneObject& object, std::vector<Component*>& out, bool isRoot) {
  if (object.IsDestroying() || (!isRoot && !object.ActiveSelf())) return;
  for (const auto& c : object.Components()) out.push_back(c.get());
  for (const auto& child : object.Children()) CollectTree(*child, out, false);
}

// Every component of the tree, parents first; the destruction hooks walk it backwards, so they
// run in the reverse of the order in which the tree was created and enabled.
void CollectForDestruction(SceneObject& object, std::vector<Component*>& out) {
  for (const auto& c : object.Components()) out.push_back(c.get());
  for (const auto& child : object.Children()) CollectForDestruction(*child, out);
}

}  // namespace

// Hooks run in three passes over a snapshot of the affected components, each rechecking the
// state before it calls, because any hook may change the tree under the ones still to come.
void World::Reconcile(SceneObject& root) {
  std::array<SceneObject*, 1> one{&root};
  Reconcile(one);
}

void World::Reconcile(std::span<SceneObject* const> roots) {
  Registry& registry = *m_registry;
  if (registry.reconcileLists.size() <= registry.reconcileDepth) registry.reconcileLists.emplace_back();
  std::vector<Component*>& components = registry.reconcileLists[registry.reconcileDepth];
  components.clear();
  for (SceneObject* root : roots) CollectTree(*root, components, true);
  struct Level {
    std::size_t& depth;
    explicit Level(std::size_t& d) : depth(d) { ++depth; }
    ~Level() { --depth; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
  } level(registry.reconcileDepth);
  ReconcileAll(components);
}

void World::Reconcile(Component& component) {
  if (component.m_destroying) return;
  std::array<Component*, 1> one{&component};
  ReconcileAll(one);
}

void World::ReconcileAll(std::span<Component* const> components) {
  for (std::size_t i = components.size(); i-- > 0;) {
    Component& c = *components[i];
    if ((c.m_enabledHookRan || c.m_routineCount > 0 || c.m_startQueued) && !WantsEnabled(c)) Disable(c);
  }
  for (Component* c : components) {
    if (!c->m_created && !c->m_destroying && WantsCreated(*c->m_owner)) {
      c->m_created = true;
      c->m_creationSerial = m_registry->nextSerial++;
      CallHook(*c, "OnCreated", [c] { c->OnCreated(); });
    }
  }
  for (Component* c : components) {
    if (c->m_created && !c->m_enabledHookRan && WantsEnabled(*c)) Enable(*c);
  }
}

bool World::WantsEnabled(const Component& c) {
  return c.m_enabled && !c.m_destroying && WantsCreated(*c.m_owner);
}

void World::Enable(Component& c) {
  c.m_enabledHookRan = true;
  if (c.m_started) {
    List(c);
  } else {
    QueueStart(c);
  }
  CallHook(c, "OnEnabled", [&c] { c.OnEnabled(); });
}

void World::Disable(Component& c) {
  const bool hookRan = c.m_enabledHookRan;
  c.m_enabledHookRan = false;
  UnqueueStart(c);
  Unlist(c);
  m_routines->StopAll(c);
  if (hookRan) CallHook(c, "OnDisabled", [&c] { c.OnDisabled(); });
}

void World::List(Component& c) {
  assert(c.m_updateList == Component::UpdateListState::None);
  c.m_updateOrderKey = c.UpdateOrder();
  m_registry->added.push_back({c.m_updateOrderKey, c.m_creationSerial, &c});
  c.m_updateList = Component::UpdateListState::Added;
}

void World::Unlist(Component& c) {
  Registry& r = *m_registry;
  switch (c.m_updateList) {
    case Component::UpdateListState::None:
      return;
    case Component::UpdateListState::Added: {
      auto it =
          std::find_if(r.added.begin(), r.added.end(), [&c](const auto& e) { return e.component == &c; });
      assert(it != r.added.end());
      r.added.erase(it);
      break;
    }
    case Component::UpdateListState::Listed: {
      const Registry::Entry key{c.m_updateOrderKey, c.m_creationSerial, &c};
      auto it = std::lower_bound(r.listed.begin(), r.listed.end(), key, Registry::Before);
      assert(it != r.listed.end() && it->component == &c && "the update list lost a component");
      // A walk may be going over the list: leave a hole rather than move the others.
      it->component = nullptr;
      r.listedHasHoles = true;
      break;
    }
  }
  c.m_updateList = Component::UpdateListState::None;
}

void World::FlushUpdateList() {
  Registry& r = *m_registry;
  if (r.listedHasHoles) {
    std::erase_if(r.listed, [](const auto& e) { return e.component == nullptr; });
    r.listedHasHoles = false;
  }
  if (r.added.empty()) return;
  std::sort(r.added.begin(), r.added.end(), Registry::Before);
  for (auto& e : r.added) e.component->m_updateList = Component::UpdateListState::Listed;
  r.mergeBuffer.clear();
  std::merge(r.listed.begin(), r.listed.end(), r.added.begin(), r.added.end(),
             std::back_inserter(r.mergeBuffer), Registry::Before);
  std::swap(r.listed, r.mergeBuffer);
  r.mergeBuffer.clear();
  r.added.clear();
}

void World::QueueStart(Component& c) {
  if (c.m_startQueued) return;
  c.m_startQueued = true;
  m_registry->startQueue.push_back(&c);
}

void World::UnqueueStart(Component& c) {
  if (!c.m_startQueued) return;
  c.m_startQueued = false;
  Registry& r = *m_registry;
  if (auto it = std::find(r.startQueue.begin(), r.startQueue.end(), &c); it != r.startQueue.end()) {
    r.startQueue.erase(it);
  } else if (auto run = std::find(r.startRunning.begin(), r.startRunning.end(), &c);
             run != r.startRunning.end()) {
    *run = nullptr;  // phase 3 is going over this batch
  }
}

void World::RunStarts() {
  Registry& r = *m_registry;
  // Components enabled by an OnStarted start in the same phase, in the next batch.
  while (!r.startQueue.empty()) {
    std::swap(r.startQueue, r.startRunning);
    for (std::size_t i = 0; i < r.startRunning.size(); ++i) {
      Component* c = r.startRunning[i];
      if (c == nullptr) continue;
      r.startRunning[i] = nullptr;
      c->m_startQueued = false;
      c->m_started = true;
      List(*c);
      CallHook(*c, "OnStarted", [c] { c->OnStarted(); });
    }
    r.startRunning.clear();
  }
}

void World::MarkDestroying(SceneObject& object) {
  object.m_destroying = true;
  SceneObject::StructureChanged();
  for (const auto& c : object.m_components) MarkDestroying(*c);
  for (const auto& child : object.m_children) {
    if (!child->m_destroying) MarkDestroying(*child);
  }
}

void World::MarkDestroying(Component& c) {
  if (c.m_destroying) return;
  c.m_destroying = true;
  SceneObject::StructureChanged();
  UnqueueStart(c);
  Unlist(c);
  m_routines->StopAll(c);
}

void World::QueueDestroy(SceneObject& object) {
  m_registry->pendingDestroys.push_back(object.SelfHandle());
}

void World::DestroyNow(SceneObject& object) {
  // Anything placed under the object since it was marked dies with it. A hook may move a live
  // object under the dying tree while its end runs, so go over the tree again until a pass
  // finds nobody left to end.
  MarkDestroying(object);
  std::vector<Component*> components;
  for (bool anyHookRan = true; anyHookRan;) {
    anyHookRan = false;
    components.clear();
    CollectForDestruction(object, components);
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
      Component* c = *it;
      if (c->m_enabledHookRan) {
        c->m_enabledHookRan = false;
        anyHookRan = true;
        CallHook(*c, "OnDisabled", [c] { c->OnDisabled(); });
      }
    }
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
      Component* c = *it;
      // Cleared so that a component ends once, even if a hook moves it out of the dying tree.
      if (c->m_created) {
        c->m_created = false;
        anyHookRan = true;
        CallHook(*c, "OnDestroyed", [c] { c->OnDestroyed(); });
      }
    }
  }
  std::unique_ptr<SceneObject> self = object.TakeFromOwner();
  assert(self != nullptr && "a destroyed object has no owner");
  self.reset();
}

void World::DestroyNow(Component& c) {
  MarkDestroying(c);
  if (c.m_enabledHookRan) {
    c.m_enabledHookRan = false;
    CallHook(c, "OnDisabled", [&c] { c.OnDisabled(); });
  }
  if (c.m_created) {
    c.m_created = false;
    CallHook(c, "OnDestroyed", [&c] { c.OnDestroyed(); });
  }
  auto& list = c.m_owner->m_components;
  auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
  assert(it != list.end());
  list.erase(it);
  SceneObject::StructureChanged();
}

void World::FinishFrame() {
  Registry& r = *m_registry;
  // Destruction hooks may destroy or unload more; all of it goes in this frame.
  while (!r.pendingDestroys.empty() || !r.pendingUnloads.empty()) {
    for (std::size_t i = 0; i < r.pendingDestroys.size(); ++i) {
      Object* target = r.pendingDestroys[i].Resolve();  // gone already if its parent went first
      if (auto* object = dynamic_cast<SceneObject*>(target)) {
        DestroyNow(*object);
      } else if (auto* component = dynamic_cast<Component*>(target)) {
        DestroyNow(*component);
      }
    }
    r.pendingDestroys.clear();
    for (std::size_t i = 0; i < r.pendingUnloads.size(); ++i) {
      Scene* scene = r.pendingUnloads[i];
      while (!scene->m_roots.empty()) DestroyNow(*scene->m_roots.back());
      std::erase_if(m_scenes, [scene](const auto& s) { return s.get() == scene; });
      SceneObject::StructureChanged();
    }
    r.pendingUnloads.clear();
  }
}

}  // namespace engine

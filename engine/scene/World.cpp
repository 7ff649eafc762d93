/*
 * Keeps the loaded scenes and drives them one frame at a time. New roots are attached first and
 * only then handed to the lifecycle code for their hooks, while Destroy and UnloadScene just mark
 * and queue, leaving the freeing to FinishFrame near the end of RunFrame. Hooks and systems can
 * change the lists being walked, so removals leave nulls that are compacted later.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/HookCall.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/WorldRegistry.h"

namespace engine {
namespace {

World* g_current = nullptr;

// The first active object named `name` in the tree of `object` (itself included), depth first.
SceneObject* FindActiveByName(SceneObject& object, std::string_view name) {
  // An inactive object hides its whole subtree, even children that are active themselves.
  if (!object.ActiveSelf()) return nullptr;
  if (object.Name() == name) return &object;
  for (const auto& child : object.Children()) {
    if (SceneObject* found = FindActiveByName(*child, name)) return found;
  }
  return nullptr;
}

// The active object at `path` ("a/b") below `object`, trying every child of a matching name.
SceneObject* FindActiveByPath(SceneObject& object, std::string_view path) {
  const std::size_t slash = path.find('/');
  const std::string_view name = path.substr(0, slash);
  for (const auto& child : object.Children()) {
    if (!child->ActiveSelf() || child->Name() != name) continue;
    if (slash == std::string_view::npos) return child.get();
    // A failed branch does not end the search: for "a/b", a first "a" without an active "b" is
    // passed over and the next "a" is tried.
    if (SceneObject* found = FindActiveByPath(*child, path.substr(slash + 1))) return found;
  }
  return nullptr;
}

}  // namespace

Scene::Scene(World& world, std::string name) : m_world(world), m_name(std::move(name)) {}

Scene::~Scene() = default;

SceneObject& Scene::CreateObject(std::string name) {
  return AddRoot(std::make_unique<SceneObject>(std::move(name)));
}

SceneObject& Scene::AddRoot(std::unique_ptr<SceneObject> root) {
  assert(root != nullptr && "adding a null root");
  assert(root->m_parent == nullptr && root->m_scene == nullptr && "only a detached root can be added");
  SceneObject& added = *root;
  m_roots.push_back(std::move(root));
  SceneObject::StructureChanged();
  // The scene must be set before the lifecycle starts, because WantsCreated turns down components
  // whose object has none.
  added.SetSceneInTree(this);
  added.Entered(nullptr);
  return added;
}

void Scene::AddRoots(std::vector<std::unique_ptr<SceneObject>> roots) {
  std::vector<SceneObject*> added;
  added.reserve(roots.size());
  for (auto& root : roots) {
    assert(root != nullptr && root->m_parent == nullptr && root->m_scene == nullptr &&
           "only detached roots can be added");
    added.push_back(root.get());
    m_roots.push_back(std::move(root));
    SceneObject::StructureChanged();
    added.back()->SetSceneInTree(this);
    // Marked roots are skipped by CollectTree, so no creation hooks run for them; they are freed
    // along with the scene.
    if (m_unloading) m_world.MarkDestroying(*added.back());
  }
  // One call after the loop, so that an OnCreated hook already finds all the other roots in place.
  m_world.Reconcile(added);
}

World::World() : m_registry(std::make_unique<Registry>()), m_routines(std::make_unique<RoutineScheduler>()) {
  assert(g_current == nullptr && "only one world exists at a time");
  g_current = this;
  Time::Reset();
}

World::~World() {
  assert(!m_inFrame && "the world is destroyed inside its own frame");
  // Every object still alive ends as a destroyed one would, so components can let go of what
  // they registered elsewhere. Hooks may add objects meanwhile; they end too.
  for (;;) {
    // Searched afresh each round, since a hook may add to any scene. Newest goes first: scenes
    // holding (r1, r2) and (r3) end as r3, r2, r1.
    auto it =
        std::find_if(m_scenes.rbegin(), m_scenes.rend(), [](const auto& s) { return !s->m_roots.empty(); });
    if (it == m_scenes.rend()) break;
    DestroyNow(*(*it)->m_roots.back());
  }
  m_scenes.clear();
  SceneObject::StructureChanged();
  m_systems.clear();
  while (!m_ownedSystems.empty()) m_ownedSystems.pop_back();
  // The scheduler has to outlive the objects, because MarkDestroying stops each component's
  // routines through it.
  m_routines.reset();
  g_current = nullptr;
}

World* World::Current() {
  return g_current;
}

Scene& World::CreateScene(std::string name) {
  m_scenes.push_back(std::make_unique<Scene>(*this, std::move(name)));
  SceneObject::StructureChanged();
  return *m_scenes.back();
}

Scene* World::FindScene(std::string_view name) const {
  for (const auto& scene : m_scenes) {
    if (scene->Name() == name) return scene.get();
  }
  return nullptr;
}

void World::UnloadScene(Scene& scene) {
  if (!m_scenes.empty() && m_scenes.front().get() == &scene) {
    Log::Warning("World: the start-up scene '" + scene.Name() + "' stays loaded for the whole run");
    return;
  }
  // The queue holds plain pointers, so a second entry for the same scene would be used after
  // FinishFrame had freed it.
  if (scene.m_unloading) return;
  scene.m_unloading = true;
  for (const auto& root : scene.m_roots) {
    if (!root->m_destroying) MarkDestroying(*root);
  }
  m_registry->pendingUnloads.push_back(&scene);
}

SceneObject* World::Find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  const std::size_t slash = nameOrPath.find('/');
  for (const auto& scene : m_scenes) {
    for (const auto& root : scene->m_roots) {
      // A plain name is searched at every depth, a path only from the roots. Scenes are tried in
      // creation order.
      if (slash == std::string_view::npos) {
        if (SceneObject* found = FindActiveByName(*root, nameOrPath)) return found;
      } else if (root->ActiveSelf() && root->Name() == nameOrPath.substr(0, slash)) {
        if (SceneObject* found = FindActiveByPath(*root, nameOrPath.substr(slash + 1))) return found;
      }
    }
  }
  return nullptr;
}

void World::Destroy(SceneObject& object) {
  if (object.m_scene == nullptr) {
    Log::Warning("World: '" + object.Path() + "' is detached; its owner frees it, Destroy does nothing");
    return;
  }
  // Marking covers the whole subtree, so a child of an object already marked returns here and gets
  // no entry of its own.
  if (object.m_destroying) return;
  MarkDestroying(object);
  // A handle rather than a pointer, because the object may be freed with its parent before its
  // turn comes.
  m_registry->pendingDestroys.push_back(object.SelfHandle());
}

void World::Destroy(Component& component) {
  if (component.m_owner == nullptr || component.m_owner->m_scene == nullptr) {
    Log::Warning("World: a component of a detached object is freed by its owner; Destroy does nothing");
    return;
  }
  if (component.m_destroying) return;
  MarkDestroying(component);
  m_registry->pendingDestroys.push_back(component.SelfHandle());
}

void World::RunFrame(float unscaledSeconds) {
  assert(!m_inFrame && "RunFrame called from inside a frame");
  m_inFrame = true;
  Time::BeginFrame(unscaledSeconds);
  Registry& r = *m_registry;

  // Systems may be removed while they run: a removed one leaves a null until the frame ends.
  // A system runs callbacks of its own (the UI's button and pointer callbacks): what they throw
  // ends that system's phase for this frame, not the frame.
  auto forEachSystem = [this](std::string_view phase, auto&& call) {
    // Indexed, with the size read each time, because a system may add another while it runs; the
    // new one then joins the same phase.
    for (std::size_t i = 0; i < m_systems.size(); ++i) {
      WorldSystem* s = m_systems[i];
      if (s == nullptr) continue;
      Contained(
          phase, [s] { return "World system " + TypeDisplayName(typeid(*s)); }, [&call, s] { call(*s); });
    }
  };

  // A walk goes over the length the list had when it began; see WorldRegistry.h.
  auto walk = [this, &r](void (Component::*hook)(), std::string_view name) {
    // Merges components listed since the last walk: one started by RunStarts gets its Tick in this
    // frame, and one re-enabled during Tick gets LateTick.
    FlushUpdateList();
    const std::size_t count = r.listed.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (Component* c = r.listed[i].component) CallHook(*c, name, [c, hook] { (c->*hook)(); });
    }
  };

  forEachSystem("BeginFrame", [](WorldSystem& s) { s.BeginFrame(); });

  m_fixedAccumulator += static_cast<double>(Time::DeltaTime());
  const double step = static_cast<double>(Time::FixedDeltaTime());
  int steps = 0;
  // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over to the next frame.
  while (m_fixedAccumulator >= step) {
    if (steps == m_maxFixedSteps) {
      // A long frame (a stall, a debugger) would otherwise be caught up over many frames.
      m_fixedAccumulator = std::fmod(m_fixedAccumulator, step);
      break;
    }
    Time::BeginFixedStep();
    walk(&Component::FixedTick, "FixedTick");
    forEachSystem("FixedStep", [step](WorldSystem& s) { s.FixedStep(static_cast<float>(step)); });
    Time::EndFixedStep();
    m_fixedAccumulator -= step;
    ++steps;
  }

  // Comes after the fixed steps, so a new component gets its first Tick before its first
  // FixedTick.
  RunStarts();
  walk(&Component::Tick, "Tick");
  m_routines->ResumeFrame();
  walk(&Component::LateTick, "LateTick");

  forEachSystem("Render", [](WorldSystem& s) { s.Render(); });
  m_routines->ResumeEndOfFrame();
  // Objects destroyed earlier in the frame stay allocated until here, so pointers to them held by
  // the phases above remain valid.
  FinishFrame();

  // Waits until after FinishFrame, whose destruction hooks may still remove systems.
  if (m_systemsRemoved) {
    std::erase(m_systems, nullptr);
    m_systemsRemoved = false;
  }
  m_inFrame = false;
}

void World::AddSystem(WorldSystem& system) {
  // Adding a system twice has no effect. One removed and added again within a frame goes to the
  // end, as its old slot is now null.
  if (std::find(m_systems.begin(), m_systems.end(), &system) == m_systems.end()) m_systems.push_back(&system);
}

WorldSystem& World::AdoptSystem(std::unique_ptr<WorldSystem> system) {
  WorldSystem& adopted = *system;
  m_ownedSystems.push_back(std::move(system));
  AddSystem(adopted);
  return adopted;
}

void World::RemoveSystem(WorldSystem& system) {
  auto it = std::find(m_systems.begin(), m_systems.end(), &system);
  if (it == m_systems.end()) return;
  // Erasing would shift the list under forEachSystem: if B in (A, B, C) removed itself, C would
  // move to B's index and be skipped. An adopted system is no longer driven but stays owned by the
  // world.
  if (m_inFrame) {
    *it = nullptr;
    m_systemsRemoved = true;
  } else {
    m_systems.erase(it);
  }
}

void World::RequestQuit(int exitCode) {
  // Only records the request, so the current frame runs to its end; a later call replaces the exit
  // code.
  m_quitRequested = true;
  m_exitCode = exitCode;
}

}  // namespace engine

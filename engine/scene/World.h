#pragma once

// The world: the loaded scenes and the frame loop.
//
// One rendered frame (headless runs the same loop), RunFrame(dt):
//   1. systems' BeginFrame: platform events and input sampling;
//   2. fixed steps while the accumulator holds one (at most MaxFixedStepsPerFrame; the rest of
//      the time is dropped): FixedTick of every started component, then the systems' fixed step
//      (physics, which then dispatches its trigger and collision contacts);
//   3. OnStarted of components that have not started (repeated until none is left);
//   4. Tick, ordered by UpdateOrder() and then creation order (the game entry, then the
//      application framework, then everything else);
//   5. frame routines resumed (next-frame and timed waits);
//   6. LateTick (the camera aims here);
//   7. systems' Render, end-of-frame routines, then deferred destruction and scene unloads.
// The clock (engine/core/Time.h) advances at the start of each frame by the unscaled time given
// to RunFrame; the fixed accumulator takes the scaled time.
// An exception that escapes a component's hook (any of them, contacts included) or a system's
// phase ends that one call: it is logged as one error naming the object, the component and the
// hook, and the walk goes on with the next call (engine/core/Contained.h).

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/SceneObject.h"

namespace engine {

class World;

// A loaded scene: it owns its root objects.
class Scene {
 public:
  Scene(World& world, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return m_name; }
  World& GetWorld() const { return m_world; }
  const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return m_roots; }

  // A new empty root object, created (its hooks run) at once.
  SceneObject& CreateObject(std::string name);
  // Takes a detached tree as a new root; its lifecycle starts at once.
  SceneObject& AddRoot(std::unique_ptr<SceneObject> root);
  // Takes several detached trees as new roots, in order, entering the scene as one tree does:
  // every OnCreated of all of them before the first OnEnabled (a loaded scene document).
  void AddRoots(std::vector<std::unique_ptr<SceneObject>> roots);

 private:
  friend class World;
  friend class SceneObject;
  World& m_world;
  std::string m_name;
  std::vector<std::unique_ptr<SceneObject>> m_roots;
  bool m_unloading = false;  // an unload is pending: everything in it dies at the end of the frame
};

// Something the frame loop drives besides components: input, physics, rendering.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void BeginFrame() {}
  virtual void FixedStep(float /*seconds*/) {}
  virtual void Render() {}
};

class World {
 public:
  // A world resets the clock and becomes the current one; only one exists at a time.
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that exists now, or null.
  static World* Current();

  // Scenes. The first scene created is the start-up scene, kept for the whole run.
  Scene& CreateScene(std::string name);
  Scene* FindScene(std::string_view name) const;
  const std::vector<std::unique_ptr<Scene>>& Scenes() const { return m_scenes; }
  // Destroys every object of the scene at the end of the frame and then removes the scene. The
  // start-up scene is never unloaded (refused and logged).
  void UnloadScene(Scene& scene);

  // The first active object with this name, searching the roots of every scene and their
  // descendants; "a/b" names a path from a root. Inactive objects are not found.
  SceneObject* Find(std::string_view nameOrPath) const;

  // Deferred destruction (end of the frame). Destroying a component leaves its object alone.
  // Detached objects are freed by their owner; destroying one here is refused and logged.
  void Destroy(SceneObject& object);
  void Destroy(Component& component);

  // Runs one frame of `unscaledSeconds` real time (phases above). Not from inside a frame.
  void RunFrame(float unscaledSeconds);
  bool InFrame() const { return m_inFrame; }

  int MaxFixedStepsPerFrame() const { return m_maxFixedSteps; }
  void SetMaxFixedStepsPerFrame(int steps) { m_maxFixedSteps = steps < 1 ? 1 : steps; }

  // Systems are driven in the order added; the world does not own the ones added here.
  void AddSystem(WorldSystem& system);
  void RemoveSystem(WorldSystem& system);
  // A system the world owns (a module's per-world system made on demand, such as physics): driven
  // like an added one, and destroyed after every scene object has ended, in the reverse order of
  // adoption. Returns it.
  WorldSystem& AdoptSystem(std::unique_ptr<WorldSystem> system);
  // The first owned system of kind T, or null.
  template <class T>
  T* FindOwnedSystem() const {
    for (const auto& s : m_ownedSystems) {
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    }
    return nullptr;
  }

  // The application asks to stop with an exit code; the main loop reads it after each frame.
  void RequestQuit(int exitCode);
  bool QuitRequested() const { return m_quitRequested; }
  int ExitCode() const { return m_exitCode; }

  RoutineScheduler& Routines() { return *m_routines; }

 private:
  friend class SceneObject;
  friend class Component;
  friend class Scene;
  struct Registry;  // the world's lists of components by phase (WorldRegistry.h, private)

  // Lifecycle machinery (WorldLifecycle.cpp).
  // Runs the hooks that the current state of `root`'s tree (or of one component) calls for.
  void Reconcile(SceneObject& root);
  void Reconcile(std::span<SceneObject* const> roots);
  void Reconcile(Component& component);
  void ReconcileAll(std::span<Component* const> components);
  static bool WantsEnabled(const Component& component);
  void Enable(Component& component);
  void Disable(Component& component);
  void List(Component& component);    // into the update list, from the next phase
  void Unlist(Component& component);  // out of it at once
  void QueueStart(Component& component);
  void UnqueueStart(Component& component);
  void FlushUpdateList();
  void MarkDestroying(SceneObject& object);
  void MarkDestroying(Component& component);
  void QueueDestroy(SceneObject& object);  // already marked; freed at the end of the frame
  void DestroyNow(SceneObject& object);
  void DestroyNow(Component& component);
  void RunStarts();
  void FinishFrame();  // deferred destruction and scene unloads

  std::vector<std::unique_ptr<Scene>> m_scenes;
  std::vector<WorldSystem*> m_systems;
  std::vector<std::unique_ptr<WorldSystem>> m_ownedSystems;
  std::unique_ptr<Registry> m_registry;
  std::unique_ptr<RoutineScheduler> m_routines;
  double m_fixedAccumulator = 0.0;
  int m_maxFixedSteps = 8;
  bool m_quitRequested = false;
  int m_exitCode = 0;
  bool m_inFrame = false;
  bool m_systemsRemoved = false;  // systems removed during a frame leave a null to compact
};

}  // namespace engine

#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "framework/IManager.h"

namespace engine {
class SceneObject;
}

namespace Brindle {

// One-shot particle effects played at a world position, with their instances recycled: the
// first play of a name loads the effect's template ("Effect/" + name) and instantiates it, and
// every instance comes back to a per-name first-in, first-out pool after the time its play
// gave, so later plays reuse pooled instances without loading. Instances are scene objects
// under "EffectRoot"; the scene owns them and the pool only refers to them.
class EffectManager : public TovikFrameWork::IManager<EffectManager> {
 public:
  // Folder prefix of the effect templates.
  inline static const std::string path = "Effect/";

  EffectManager();
  ~EffectManager() override;

  // Makes the empty pool, then registers as every manager does.
  void Init() override;
  // Unregisters, destroys every pooled instance and drops the pool. Instances playing now are
  // left alone; their recovery timers then do nothing.
  void Dispose() override;

  // Plays `effectName` at world position `pos` and returns it to the pool `autoRecoverTime`
  // seconds of scaled time later (at once for 0 or less). Returns the reused instance, or null
  // when a new one is being loaded (it plays when the load completes).
  engine::SceneObject* Play(const engine::Vec3& pos, std::string_view effectName, float autoRecoverTime);
  // Loads instances of `effectName` into its pool until `count` have been made (pooled, playing
  // or loading), so that the plays of a level take them from the pool: a first load then never
  // completes in a run's frame. Each parks inactive under the effect root.
  void Preload(std::string_view effectName, std::size_t count);
  // Takes the oldest pooled instance of `effectName` out of the pool; null when none is pooled.
  engine::SceneObject* GetEffet(std::string_view effectName);
  // Loads the template of `efxName`, instantiates it at its own position and calls `callBack`
  // with the new instance. A failed load is logged and `callBack` is not called.
  void GenerateEffect(std::string_view efxName, std::function<void(engine::SceneObject&)> callBack);
  // Queues `go` under its current object name for reuse.
  void Recover(engine::SceneObject& go);
  // Starts / stops emission of every particle emitter on `go` and its active descendants, each
  // with its own sub-emitters; stopped particles live out their lifetime.
  void PlayParticleSystem(engine::SceneObject& go);
  void StopPlayParticleSystem(engine::SceneObject& go);

  // Inspection: the number of pooled instances of `effectName`; the effect root, or null.
  std::size_t PooledCount(std::string_view effectName) const;
  engine::SceneObject* Root() const;

 private:
  using Pool = std::map<std::string, std::deque<engine::Handle<engine::SceneObject>>, std::less<>>;

  // The effect root: the one found or made before, else the first active "EffectRoot", else a
  // new one in the start-up scene. Null when the world has no scene.
  engine::SceneObject* EnsureRoot();
  std::size_t& MadeCount(std::string_view effectName);
  // Names, places, activates and starts `efx`, and arms its recovery timer.
  void StartInstance(engine::SceneObject& efx, const engine::Vec3& pos, const std::string& effectName,
                     float autoRecoverTime);

  std::unique_ptr<Pool> m_dicEffects;                      // null before Init and after Dispose
  std::map<std::string, std::size_t, std::less<>> m_made;  // instances asked for, by effect
  std::mutex m_lock;                                       // held while Recover appends
  engine::Handle<engine::SceneObject> EffectRoot;          // NOLINT(readability-identifier-naming)
};

}  // namespace Brindle

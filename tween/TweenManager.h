#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "tween/Tween.h"

namespace engine {
class Transform;
}

namespace tween {

// Owns and advances tweens. Records are pooled: once the pool has grown to the number of tweens
// alive at once, creating, running and finishing tweens allocates nothing (callbacks are
// std::function; small captures, a pointer or two, fit inside them).
//
// Each Update advances every playing tween by the frame time (scaled, or unscaled for tweens that
// ignore the time scale) and runs the callbacks that come due, in the order the tweens were
// created. Tweens made by those callbacks first move in the next Update. Records are released at
// the end of an Update, so a callback may kill or create any tween, its own included.
//
// Default() is the manager the game uses; it is driven by the current world's frames (a hidden
// driver object in the start-up scene, made when the first tween is created there, ticking after
// the other components). When that world goes, its tweens are killed without their callbacks.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // The process-wide manager, driven by the current world.
  static TweenManager& Default();

  // Local scale of the transform's object toward `target` over `seconds`.
  Tween ScaleTo(engine::Transform& transform, engine::Vec3 target, float seconds);
  // World position of the transform's object toward `target` over `seconds`.
  Tween MoveTo(engine::Transform& transform, engine::Vec3 target, float seconds);
  // Local position of the transform's object toward `target` over `seconds`.
  Tween LocalMoveTo(engine::Transform& transform, engine::Vec3 target, float seconds);
  // Shakes the local scale around its value at the start and ends exactly on it: `vibrato` swings
  // toward start + `punch` (at least 1), the first one reaching it, each later one smaller; between
  // them the scale swings past the start by `elasticity` (0..1) of the swing. Eases that overshoot
  // are held to [0, 1] for a punch.
  Tween PunchScale(engine::Transform& transform, engine::Vec3 punch, float seconds, int vibrato = 10,
                   float elasticity = 1.0f);
  // A value read through `getter` when the tween starts and written through `setter` on every
  // update, toward `end` over `seconds`. Both must be set: an empty one is logged and gives a
  // stale handle. Tie the tween to the owner of the value with SetTarget.
  Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float seconds);
  Tween To(std::function<engine::Vec3()> getter, std::function<void(const engine::Vec3&)> setter,
           engine::Vec3 end, float seconds);
  Tween To(std::function<engine::Color()> getter, std::function<void(const engine::Color&)> setter,
           engine::Color end, float seconds);
  // Runs `callback` once `seconds` of scaled (or, with `ignoreTimeScale`, unscaled) frame time
  // have passed, at the earliest in the next Update.
  Tween DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale = false);
  // An empty sequence (see Sequence).
  Sequence NewSequence();

  // Kills every tween tied to `target` (a sequence with such a step goes whole); with `complete`
  // they jump to their end and run their callbacks first. Returns how many were killed.
  int Kill(const engine::Object& target, bool complete = false);
  // Kills every tween, without callbacks.
  void KillAll();

  // Advances the tweens by one frame: `deltaSeconds` scaled, `unscaledDeltaSeconds` real time.
  // Not from inside a tween callback (refused and logged).
  void Update(float deltaSeconds, float unscaledDeltaSeconds);

  // Tweens and sequences playing on their own (not inside a sequence) that are still active.
  std::size_t ActiveCount() const;
  // Records in the pool, in use or free.
  std::size_t PoolSize() const { return m_records.size(); }

 private:
  friend class Tween;
  friend class Sequence;
  struct Record;
  struct Step;
  enum class Kind : std::uint8_t;

  Record* Find(std::uint32_t index, std::uint32_t generation) const;
  Record* FindActive(const Tween& handle) const;
  std::uint32_t Acquire(Kind kind);
  Tween Make(Kind kind, engine::Transform* transform, float seconds);
  void Release(std::uint32_t index);
  void AttachDriver();

  // Moves a record to `elapsed` seconds since its start (delay included) and applies its value.
  // False when its target is gone and it must be killed.
  bool Seek(Record& record, float elapsed);
  bool SeekSequence(Record& record, float elapsed);
  bool RunSteps(Record& sequence, float position);
  void Rewind(Record& record);
  void RewindSteps(Record& sequence);
  Step& NewStep(Record& sequence);  // appended to the sequence's chain
  void Capture(Record& record);
  void Apply(Record& record, float progress);
  bool TargetGone(const Record& record) const;
  float Length(const Record& record) const;  // delay plus all passes (one pass for an endless one)
  bool ReachedEnd(const Record& record, float elapsed) const;  // all passes done (never when endless)
  // Runs a game callback (`what` names it in the log); what it throws is logged and stops there.
  static void CallContained(std::string_view what, const std::function<void()>& callback);
  void RunCompletion(Record& record);
  void MarkDead(Record& record);
  void Finish(Record& record);  // jump to the end and run the callbacks
  void KillRecord(Record& record, bool complete);
  bool AddStep(const Sequence& sequence, const Tween& tween, int where, float at);
  void AddCallbackStep(const Sequence& sequence, std::function<void()> callback);
  void Sweep();

  std::vector<std::unique_ptr<Record>> m_records;
  std::vector<std::uint32_t> m_free;  // released record indices
  // Sequence steps of every sequence, pooled like the records (each sequence chains its own).
  std::vector<std::unique_ptr<Step>> m_steps;
  std::vector<std::uint32_t> m_freeSteps;
  std::vector<std::uint32_t> m_playing;  // records playing on their own, in creation order
  int m_busy = 0;                        // nested operations that run callbacks
  bool m_updating = false;
  engine::HandleBase m_driver;  // the driver object of the default manager
};

// The default manager's operations, for game code.
inline Tween ScaleTo(engine::Transform& transform, engine::Vec3 target, float seconds) {
  return TweenManager::Default().ScaleTo(transform, target, seconds);
}
inline Tween MoveTo(engine::Transform& transform, engine::Vec3 target, float seconds) {
  return TweenManager::Default().MoveTo(transform, target, seconds);
}
inline Tween LocalMoveTo(engine::Transform& transform, engine::Vec3 target, float seconds) {
  return TweenManager::Default().LocalMoveTo(transform, target, seconds);
}
inline Tween PunchScale(engine::Transform& transform, engine::Vec3 punch, float seconds, int vibrato = 10,
                        float elasticity = 1.0f) {
  return TweenManager::Default().PunchScale(transform, punch, seconds, vibrato, elasticity);
}
inline Tween DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale = false) {
  return TweenManager::Default().DelayedCall(seconds, std::move(callback), ignoreTimeScale);
}
inline Sequence NewSequence() {
  return TweenManager::Default().NewSequence();
}
inline int Kill(const engine::Object& target, bool complete = false) {
  return TweenManager::Default().Kill(target, complete);
}

}  // namespace tween

#pragma once

#include <cstdint>
#include <functional>

#include "tween/Ease.h"

namespace engine {
class Object;
}

namespace tween {

class TweenManager;

// How a looping tween starts its next pass: from its start again, or back the way it came.
enum class LoopType : std::uint8_t { Restart, Yoyo };

// A handle to a tween of a TweenManager: an index into its pool and the generation of that
// record. Handles are plain values; once the tween has finished or been killed the handle is
// stale and every operation on it does nothing, even after the record is reused by another tween.
// A handle must not outlive its manager (the default manager lives for the whole process).
//
// Setters return the handle so that calls chain: ScaleTo(t, s, 0.1f).SetEase(Ease::OutBack).
// Delay, ease and loops take effect when set before the tween starts (its first update after the
// delay); OnComplete and SetUpdate may be changed at any time.
class Tween {
 public:
  Tween() = default;

  // Created and neither finished nor killed.
  bool IsActive() const;
  // Active and not paused (a tween inside a sequence follows its sequence).
  bool IsPlaying() const;

  // The ease of the tween's pass (default out-quad). A sequence ignores its own ease.
  Tween& SetEase(Ease ease);
  // Seconds to wait before the tween starts; it takes its start value when the wait is over.
  // Negative values are taken as 0.
  Tween& SetDelay(float seconds);
  // Number of passes; -1 repeats without end, 0 is taken as 1. A sequence always restarts.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // True: advance with the unscaled frame time, so a time scale of 0 does not stop it.
  // A tween inside a sequence runs on its sequence's time.
  Tween& SetUpdate(bool ignoreTimeScale);
  // Ties the tween to a scene object or component: once that is destroyed the tween is killed
  // without its callbacks, and Kill(target) finds it. Tweens of a transform are tied to its
  // object already.
  Tween& SetTarget(const engine::Object& target);
  // Runs once when the tween finishes (again after each pass of an enclosing sequence's loops);
  // replaces an earlier one. Not run when the tween is killed without completing.
  Tween& OnComplete(std::function<void()> callback);

  // Freeze and continue. A tween inside a sequence is paused with its sequence only.
  void Pause();
  void Play();
  // Stops the tween for good. With `complete` it first jumps to its end value and runs its
  // completion callbacks (an endless tween ends its current pass).
  void Kill(bool complete = false);

  // Seconds of one pass; 0 for a stale handle.
  float Duration() const;

  friend bool operator==(const Tween& a, const Tween& b) {
    return a.m_manager == b.m_manager && a.m_index == b.m_index && a.m_generation == b.m_generation;
  }

 protected:
  friend class TweenManager;
  Tween(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
      : m_manager(manager), m_index(index), m_generation(generation) {}

  TweenManager* m_manager = nullptr;
  std::uint32_t m_index = 0;
  std::uint32_t m_generation = 0;  // 0 never names a live record
};

// A timeline of tweens, intervals and callbacks. Steps are added before the sequence starts
// (its first update); a tween added to a sequence stops playing on its own and runs when the
// sequence reaches it, taking its start value then (so a step begins where the previous one
// left off). Adding steps to a started sequence is refused and logged.
class Sequence : public Tween {
 public:
  Sequence() = default;

  // Places `tween` after everything added so far.
  Sequence& Append(Tween tween);
  // Places `tween` at the start of the step added last, so the two run together.
  Sequence& Join(Tween tween);
  // Places `tween` at `seconds` from the sequence's start.
  Sequence& Insert(float seconds, Tween tween);
  // Waits `seconds` after everything added so far.
  Sequence& AppendInterval(float seconds);
  // Runs `callback` when the sequence reaches the end of everything added so far.
  Sequence& AppendCallback(std::function<void()> callback);

 private:
  friend class TweenManager;
  Sequence(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
      : Tween(manager, index, generation) {}
};

}  // namespace tween

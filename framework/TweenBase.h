#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "framework/IMotion.h"
#include "framework/TweenFinishEvent.h"
#include "framework/TweenModeType.h"

namespace engine {
class RectTransform;
}

namespace TovikFrameWork {

// Base of the tween components: each member animates one property of its object from a start
// value to an end value over `Duration` seconds, once, looping or back and forth, after an
// optional `Delay`. The base keeps the clock and the flags and animates nothing itself.
//
// Per frame (while the component is enabled and its object active), unless over or paused: the
// delay is counted first (the frame that completes it does not advance the pass), then the
// position moves by the frame time in the current direction, OnRun applies the value for the
// progress, and on reaching the end it moves toward (Duration forward, 0 backward) the mode
// decides: PingPong reverses, Loop goes back to 0, Once finishes and runs FinishEvent, then
// EditorFinishEvent. A new component runs from its zero
// counters without Play; enabling it plays it from the start only with IsPlayOnActive.
class TweenBase : public engine::Component, public IMotion {
 public:
  TweenBase() = default;

  TweenModeType ModelType = TweenModeType::Once;
  bool IsPlayOnActive = false;  // play from the start whenever the component becomes enabled
  float Duration = 2.0f;        // seconds of one pass
  float Delay = 0.0f;           // seconds waited before the first pass after each start

 protected:
  float CurDuration = 0.0f;  // seconds into the pass, kept in [0, Duration]
  float CurDelay = 0.0f;     // seconds of the delay waited, kept in [0, Delay]

 public:
  bool IgnoreTimeScale = false;  // advance with the unscaled frame time

 protected:
  bool IsPlaying = false;  // set by a start, cleared when a Once run finishes
  bool IsOver = false;     // the Once run has finished
  bool IsPause = false;    // frozen by Stop

 public:
  // Run when a Once run finishes: the code callback (may be empty), then EditorFinishEvent,
  // whose listeners are bound in the document (an editor field) or added by code.
  std::function<void()> FinishEvent;
  TweenFinishEvent EditorFinishEvent;

  // Runs OnInit (also run once when the component is created).
  void Init() override;
  // Starts from the beginning, forward, and applies the start value at once.
  void Play() override;
  // Freezes where it is; nothing is applied and no callback runs. Play starts over.
  void Stop() override;
  // Rewinds the counters without applying anything or touching the flags.
  void Reset() override;

  // Going backward (a PingPong on its way back).
  bool IsReverse() const { return ReverseVal == -1; }
  // 1 for a zero Duration, CurDuration / Duration for a positive one, 0 for a negative one.
  float Progress() const;
  // The object's rectangle transform, looked up on first use and kept; null if it has none.
  engine::RectTransform* rectTransform();

  void Reflect(engine::FieldVisitor& v) override;
  void OnCreated() override;
  void OnEnabled() override;
  void Tick() override;

 protected:
  virtual void OnReset() {}
  virtual void OnInit() {}
  virtual void OnStop() {}
  // Applies the value for `progress` (0..1 of the pass).
  virtual void OnRun(float /*progress*/) {}
  // Applies the start value (the end value when reversed).
  virtual void OnPlaying() {}

  // The per-frame step for a frame of `deltaSeconds` (scaled or unscaled as IgnoreTimeScale says).
  void Step(float deltaSeconds);

 private:
  void Start();  // the body of Play
  void RunFinishEvent();

  // The game's own names, kept as they are.
  // NOLINTBEGIN(readability-identifier-naming)
  int ReverseVal = 1;  // +1 forward, -1 backward
  engine::Handle<engine::RectTransform> mRectTransform;
  // NOLINTEND(readability-identifier-naming)
};

}  // namespace TovikFrameWork

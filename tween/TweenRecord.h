#pragma once

// The records behind tween handles: private to the tween library (TweenManager.cpp and
// Tween.cpp), not for its users.

#include <cstdint>
#include <functional>
#include <limits>

#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"
#include "tween/TweenManager.h"

namespace tween {

constexpr std::uint32_t NoRecord = std::numeric_limits<std::uint32_t>::max();

// Durations and delays below zero count as zero.
inline float NonNegative(float seconds) {
  return seconds > 0.0f ? seconds : 0.0f;  // NaN and negative values are 0
}

enum class TweenManager::Kind : std::uint8_t {
  Scale,
  Position,
  LocalPosition,
  Punch,
  Float,
  Vector,
  Colour,
  Call,
  Sequence
};

struct TweenManager::Step {
  std::function<void()> callback;   // set for a callback step
  std::uint32_t record = NoRecord;  // the tween of a tween step
  float start = 0.0f;               // seconds from the sequence's start
  float length = 0.0f;
  bool done = false;              // finished in the current pass
  std::uint32_t next = NoRecord;  // the sequence's next step
};

struct TweenManager::Record {
  std::uint32_t generation = 1;
  bool inUse = false;
  bool dead = false;                // finished or killed: skipped, released at the next sweep
  bool started = false;             // the start value has been taken
  bool completed = false;           // reached its end in the current run
  bool completionReplaced = false;  // OnComplete was called while the completion callback ran
  bool paused = false;
  bool ignoreTimeScale = false;
  bool hasObject = false;
  bool hasTarget = false;
  Kind kind = Kind::Call;
  Ease ease = DefaultEase;
  LoopType loopType = LoopType::Restart;
  int loops = 1;
  float delay = 0.0f;
  float duration = 0.0f;
  float elapsed = 0.0f;  // since the start, delay included
  std::uint32_t parent = NoRecord;
  engine::Handle<engine::SceneObject> object;  // the object whose transform is tweened
  engine::HandleBase target;
  std::function<void()> callback;  // a delayed call's own callback
  std::function<void()> onComplete;
  float from[4] = {0, 0, 0, 0};
  float to[4] = {0, 0, 0, 0};  // the punch, for a punch
  int vibrato = 1;
  float elasticity = 0.0f;
  std::function<float()> getFloat;
  std::function<void(float)> setFloat;
  std::function<engine::Vec3()> getVector;
  std::function<void(const engine::Vec3&)> setVector;
  std::function<engine::Color()> getColour;
  std::function<void(const engine::Color&)> setColour;
  std::uint32_t firstStep = NoRecord;  // a sequence's steps, chained in the order added
  std::uint32_t lastStep = NoRecord;
  float lastStart = 0.0f;  // where a Join places its tween
  std::int64_t pass = 0;   // a sequence's current pass
};

}  // namespace tween

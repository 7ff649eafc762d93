/*
 * Implements the handles through which callers adjust, pause and kill tweens and build sequences.
 * The state lives in the manager's records, and a handle looks its record up again for each
 * operation. With no manager or no active record, setters change nothing and still return the
 * handle, so chained calls keep working. Sequence steps are added by the manager, except for
 * intervals, which only change the sequence's own timing.
 */
#include "tween/Tween.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "tween/TweenManager.h"
#include "tween/TweenRecord.h"

namespace tween {

bool Tween::IsActive() const {
  return m_manager != nullptr && m_manager->FindActive(*this) != nullptr;
}

// Climbs from the tween to its outermost sequence and reports that record's pause flag. For a
// tween inside a sequence, its own flag is therefore not consulted.
bool Tween::IsPlaying() const {
  if (m_manager == nullptr) return false;
  const TweenManager::Record* r = m_manager->FindActive(*this);
  while (r != nullptr && r->parent != NoRecord) r = m_manager->m_records[r->parent].get();
  return r != nullptr && !r->paused;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto* r = m_manager ? m_manager->FindActive(*this) : nullptr) r->ease = ease;
  return *this;
}

// Ignored without a message once the tween has started or when it sits inside a sequence.
Tween& Tween::SetDelay(float seconds) {
  auto* r = m_manager ? m_manager->FindActive(*this) : nullptr;
  if (r != nullptr && !r->started && r->parent == NoRecord) r->delay = NonNegative(seconds);
  return *this;
}

// Any negative count is stored as -1, and 0 is raised to 1. A sequence gets LoopType::Restart
// whatever type is passed, and a tween inside a sequence keeps its loops unchanged.
Tween& Tween::SetLoops(int loops, LoopType type) {
  auto* r = m_manager ? m_manager->FindActive(*this) : nullptr;
  if (r != nullptr && r->parent == NoRecord) {
    r->loops = loops < 0 ? -1 : std::max(loops, 1);
    r->loopType = r->kind == TweenManager::Kind::Sequence ? LoopType::Restart : type;
  }
  return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
  if (auto* r = m_manager ? m_manager->FindActive(*this) : nullptr) r->ignoreTimeScale = ignoreTimeScale;
  return *this;
}

Tween& Tween::SetTarget(const engine::Object& target) {
  if (auto* r = m_manager ? m_manager->FindActive(*this) : nullptr) {
    // Stores a handle rather than a pointer to the object; hasTarget marks that a target was set
    // at all.
    r->target = target.SelfHandle();
    r->hasTarget = true;
  }
  return *this;
}

// There is one callback per record, so a second call drops the first. completionReplaced records
// that the callback was set through this method.
Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto* r = m_manager ? m_manager->FindActive(*this) : nullptr) {
    r->onComplete = std::move(callback);
    r->completionReplaced = true;
  }
  return *this;
}

void Tween::Pause() {
  if (auto* r = m_manager ? m_manager->FindActive(*this) : nullptr) r->paused = true;
}

void Tween::Play() {
  if (auto* r = m_manager ? m_manager->FindActive(*this) : nullptr) r->paused = false;
}

void Tween::Kill(bool complete) {
  // Completion callbacks may free the handle itself (its owner, or a list of handles that grows),
  // so nothing of it is read once they have run.
  TweenManager* manager = m_manager;
  if (manager == nullptr) return;
  // The record is looked up before anything runs, and a handle without an active one leaves the
  // manager untouched. Sweep follows KillRecord, and `r` is not used after that call.
  if (auto* r = manager->FindActive(*this)) {
    manager->KillRecord(*r, complete);
    manager->Sweep();
  }
}

// Gives 0 when there is no active record, so 0 alone does not show that the tween has no length.
float Tween::Duration() const {
  const auto* r = m_manager ? m_manager->FindActive(*this) : nullptr;
  return r != nullptr ? r->duration : 0.0f;
}

// The number passed to AddStep selects the placement: 0 for Append, 1 for Join and 2 for Insert.
// Only Insert passes a time of its own.
Sequence& Sequence::Append(Tween tween) {
  if (m_manager != nullptr) m_manager->AddStep(*this, tween, 0, 0.0f);
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  if (m_manager != nullptr) m_manager->AddStep(*this, tween, 1, 0.0f);
  return *this;
}

Sequence& Sequence::Insert(float seconds, Tween tween) {
  if (m_manager != nullptr) m_manager->AddStep(*this, tween, 2, seconds);
  return *this;
}

// Adds no step, only time at the end. With a duration of 2, an interval of 0.5 sets lastStart to 2
// and the duration to 2.5. A sequence that has started or is inside another is left as it was,
// with an error logged.
Sequence& Sequence::AppendInterval(float seconds) {
  if (m_manager == nullptr) return *this;
  auto* r = m_manager->FindActive(*this);
  if (r == nullptr) return *this;
  if (r->kind != TweenManager::Kind::Sequence || r->started || r->parent != NoRecord) {
    engine::Log::Error(
        "tween: steps can only be added to a sequence that has not started and is not inside another");
    return *this;
  }
  r->lastStart = r->duration;
  r->duration += NonNegative(seconds);
  return *this;
}

// Without a manager the callback is dropped and never runs.
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (m_manager != nullptr) m_manager->AddCallbackStep(*this, std::move(callback));
  return *this;
}

}  // namespace tween

#include "framework/TweenBase.h"

#include <utility>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace TovikFrameWork {

void TweenBase::Init() {
  OnInit();
}

void TweenBase::Start() {
  ReverseVal = 1;
  IsPlaying = true;
  IsOver = false;
  IsPause = false;
  CurDuration = 0.0f;
  CurDelay = 0.0f;
  OnPlaying();
}

void TweenBase::Play() {
  Start();
}

void TweenBase::Stop() {
  IsPause = true;
}

void TweenBase::Reset() {
  CurDelay = 0.0f;
  CurDuration = IsReverse() ? Duration : 0.0f;
}

float TweenBase::Progress() const {
  if (Duration == 0.0f) return 1.0f;
  if (Duration > 0.0f) return CurDuration / Duration;
  return 0.0f;
}

engine::RectTransform* TweenBase::rectTransform() {
  if (!mRectTransform)
    mRectTransform = engine::Handle<engine::RectTransform>(GetComponent<engine::RectTransform>());
  return mRectTransform.Get();
}

void TweenBase::Reflect(engine::FieldVisitor& v) {
  engine::Field(v, "ModelType", ModelType);
  engine::Field(v, "IsPlayOnActive", IsPlayOnActive);
  engine::Field(v, "Duration", Duration);
  engine::Field(v, "Delay", Delay);
  engine::Field(v, "IgnoreTimeScale", IgnoreTimeScale);
  engine::Field(v, "EditorFinishEvent", EditorFinishEvent.Bindings);
}

void TweenBase::OnCreated() {
  Init();
}

void TweenBase::OnEnabled() {
  if (IsPlayOnActive) Start();
}

void TweenBase::Tick() {
  Step(IgnoreTimeScale ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime());
}

namespace {
// Stands in for a finish callback while it runs. A plain function fits inside std::function, so
// setting it allocates nothing.
void FinishEventRunning() {}
}  // namespace

void TweenBase::RunFinishEvent() {
  // Held aside while it runs: the callback may assign a new FinishEvent (a pooled icon handed to
  // its next user), which would otherwise destroy the one still running. The stand-in tells
  // afterwards whether the call left the slot alone; a callback it cleared or replaced stays so.
  std::function<void()> finish = std::move(FinishEvent);
  FinishEvent = &FinishEventRunning;
  finish();
  using Plain = void (*)();
  const Plain* left = FinishEvent.target<Plain>();
  if (left != nullptr && *left == &FinishEventRunning) FinishEvent = std::move(finish);
}

void TweenBase::Step(float deltaSeconds) {
  if (IsOver || IsPause) return;
  if (CurDelay < Delay) {
    // The frame that completes the delay does not advance the pass.
    CurDelay = engine::math::Clamp(CurDelay + deltaSeconds, 0.0f, Delay);
    return;
  }
  // math::Clamp rather than std::clamp: a negative Duration gives an empty range, which
  // std::clamp leaves undefined; here it pins the position at the (negative) end and finishes.
  CurDuration =
      engine::math::Clamp(CurDuration + deltaSeconds * static_cast<float>(ReverseVal), 0.0f, Duration);
  OnRun(Progress());
  // Only the end the tween is moving toward counts: a frame without time (a time scale of 0) at
  // the very start would otherwise find the position at 0 and end a Once run before it began.
  const bool atEnd = ReverseVal > 0 ? CurDuration >= Duration : CurDuration <= 0.0f;
  if (atEnd) {
    switch (ModelType) {
      case TweenModeType::PingPong:
        ReverseVal = -ReverseVal;
        break;
      case TweenModeType::Loop:
        CurDuration = 0.0f;
        break;
      case TweenModeType::Once:
        IsPlaying = false;
        IsOver = true;
        if (FinishEvent) RunFinishEvent();
        EditorFinishEvent.Invoke();
        break;
    }
  }
}

}  // namespace TovikFrameWork

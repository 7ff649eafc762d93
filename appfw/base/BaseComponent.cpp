/*
 * Holds the run's core settings and drives the engine's time scale from them. Reflect exposes the
 * fields, OnCreated checks them and pushes the speed to the clock, and later changes made here
 * pass through SetGameSpeed. Speed queries read engine::Time, so they also see a scale that other
 * code has set.
 */
#include "appfw/base/BaseComponent.h"

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/Reflect.h"

namespace appfw {

void BaseComponent::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "editorResourceMode", m_editorResourceMode);
  engine::Field(visitor, "frameRate", m_frameRate);
  engine::Field(visitor, "gameSpeed", m_gameSpeed);
  engine::Field(visitor, "runInBackground", m_runInBackground);
  engine::Field(visitor, "neverSleep", m_neverSleep);
}

void BaseComponent::OnCreated() {
  // The base call registers this component, so it must come before the check below.
  FrameworkComponent::OnCreated();
  // A refused second core component leaves the clock to the first.
  if (FrameworkRegistry::Get<BaseComponent>() != this) return;
  // Reflect hands out the field itself, so the test in SetFrameRate has not been applied to this
  // value.
  if (m_frameRate < 0) {
    engine::Log::Warning("base component: frame rate " + std::to_string(m_frameRate) +
                         " from the scene is negative; using 0 (as fast as the display allows)");
    m_frameRate = 0;
  }
  SetGameSpeed(m_gameSpeed);
}

void BaseComponent::OnShutdown(ShutdownType /*type*/) {
  engine::Preferences::Save();
}

void BaseComponent::SetFrameRate(int frameRate) {
  if (frameRate < 0) {
    engine::Log::Warning("base component: refused the negative frame rate " + std::to_string(frameRate));
    return;
  }
  m_frameRate = frameRate;
}

float BaseComponent::GameSpeed() const {
  return engine::Time::TimeScale();
}

void BaseComponent::SetGameSpeed(float speed) {
  // Every ordered comparison with NaN is false, so the test for a negative speed would let it
  // through.
  if (std::isnan(speed) || speed < 0.0f) {
    engine::Log::Warning("base component: refused the game speed " + std::to_string(speed) +
                         "; the speed must not be negative");
    return;
  }
  m_gameSpeed = speed;
  engine::Time::SetTimeScale(speed);
}

bool BaseComponent::IsGamePaused() const {
  return GameSpeed() <= 0.0f;
}

bool BaseComponent::IsNormalGameSpeed() const {
  return GameSpeed() == 1.0f;
}

void BaseComponent::PauseGame() {
  // A second pause would save 0 as the speed to return to. From speed 2, the first call saves 2
  // and sets 0, and ResumeGame sets 2 again.
  if (IsGamePaused()) return;
  m_gameSpeedBeforePause = GameSpeed();
  SetGameSpeed(0.0f);
}

void BaseComponent::ResumeGame() {
  // Otherwise a resume in a running game would replace its current speed with an old saved one.
  if (!IsGamePaused()) return;
  SetGameSpeed(m_gameSpeedBeforePause);
}

void BaseComponent::ResetNormalGameSpeed() {
  SetGameSpeed(1.0f);
}

void BaseComponent::Shutdown(ShutdownType type) {
  FrameworkRegistry::Shutdown(type);
}

}  // namespace appfw

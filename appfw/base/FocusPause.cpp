#include "appfw/base/FocusPause.h"

#include "appfw/base/FrameworkComponent.h"
#include "appfw/sound/SoundComponent.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace appfw {

void FocusPause::Set(Reason reason, bool active) {
  const auto bit = static_cast<std::uint8_t>(reason);
  const bool wasPaused = Paused();
  if (active) {
    m_reasons = static_cast<std::uint8_t>(m_reasons | bit);
  } else {
    m_reasons = static_cast<std::uint8_t>(m_reasons & ~bit);
  }
  if (!wasPaused && Paused()) Pause();
  if (wasPaused && !Paused()) Resume();
}

bool FocusPause::Has(Reason reason) const {
  return (m_reasons & static_cast<std::uint8_t>(reason)) != 0;
}

bool FocusPause::RunFrame(engine::World& world, float realSeconds) const {
  if (Paused()) return false;
  world.RunFrame(realSeconds);
  return true;
}

void FocusPause::Pause() {
  m_savedTimeScale = engine::Time::TimeScale();
  engine::Time::SetTimeScale(0.0f);
  m_pausedSounds.clear();
  // The sound service is looked up now and again on resume rather than kept, so a service that
  // goes away in between leaves nothing dangling.
  if (auto* sound = FrameworkRegistry::Get<SoundComponent>()) {
    for (const auto& group : sound->GetAllSoundGroups()) {
      for (const SoundAgent& agent : group->Agents()) {
        if (agent.Busy() && !agent.paused) m_pausedSounds.push_back(agent.serialId);
      }
    }
    for (int serialId : m_pausedSounds) sound->PauseSound(serialId);
  }
  engine::Log::Info("brindle: paused while the window is out of focus or in the background");
}

void FocusPause::Resume() {
  engine::Time::SetTimeScale(m_savedTimeScale);
  if (auto* sound = FrameworkRegistry::Get<SoundComponent>()) {
    // A sound that ended or was stopped meanwhile is simply no longer there.
    for (int serialId : m_pausedSounds) sound->ResumeSound(serialId);
  }
  m_pausedSounds.clear();
  engine::Log::Info("brindle: resumed");
}

}  // namespace appfw

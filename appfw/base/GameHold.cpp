#include "appfw/base/GameHold.h"

#include "appfw/base/FrameworkComponent.h"
#include "appfw/sound/SoundComponent.h"
#include "engine/core/Time.h"

namespace appfw {

void GameHold::Hold() {
  if (m_held) return;
  m_held = true;
  m_savedTimeScale = engine::Time::TimeScale();
  engine::Time::SetTimeScale(0.0f);
  m_pausedSounds.clear();
  // The sound service is looked up now and again on release rather than kept, so a service that
  // goes away in between leaves nothing dangling.
  if (auto* sound = FrameworkRegistry::Get<SoundComponent>()) {
    for (const auto& group : sound->GetAllSoundGroups()) {
      for (const SoundAgent& agent : group->Agents()) {
        if (agent.Busy() && !agent.paused) m_pausedSounds.push_back(agent.serialId);
      }
    }
    for (int serialId : m_pausedSounds) sound->PauseSound(serialId);
  }
}

void GameHold::Release() {
  if (!m_held) return;
  m_held = false;
  engine::Time::SetTimeScale(m_savedTimeScale);
  if (auto* sound = FrameworkRegistry::Get<SoundComponent>()) {
    // A sound that ended or was stopped meanwhile is simply no longer there.
    for (int serialId : m_pausedSounds) sound->ResumeSound(serialId);
  }
  m_pausedSounds.clear();
}

}  // namespace appfw

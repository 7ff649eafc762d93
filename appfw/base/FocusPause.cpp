/*
 * Collects the pause reasons as bits of one mask and passes only its changes between empty and
 * non-empty on to the hold.
 */
#include "appfw/base/FocusPause.h"

#include "engine/core/Log.h"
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
  // FocusLost (1) and then Minimised (2) give mask 3 but one Pause. Clearing FocusLost leaves 2,
  // still paused; clearing Minimised gives 0 and resumes.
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
  m_hold.Hold();
  engine::Log::Info("brindle: paused while the window is out of focus or in the background");
}

void FocusPause::Resume() {
  m_hold.Release();
  engine::Log::Info("brindle: resumed");
}

}  // namespace appfw

#include "engine/input/InputSystem.h"

#include "engine/core/Time.h"

namespace engine {

void InputSystem::SetScript(std::unique_ptr<InputScript> script) {
  m_script = std::move(script);
  m_frameIndex = 0;
  m_startSeconds = -1.0;
}

void InputSystem::BeginFrame() {
  if (m_script) {
    const double now = Time::UnscaledTimeSinceStart();
    if (m_startSeconds < 0.0) m_startSeconds = now;
    m_script->InjectDue(m_frameIndex, now - m_startSeconds);
    ++m_frameIndex;
  }
  Input::BeginFrame();
}

}  // namespace engine

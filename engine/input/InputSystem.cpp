#include "engine/input/InputSystem.h"

#include "engine/core/Time.h"

namespace engine {

void InputSystem::SetScript(std::unique_ptr<InputScript> script) {
  m_script = std::move(script);
  m_frameIndex = 0;
  m_startSeconds = -1.0;
}

void InputSystem::SetFeed(InputFeed* feed) {
  m_feed = feed;
  m_feedFrame = 0;
}

void InputSystem::SetRecorder(InputRecorder* recorder) {
  m_recorder = recorder;
  m_recordFrame = 0;
}

void InputSystem::BeginFrame() {
  if (m_script) {
    const double now = Time::UnscaledTimeSinceStart();
    if (m_startSeconds < 0.0) m_startSeconds = now;
    m_script->InjectDue(m_frameIndex, now - m_startSeconds);
    ++m_frameIndex;
  }
  if (m_feed != nullptr) m_feed->BeforeFrame(m_feedFrame++);
  Input::BeginFrame();
  // What was sampled, whatever injected it: a replay of the record sees the same frames.
  if (m_recorder != nullptr) m_recorder->Record(m_recordFrame++, Input::FrameSamples());
}

}  // namespace engine

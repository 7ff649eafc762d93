#pragma once

#include <memory>

#include "engine/input/InputScript.h"
#include "engine/scene/World.h"

namespace engine {

// Samples the input at the start of every frame (phase 1). Add it to the world before the UI
// system so that the UI sees this frame's pointer. With a script, the script's events for the
// frame are injected first. The world does not own the system; the system owns its script.
class InputSystem final : public WorldSystem {
 public:
  InputSystem() = default;
  ~InputSystem() override = default;

  // Replays `script` from the next frame on (frame and time counted from that frame).
  void SetScript(std::unique_ptr<InputScript> script);
  InputScript* Script() const { return m_script.get(); }

  void BeginFrame() override;

 private:
  std::unique_ptr<InputScript> m_script;
  std::int64_t m_frameIndex = 0;  // replayed frames so far
  double m_startSeconds = -1.0;   // the clock when the first replayed frame began; -1 before
};

}  // namespace engine

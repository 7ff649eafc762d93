#pragma once

#include <memory>

#include "engine/input/InputFeed.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputScript.h"
#include "engine/scene/World.h"

namespace engine {

// Samples the input at the start of every frame (phase 1). Add it to the world before the UI
// system so that the UI sees this frame's pointer. With a script, the script's events for the
// frame are injected first, then a feed's (the autoplay driver); with a recorder, every pointer
// change the frame sampled is kept. The world does not own the system; the system owns its
// script, and only refers to the feed and the recorder, which must outlive its frames.
class InputSystem final : public WorldSystem {
 public:
  InputSystem() = default;
  ~InputSystem() override = default;

  // Replays `script` from the next frame on (frame and time counted from that frame).
  void SetScript(std::unique_ptr<InputScript> script);
  InputScript* Script() const { return m_script.get(); }
  // Asks `feed` for this frame's events from the next frame on (its frame 0); null for none.
  void SetFeed(InputFeed* feed);
  // Keeps every frame's samples in `recorder` from the next frame on (its frame 0); null stops.
  void SetRecorder(InputRecorder* recorder);

  void BeginFrame() override;

 private:
  std::unique_ptr<InputScript> m_script;
  std::int64_t m_frameIndex = 0;  // replayed frames so far
  double m_startSeconds = -1.0;   // the clock when the first replayed frame began; -1 before
  InputFeed* m_feed = nullptr;
  std::int64_t m_feedFrame = 0;
  InputRecorder* m_recorder = nullptr;
  std::int64_t m_recordFrame = 0;
};

}  // namespace engine

#pragma once

#include <cstdint>

namespace engine {

// A source of pointer events that is asked once per frame, before the frame samples its input,
// to inject what it wants to happen in that frame (through Input's Inject calls, as a window
// backend or a script does). `frameIndex` counts the frames since the feed was set, from 0.
class InputFeed {
 public:
  virtual ~InputFeed() = default;
  virtual void BeforeFrame(std::int64_t frameIndex) = 0;
};

}  // namespace engine

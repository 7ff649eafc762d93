#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/scene/World.h"

namespace testsupport {

// Runs `count` frames of `world`, each `frameSeconds` long.
inline void RunFrames(engine::World& world, int count, float frameSeconds = 1.0f / 60.0f) {
  for (int i = 0; i < count; ++i) world.RunFrame(frameSeconds);
}

// Runs frames of `world` until `done` holds; false after a generous number of frames. The short
// pause between frames lets worker threads (the resource reader) run; no test depends on how
// long anything takes.
inline bool PumpUntil(engine::World& world, const std::function<bool()>& done, int maxFrames = 5000,
                      float frameSeconds = 1.0f / 60.0f) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    world.RunFrame(frameSeconds);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done();
}

}  // namespace testsupport

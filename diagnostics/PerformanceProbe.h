#pragma once

#include <cstdint>

namespace Brindle {

// What the performance test needs of the device: activating the test material, drawing the test
// mesh and a monotonic clock. The real probe draws through the renderer; tests give one whose
// draws advance a scripted clock, so the measurement is deterministic.
class PerformanceProbe {
 public:
  virtual ~PerformanceProbe() = default;
  // Activates the first pass of the test material, once per measured frame.
  virtual void ActivatePass() = 0;
  // Draws the test mesh `count` times at once at (0, 0, -10000) with no rotation.
  virtual void DrawMeshes(int count) = 0;
  // Monotonic time in nanoseconds; only differences are used.
  virtual std::int64_t NowNanoseconds() = 0;
};

}  // namespace Brindle

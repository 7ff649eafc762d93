#pragma once

namespace Brindle {

// The payload of the crazy-buff event: the player's crazy mode after a change. A new one is made
// for every event (shared, so the receiver may keep it).
class CrazyBuffInf {
 public:
  CrazyBuffInf(bool isCrazy, bool isTemp, float totalTime)
      : IsCrazy(isCrazy), IsTemp(isTemp), TotalTime(totalTime) {}

  bool IsCrazy = false;    // invincible against walls, at the top speed level
  bool IsTemp = false;     // a timed runaway phase (a rocket or a revive) with a countdown to show
  float TotalTime = 0.0f;  // seconds of the timed phase when IsTemp, else 0
};

}  // namespace Brindle

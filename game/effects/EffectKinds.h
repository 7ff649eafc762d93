#pragma once

namespace Brindle {

// Registers the effect kinds (effect controller, scene effects, end-score blocks, timed hiding).
// Safe to call more than once.
void RegisterEffectComponents();

}  // namespace Brindle

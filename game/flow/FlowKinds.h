#pragma once

namespace Brindle {

// Registers the level flow's scene kinds (the battle root, the level controller).
// Safe to call more than once.
void RegisterFlowComponents();

}  // namespace Brindle

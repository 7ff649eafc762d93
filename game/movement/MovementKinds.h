#pragma once

namespace Brindle {

// Registers the movement components that documents name ("BattleCamera"). Safe to call twice.
void RegisterMovementComponents();

}  // namespace Brindle

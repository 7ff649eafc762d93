#pragma once

namespace Brindle {

// Registers the entity kinds (the entities, the clone holder).
// Safe to call more than once.
void RegisterEntityComponents();

}  // namespace Brindle

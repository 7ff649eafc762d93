#pragma once

namespace engine {

// Registers every component kind of the engine (physics, animation, particles, labels, rendering, UI widgets)
// so that documents can place them. Safe to call more than once.
void RegisterEngineComponents();

}  // namespace engine

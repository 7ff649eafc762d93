#pragma once

namespace engine {

// Registers the animation controller, particle emitter and text label kinds.
// Safe to call more than once.
void RegisterVisualComponents();

}  // namespace engine

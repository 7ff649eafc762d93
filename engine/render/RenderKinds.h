#pragma once

namespace engine {

// Registers the mesh renderer, camera and light kinds.
// Safe to call more than once.
void RegisterRenderComponents();

}  // namespace engine

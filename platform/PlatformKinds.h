#pragma once

namespace Brindle {

// Registers the platform services' component kinds with the engine, so that scene documents can
// place them. Safe to call more than once.
void RegisterPlatformComponents();

}  // namespace Brindle

#pragma once

namespace Brindle {

// Registers the shell's component kinds with the engine, so that scene documents can place
// them. Safe to call more than once.
void RegisterShellComponents();

}  // namespace Brindle

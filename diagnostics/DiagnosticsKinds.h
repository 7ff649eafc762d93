#pragma once

namespace Brindle {

// Registers the diagnostics kinds (frame-rate display, performance test, quality manager).
// Safe to call more than once.
void RegisterDiagnosticsComponents();

}  // namespace Brindle

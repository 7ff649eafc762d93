/*
 * Binds four diagnostics components to their registry names; the static flag is set on the first
 * call, so later calls return before registering anything twice.
 */
#include "diagnostics/DiagnosticsKinds.h"

#include "diagnostics/FPSDisplay.h"
#include "diagnostics/PerformanceTest.h"
#include "diagnostics/QualityManager.h"
#include "diagnostics/TextureLook.h"
#include "engine/scene/ComponentRegistry.h"

namespace Brindle {

void RegisterDiagnosticsComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  engine::ComponentRegistry::Register<FPSDisplay>("FPSDisplay");
  engine::ComponentRegistry::Register<PerformanceTest>("PerformanceTest");
  engine::ComponentRegistry::Register<QualityManager>("QualityManager");
  engine::ComponentRegistry::Register<TextureLook>("TextureLook");
}

}  // namespace Brindle

#include "diagnostics/DiagnosticsKinds.h"

namespace Brindle {

void RegisterDiagnosticsComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
}

}  // namespace Brindle

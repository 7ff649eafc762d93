#include "ui/UiKinds.h"

namespace Brindle {

void RegisterUiFormComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
}

}  // namespace Brindle

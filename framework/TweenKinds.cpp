#include "framework/TweenKinds.h"

namespace TovikFrameWork {

void RegisterTweenComponents() {
  static bool registered = false;
  if (registered) return;
  registered = true;
}

}  // namespace TovikFrameWork

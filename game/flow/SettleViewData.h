#pragma once

#include <functional>

namespace Brindle {

// The open parameter of the result form: how the run ended and, after a crash, what the form's
// two actions do (revive, restart). A won run carries no callbacks. Handed to the form as a
// std::shared_ptr<SettleViewData> user datum.
struct SettleViewData {
  bool isWin = false;
  std::function<void()> ReBorn;
  std::function<void()> ReStart;
};

}  // namespace Brindle

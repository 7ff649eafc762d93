#pragma once

// What the result form asks of the one form that stays open for the whole game (the start screen
// and heads-up display): the 3-2-1 countdown before a revive, and an interstitial advertisement
// at the end of the next level's load once the player goes on. The result form finds that form
// through the form manager by the short name CountDownHost::FormName and reaches it through this
// interface, so it needs nothing else of it. Main thread only.

#include <functional>
#include <string_view>

namespace Brindle {

class CountDownHost {
 public:
  // The short name the host form is opened under, in the group "Default".
  static constexpr std::string_view FormName = "Main/MainView";

  virtual ~CountDownHost() = default;

  // Runs the countdown; `complete` (may be empty) runs when it has ended.
  virtual void CountDownStart(std::function<void()> complete) = 0;
  // The next end of loading shows an interstitial advertisement.
  virtual void RequestInterstitial() = 0;
};

}  // namespace Brindle

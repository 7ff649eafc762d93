#pragma once

// Holds the game still while the application is out of the user's hands: its window lost the
// focus, was minimised, or the application went to the background. The first such reason pauses,
// the last one to clear resumes, so focus coming back to a window that is still minimised keeps
// the game paused.
//
// Paused means nothing advances. The time scale is set to 0 (anything that reads it sees the
// pause) and every sound that plays is paused, music included. The main loop also runs no world
// frame at all while paused (RunFrame below): a time scale of 0 alone would stop scaled time and
// the fixed steps, but not unscaled timers, unscaled fades and waits, next-frame routines or the
// frame count, and a phone game that lost its screen must not let a countdown or a delayed call
// run on behind the user's back. Resuming restores the time scale that was set before the pause
// (not 1) and resumes exactly the sounds the pause paused; sounds the game had paused itself stay
// paused. Main thread only.

#include <cstdint>

#include "appfw/base/GameHold.h"

namespace engine {
class World;
}

namespace appfw {

class FocusPause {
 public:
  enum class Reason : std::uint8_t { FocusLost = 1, Minimised = 2, Background = 4 };

  // Sets (`active`) or clears one reason; pauses on the first reason, resumes when none is left.
  // Setting a reason that is already set, or clearing one that is not, changes nothing.
  void Set(Reason reason, bool active);
  bool Paused() const { return m_reasons != 0; }
  // True while `reason` is one of the reasons the game is paused for.
  bool Has(Reason reason) const;

  // Runs one frame of `world` with `realSeconds` of unscaled time, unless paused: then nothing
  // runs and the clock stands still. Returns whether a frame ran.
  bool RunFrame(engine::World& world, float realSeconds) const;

 private:
  void Pause();
  void Resume();

  std::uint8_t m_reasons = 0;
  GameHold m_hold;
};

}  // namespace appfw

#pragma once

// Holds the game still while something else has the screen or the user's attention: the time
// scale goes to 0 (anything that reads it sees the hold) and every sound that plays is paused,
// music included. Release sets back the time scale that was set before the hold (not 1) and
// resumes exactly the sounds the hold paused; sounds paused by the game itself stay paused, and
// mute flags and volumes are never touched. A second Hold while held, or a Release while not
// held, changes nothing. Main thread only.

#include <vector>

namespace appfw {

class GameHold {
 public:
  void Hold();
  void Release();
  bool Held() const { return m_held; }

 private:
  bool m_held = false;
  float m_savedTimeScale = 1.0f;
  std::vector<int> m_pausedSounds;  // serial ids of the sounds this hold paused
};

}  // namespace appfw

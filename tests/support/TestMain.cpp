// The main of every test program. Tests run with no display and no audio device: SDL is pointed
// at its offscreen video and dummy audio drivers before any test can open either. (Set here
// rather than through the test properties, which cannot carry more than one variable through
// test discovery.)

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

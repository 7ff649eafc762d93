#pragma once

// A hidden window with an OpenGL 3.3 core context, for the tests that draw. The machines that
// run the tests have offscreen GL (SDL_VIDEODRIVER=offscreen), so a test that cannot get one
// fails rather than skips.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/render/GraphicsContext.h"

namespace testsupport {

// A hidden `width` x `height` context; null, with the test marked failed, when none can be made.
inline std::unique_ptr<engine::GraphicsContext> MakeHiddenContext(int width, int height) {
  engine::GraphicsContextOptions options;
  options.hidden = true;
  options.width = width;
  options.height = height;
  auto context = engine::GraphicsContext::Create(options);
  if (context == nullptr) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    ADD_FAILURE() << "no OpenGL 3.3 context could be made (SDL_VIDEODRIVER=" << (driver ? driver : "unset")
                  << "); the tests that draw need offscreen GL and must not be skipped";
  }
  return context;
}

}  // namespace testsupport

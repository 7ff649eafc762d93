/*
 * Checks the life of a GL context: a failed Create returns null and logs an error, while a
 * successful one makes the new context current until it is destroyed. Generation() is 0 before the
 * first context and grows when another is made.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/GraphicsContext.h"

namespace {

// Run in a fresh process (the threadsafe death-test style re-runs the program for it), since the
// video subsystem, once up, stays up for the process and no longer reads the driver variable.
TEST(GraphicsContextDeathTest, NoVideoDriverGivesNullAndALogLineInsteadOfACrash) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child folds its three checks into the exit code, and the pattern requires the log line on
  // stderr as well.
  EXPECT_EXIT(
      {
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        engine::LogCapture log;
        engine::GraphicsContextOptions options;
        options.hidden = true;
        const bool refused = engine::GraphicsContext::Create(options) == nullptr;
        const bool logged = log.Contains(engine::LogLevel::Error, "cannot create a GL 3.3 context");
        const bool none =
            engine::GraphicsContext::Current() == nullptr && engine::GraphicsContext::Generation() == 0;
        std::_Exit(refused && logged && none ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "cannot create a GL 3.3 context");
}

TEST(GraphicsContext, HiddenContextHasItsDrawableSizeAndANewGenerationEachTime) {
  engine::GraphicsContextOptions options;
  options.hidden = true;
  options.width = 320;
  options.height = 200;
  auto first = engine::GraphicsContext::Create(options);
  ASSERT_NE(first, nullptr) << "offscreen GL is required for the render tests";
  EXPECT_EQ(first->DrawableWidth(), 320);
  EXPECT_EQ(first->DrawableHeight(), 200);
  EXPECT_EQ(engine::GraphicsContext::Current(), first.get());
  // Read while the first context lives, so the later comparison spans its destruction.
  const unsigned generation = engine::GraphicsContext::Generation();
  // Destroying the context must also clear Current(), or callers would keep a dangling pointer.
  first.reset();
  EXPECT_EQ(engine::GraphicsContext::Current(), nullptr);
  auto second = engine::GraphicsContext::Create(options);
  ASSERT_NE(second, nullptr);
  EXPECT_GT(engine::GraphicsContext::Generation(), generation);
  EXPECT_FALSE(second->RendererName().empty());
}

}  // namespace

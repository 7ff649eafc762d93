#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/GraphicsContext.h"

namespace {

// Restores the video driver the test program chose when the test ends.
class DriverOverride {
 public:
  explicit DriverOverride(const char* driver) {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    m_had = old != nullptr;
    if (m_had) m_old = old;
    setenv("SDL_VIDEODRIVER", driver, 1);
  }
  ~DriverOverride() {
    if (m_had)
      setenv("SDL_VIDEODRIVER", m_old.c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }

 private:
  bool m_had = false;
  std::string m_old;
};

TEST(GraphicsContext, NoVideoDriverGivesNullAndALogLineInsteadOfACrash) {
  engine::LogCapture log;
  {
    DriverOverride driver("no-such-driver");
    engine::GraphicsContextOptions options;
    options.hidden = true;
    EXPECT_EQ(engine::GraphicsContext::Create(options), nullptr);
  }
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot create a GL 3.3 context"));
  EXPECT_EQ(engine::GraphicsContext::Current(), nullptr);
  EXPECT_EQ(engine::GraphicsContext::Generation(), 0u);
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
  const unsigned generation = engine::GraphicsContext::Generation();
  first.reset();
  EXPECT_EQ(engine::GraphicsContext::Current(), nullptr);
  auto second = engine::GraphicsContext::Create(options);
  ASSERT_NE(second, nullptr);
  EXPECT_GT(engine::GraphicsContext::Generation(), generation);
  EXPECT_FALSE(second->RendererName().empty());
}

}  // namespace

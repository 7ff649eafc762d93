#include <gtest/gtest.h>

#include <memory>

#include "app/GameSession.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/TempDir.h"

namespace {

class GameSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    engine::Paths::SetPersistentDataDir(m_data.Path());
  }
  void TearDown() override {
    Reset();
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }
  static void Reset() {
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
  }
  testsupport::TempDir m_data;
};

TEST_F(GameSessionTest, TheTestViewStandsInOnlyUntilTheGameHasACamera) {
  auto context = testsupport::MakeHiddenContext(540, 960);
  ASSERT_NE(context, nullptr);
  engine::Renderer renderer(*context);
  Brindle::GameSession session({.frames = 10});
  session.UseRenderer(&renderer);
  ASSERT_TRUE(session.Start());
  engine::World& world = session.GetWorld();

  session.PrepareFrame();
  ASSERT_TRUE(session.HasTestView());
  const engine::Camera* standIn = engine::Camera::Main();
  ASSERT_NE(standIn, nullptr);
  world.RunFrame(1.0f / 60.0f);
  session.PrepareFrame();
  EXPECT_TRUE(session.HasTestView()) << "removed while the game still has no camera";
  EXPECT_EQ(engine::Camera::Main(), standIn);

  // The game's camera comes later than the stand-in, so it is not the first one made.
  engine::SceneObject& rig = world.Scenes().front()->CreateObject("GameCamera");
  const engine::Camera& gameCamera = rig.AddComponent<engine::Camera>();
  session.PrepareFrame();
  EXPECT_FALSE(session.HasTestView());
  EXPECT_EQ(engine::Camera::Main(), &gameCamera) << "the frame is still drawn through the stand-in";
  world.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(world.Find("RunnerTestView"), nullptr);
  session.Finish(2);
}

TEST_F(GameSessionTest, WithoutARendererNoTestViewIsMade) {
  Brindle::GameSession session({.frames = 10});
  ASSERT_TRUE(session.Start());
  session.PrepareFrame();
  session.GetWorld().RunFrame(1.0f / 60.0f);
  EXPECT_FALSE(session.HasTestView());
  EXPECT_EQ(session.GetWorld().Find("RunnerTestView"), nullptr);
  session.Finish(1);
}

}  // namespace

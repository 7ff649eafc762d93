/*
 * Checks the base component: game speed, frame rate, pause and resume, fields loaded from a scene
 * text, and the save on shutdown. The speed is the engine's time scale, so the tests read it from
 * either side. Preferences, the data folder and log printing are shared by the process; the
 * fixture gives each test a temporary folder and silent log, and undoes both afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "appfw/base/BaseComponent.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "tests/support/TempDir.h"

namespace {

using appfw::BaseComponent;

class BaseComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetPrinting(false);
    engine::Paths::SetPersistentDataDir(m_data.Path());
    // Forgets values held in memory from an earlier test. The folder is set first, so that what is
    // read from here on belongs to this test.
    engine::Preferences::Discard();
  }
  void TearDown() override {
    engine::Preferences::Discard();
    engine::Paths::SetPersistentDataDir(std::nullopt);
    engine::Log::SetPrinting(true);
  }
  BaseComponent& Make() {
    return m_world.CreateScene("Launcher").CreateObject("Entry").AddComponent<BaseComponent>();
  }

  testsupport::TempDir m_data;
  // Declared after the data folder, so the world is destroyed while that folder object still
  // exists.
  engine::World m_world;
};

TEST_F(BaseComponentTest, GameSpeedIsTheEngineTimeScale) {
  BaseComponent& base = Make();
  EXPECT_TRUE(base.IsNormalGameSpeed());
  base.SetGameSpeed(2.0f);
  EXPECT_EQ(engine::Time::TimeScale(), 2.0f);
  EXPECT_FALSE(base.IsNormalGameSpeed());

  // Pausing remembers the speed; pausing again does not overwrite it with 0.
  base.PauseGame();
  base.PauseGame();
  EXPECT_TRUE(base.IsGamePaused());
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  base.ResumeGame();
  EXPECT_EQ(base.GameSpeed(), 2.0f);
  base.ResumeGame();  // not paused: nothing
  EXPECT_EQ(base.GameSpeed(), 2.0f);

  base.ResetNormalGameSpeed();
  EXPECT_TRUE(base.IsNormalGameSpeed());
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(BaseComponentTest, NegativeSpeedAndFrameRateAreRefused) {
  BaseComponent& base = Make();
  base.SetGameSpeed(1.5f);
  base.SetFrameRate(30);
  engine::LogCapture log;
  base.SetGameSpeed(-1.0f);
  // NaN compares false with everything, so a check for below zero alone would let it through.
  base.SetGameSpeed(std::numeric_limits<float>::quiet_NaN());
  base.SetFrameRate(-5);
  // One warning for each refused call. The valid speed and rate were set before the capture and
  // must still stand afterwards.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3u);
  EXPECT_EQ(base.GameSpeed(), 1.5f);
  EXPECT_EQ(base.FrameRate(), 30);
}

TEST_F(BaseComponentTest, FieldsComeFromTheSceneDocument) {
  // The scene text names its component by this kind, so the kind has to be registered before the
  // text is loaded.
  engine::ComponentRegistry::Register<BaseComponent>("BaseComponent");
  std::vector<engine::FieldError> errors;
  auto document = engine::LoadSceneText("Launcher.scene", R"({
    "name": "Launcher",
    "objects": [ { "name": "Entry", "components": [ { "kind": "BaseComponent", "editorResourceMode": false,
      "frameRate": 30, "gameSpeed": 0.5, "runInBackground": true, "neverSleep": false } ] } ] })",
                                        errors);
  ASSERT_TRUE(document.has_value()) << (errors.empty() ? "" : errors.front().message);
  m_world.CreateScene("Launcher").AddRoots(std::move(document->roots));
  // The component was made by the loader, so the test has no reference to it and finds it through
  // the framework's registry.
  auto* base = appfw::FrameworkRegistry::Get<BaseComponent>();
  ASSERT_NE(base, nullptr);
  EXPECT_FALSE(base->EditorResourceMode());
  EXPECT_EQ(base->FrameRate(), 30);
  EXPECT_EQ(engine::Time::TimeScale(), 0.5f) << "the scene's speed is applied when the component is created";
  EXPECT_TRUE(base->RunInBackground());
  EXPECT_FALSE(base->NeverSleep());
}

TEST_F(BaseComponentTest, ShutdownSavesThePreferencesAndQuits) {
  Make();
  engine::Preferences::SetInt("first_start", 1);
  BaseComponent::Shutdown(appfw::ShutdownType::Quit);
  EXPECT_TRUE(m_world.QuitRequested());
  EXPECT_TRUE(std::filesystem::exists(engine::Preferences::FilePath()));
  // Throws away the values in memory, so the 1 read next has to come from the file that Shutdown
  // wrote.
  engine::Preferences::Discard();
  EXPECT_EQ(engine::Preferences::GetInt("first_start"), 1);
}

}  // namespace

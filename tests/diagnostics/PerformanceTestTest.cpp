/*
 * Runs the quality-picking performance test on a scripted clock, and in one case on real draws,
 * and checks what it measures, logs, stores and applies. The control path is the same throughout:
 * the component is added to a scene object, a world frame starts it, and then camera-rendered
 * callbacks advance it, the first announcing the test and the next eleven measuring. The outcome
 * is handed to later launches through the "PassTest" preference, so the fixture isolates
 * preferences and the quality level, both of which are process-wide.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "diagnostics/PerformanceTest.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Quality.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/TempDir.h"

namespace {

using Brindle::PerformanceTest;

// A device whose every batch of draws takes a fixed time on a scripted clock.
class ScriptedProbe final : public Brindle::PerformanceProbe {
 public:
  // The counter belongs to the fixture, because the probe itself is handed over to the component
  // and the tests still need to read it.
  explicit ScriptedProbe(std::int64_t nanosecondsPerBatch, int* draws)
      : m_perBatch(nanosecondsPerBatch), m_draws(draws) {}
  void ActivatePass() override {}
  void DrawMeshes(int count) override {
    *m_draws += count;
    // Time moves only when a batch is drawn, so readings depend on the number of batches and not
    // on the speed of the machine.
    m_now += m_perBatch;
  }
  std::int64_t NowNanoseconds() override { return m_now; }

 private:
  std::int64_t m_perBatch;
  int* m_draws;
  // Starting at one second rather than zero means that a clock reading mistaken for an elapsed
  // time would show up in the totals.
  std::int64_t m_now = 1'000'000'000;
};

class PerformanceTestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data directory is switched before the discard, so the values read afterwards come from
    // this test's own directory.
    engine::Paths::SetPersistentDataDir(m_data.Path());
    engine::Preferences::Discard();
    // Level 5 is one that no test here expects as a result, so finding 0, 2 or 4 later proves that
    // the level was applied.
    engine::Quality::SetQualityLevel(5, true);
  }
  void TearDown() override {
    engine::Preferences::Discard();
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  // A launch: a world with the test on a camera object, started, whose probe takes
  // `nanosecondsPerBatch` per batch.
  PerformanceTest& Launch(engine::World& world, std::int64_t nanosecondsPerBatch) {
    auto& test = world.CreateScene("Main").CreateObject("Camera").AddComponent<PerformanceTest>();
    // The probe has to be in place before the world frame below, which runs the start hook. It
    // keeps a pointer to `draws`, which outlives it because the world is local to the test body
    // and the counter lives in the fixture.
    test.SetProbe(std::make_unique<ScriptedProbe>(nanosecondsPerBatch, &draws));
    world.RunFrame(1.0f / 60.0f);
    return test;
  }
  // The camera renders `frames` frames.
  static void Render(PerformanceTest& test, int frames) {
    for (int i = 0; i < frames; ++i) test.OnCameraRendered();
  }

  int draws = 0;

 private:
  testsupport::TempDir m_data;
};

TEST_F(PerformanceTestTest, FirstLaunchMeasuresElevenFramesThenStoresAndAppliesTheLevel) {
  engine::LogCapture log;
  engine::World world;
  PerformanceTest& test = Launch(world, 20'000'000);  // 100 draws take 20 ms
  EXPECT_EQ(test.PassTest(), -1);

  Render(test, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Performance test begin----------------"));
  EXPECT_EQ(draws, 0) << "the first frame only announces the test";
  EXPECT_EQ(test.State(), 1);

  // Ten measured frames are still not enough: the state stays at 1 and nothing is stored until the
  // eleventh.
  Render(test, 10);
  EXPECT_EQ(test.FrameCount(), 10);
  EXPECT_EQ(test.State(), 1);
  EXPECT_FALSE(engine::Preferences::HasKey("PassTest"));

  Render(test, 1);
  // One batch per frame: its 20 ms already pass the 16 ms budget.
  EXPECT_EQ(test.TotalDrawTimes(), 1100);
  // Eleven frames of 100 draws and 20 ms give 1100 draws in 220 ms, a score of 1100 / 220 = 5. The
  // logged figures are these totals divided by ten, 110 and 22, which leaves the ratio unchanged.
  // A score of 5 is below 50, hence level 0.
  EXPECT_EQ(test.TotalDrawMilliseconds(), 220);
  EXPECT_FLOAT_EQ(test.TestScore, 5.0f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                           "Performance test draw mesh time(MS): 22, draw times: 110, score: 5"));
  EXPECT_EQ(test.State(), 2);
  EXPECT_EQ(test.PassTest(), 0);
  EXPECT_EQ(engine::Quality::GetQualityLevel(), 0);
  engine::Preferences::Discard();  // what the next launch reads is what was saved
  EXPECT_EQ(engine::Preferences::GetInt("PassTest", -1), 0);

  Render(test, 5);
  EXPECT_EQ(draws, 1100) << "nothing is measured once done";
}

TEST_F(PerformanceTestTest, NextLaunchAppliesTheStoredLevelAndNeverMeasures) {
  engine::Preferences::SetInt("PassTest", 2);
  engine::Preferences::Save();
  engine::LogCapture log;
  engine::World world;
  PerformanceTest& test = Launch(world, 20'000'000);
  EXPECT_EQ(test.PassTest(), 2);
  EXPECT_EQ(engine::Quality::GetQualityLevel(), 2);
  // A full test takes twelve callbacks, one to announce and eleven to measure, so twenty would
  // show a test that had wrongly begun.
  Render(test, 20);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(test.State(), 0);
  EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Performance test begin"));
}

TEST_F(PerformanceTestTest, FrameRenderedBeforeTheTestStartedIsNotPartOfIt) {
  // A scene placed during a frame's updates is rendered in that frame, before its start hooks.
  engine::Preferences::SetInt("PassTest", 2);
  engine::Preferences::Save();
  engine::LogCapture log;
  engine::World world;
  // The steps of Launch are spelled out because a render has to fall between adding the component
  // and the world frame that starts it.
  auto& test = world.CreateScene("Main").CreateObject("Camera").AddComponent<PerformanceTest>();
  test.SetProbe(std::make_unique<ScriptedProbe>(20'000'000, &draws));
  Render(test, 1);
  world.RunFrame(1.0f / 60.0f);
  Render(test, 20);
  EXPECT_EQ(test.PassTest(), 2);
  EXPECT_EQ(test.State(), 0);
  EXPECT_EQ(draws, 0);
  EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Performance test begin"))
      << "a stored level skips the test";
}

TEST_F(PerformanceTestTest, FastBatchesRepeatUntilTheSummedReadingsPassTheBudget) {
  engine::World world;
  // 1 ms per batch: the readings are 1, 2, 3, 4, 5, 6 ms, whose sum first passes 16 at 21.
  PerformanceTest& test = Launch(world, 1'000'000);
  Render(test, 2);
  // Readings count from the start of the frame, so six batches of 100 draws give 1 + 2 + 3 + 4 + 5
  // + 6 = 21 ms; after five the sum is 15, still within the budget.
  EXPECT_EQ(draws, 600);
  EXPECT_EQ(test.TotalDrawMilliseconds(), 21);
  EXPECT_FLOAT_EQ(test.TestScore, 600.0f / 21.0f);
}

TEST_F(PerformanceTestTest, DeviceBelowAMillisecondDrawsAThousandBatchesAndGetsTheTopLevel) {
  engine::World world;
  PerformanceTest& test = Launch(world, 100);  // 1000 batches stay below a whole millisecond
  Render(test, 2);
  // The readings truncate to 0 ms and the sum cannot reach the budget, so the cap of 1000 batches
  // ends the frame: 1000 × 100 draws.
  EXPECT_EQ(draws, 100'000);
  Render(test, 10);
  EXPECT_EQ(test.TotalDrawTimes(), 1'100'000);
  EXPECT_EQ(test.TotalDrawMilliseconds(), 0);
  // 1,100,000 draws over 0 ms is a floating-point division by zero, which gives infinity and so
  // the top level.
  EXPECT_TRUE(std::isinf(test.TestScore));
  EXPECT_EQ(test.PassTest(), 4);
  EXPECT_EQ(engine::Quality::GetQualityLevel(), 4);
}

TEST_F(PerformanceTestTest, MeasuresTheMeshDrawnThroughTheRenderer) {
  auto context = testsupport::MakeHiddenContext(64, 64);
  ASSERT_NE(context, nullptr);
  engine::Renderer renderer(*context);
  engine::World world;
  engine::SceneObject& camera = world.CreateScene("Main").CreateObject("Camera");
  camera.AddComponent<engine::Camera>();
  auto& test = camera.AddComponent<PerformanceTest>();
  // With no scripted probe set, the named mesh is really drawn and timed. The figures then vary
  // with the machine, so the checks below are lower bounds and the set of possible levels.
  test.mesh = "Box";
  world.RunFrame(1.0f / 60.0f);

  renderer.RenderFrame(world);  // announces the test
  renderer.RenderFrame(world);
  EXPECT_EQ(test.FrameCount(), 1);
  EXPECT_GE(test.TotalDrawTimes(), 100);
  EXPECT_GE(renderer.DrawCalls(), 100) << "every draw of the mesh reaches the renderer";
  for (int i = 0; i < 10; ++i) renderer.RenderFrame(world);
  EXPECT_EQ(test.State(), 2);
  const int level = test.PassTest();
  EXPECT_TRUE(level == 0 || level == 2 || level == 4) << level;
  EXPECT_EQ(engine::Quality::GetQualityLevel(), level);
  EXPECT_EQ(engine::Preferences::GetInt("PassTest", -1), level);
}

TEST_F(PerformanceTestTest, UnknownMeshIsReportedAndNothingIsMeasured) {
  engine::LogCapture log;
  engine::World world;
  auto& test = world.CreateScene("Main").CreateObject("Camera").AddComponent<PerformanceTest>();
  test.mesh = "Teapot";
  world.RunFrame(1.0f / 60.0f);
  // The callbacks repeat to show that the error is logged once, not per frame.
  for (int i = 0; i < 20; ++i) test.OnCameraRendered();
  EXPECT_EQ(test.FrameCount(), 0);
  EXPECT_EQ(test.PassTest(), -1);
  EXPECT_FALSE(engine::Preferences::HasKey("PassTest"));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Teapot"));
}

TEST(PerformanceTestLevels, ScoreChoosesTheQualityLevel) {
  struct Case {
    float score;
    int level;
  };
  // The limits 50 and 80 belong to the higher level, which is why values just below them are
  // listed too. NaN compares false against both limits and is expected to end up at the top level,
  // like infinity.
  const Case cases[] = {
      {0.0f, 0},
      {49.99f, 0},
      {50.0f, 2},
      {79.99f, 2},
      {80.0f, 4},
      {1e6f, 4},
      {std::numeric_limits<float>::infinity(), 4},
      {std::numeric_limits<float>::quiet_NaN(), 4},
  };
  for (const Case& c : cases) EXPECT_EQ(PerformanceTest::ChooseQualityLevel(c.score), c.level) << c.score;
}

}  // namespace

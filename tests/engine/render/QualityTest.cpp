/*
 * Checks the quality levels: their names and rising cost, clamping of levels out of range, and
 * which settings change at once. The level is process-wide state that also reaches
 * ParticleEmitter's density scale, so the fixture puts it back after each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Quality.h"
#include "engine/visual/ParticleEmitter.h"

namespace {

using engine::Quality;

class QualityTest : public ::testing::Test {
 protected:
  // Passes true so that the sample count is restored too; with false it would stay as the test
  // left it.
  void TearDown() override { Quality::SetQualityLevel(5, true); }
};

TEST_F(QualityTest, SixNamedLevelsFromFastestToFantastic) {
  const auto names = Quality::QualityNames();
  ASSERT_EQ(names.size(), 6u);
  const char* expected[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i], expected[i]);
    EXPECT_EQ(Quality::Levels()[i].name, expected[i]);
  }
  // Each level costs at least as much as the one below it.
  for (std::size_t i = 1; i < names.size(); ++i) {
    EXPECT_GE(Quality::Levels()[i].resolutionScale, Quality::Levels()[i - 1].resolutionScale);
    EXPECT_GE(Quality::Levels()[i].msaaSamples, Quality::Levels()[i - 1].msaaSamples);
    EXPECT_GE(Quality::Levels()[i].particleDensity, Quality::Levels()[i - 1].particleDensity);
  }
}

TEST_F(QualityTest, OutOfRangeLevelsClampAndAreLogged) {
  struct Case {
    int asked;
    int applied;
  };
  // The last case is the smallest int, written as a subtraction because 2147483648 does not fit in
  // an int.
  for (const Case c : {Case{-1, 0}, Case{6, 5}, Case{1000, 5}, Case{-2147483647 - 1, 0}}) {
    engine::LogCapture log;
    Quality::SetQualityLevel(c.asked, true);
    EXPECT_EQ(Quality::GetQualityLevel(), c.applied) << c.asked;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, std::to_string(c.asked))) << c.asked;
  }
  // A level within range must log nothing.
  engine::LogCapture quiet;
  Quality::SetQualityLevel(2, true);
  EXPECT_EQ(quiet.Entries().size(), 0u);
}

TEST_F(QualityTest, LevelSetsResolutionAndParticleDensityAtOnceAndSamplesOnlyWhenExpensive) {
  Quality::SetQualityLevel(5, true);
  const int fantasticSamples = Quality::MsaaSamples();
  Quality::SetQualityLevel(0, false);
  EXPECT_EQ(Quality::ResolutionScale(), Quality::Levels()[0].resolutionScale);
  EXPECT_EQ(Quality::ParticleDensity(), Quality::Levels()[0].particleDensity);
  EXPECT_EQ(engine::ParticleEmitter::DensityScale(), Quality::Levels()[0].particleDensity);
  EXPECT_EQ(Quality::MsaaSamples(), fantasticSamples);
  // Asking for the level already set still has to apply the samples held back by the cheap change
  // above.
  Quality::SetQualityLevel(0, true);
  EXPECT_EQ(Quality::MsaaSamples(), Quality::Levels()[0].msaaSamples);
}

}  // namespace

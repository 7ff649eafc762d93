/*
 * Plays levels frame by frame from scripted input files and checks the outcome three ways: the
 * summary text of a whole run, the player's place in front of a wall, and the pictures of a drawn
 * run. LevelRun sets the game up on a temporary data folder; its Problem must be empty before a
 * level is played, and the wall test then reads the state through GameMaster and the player. Fixed
 * frame counts tie the tests to the scripts: the first level runs for 1800 frames, and the picture
 * names are frame numbers in that same run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/GameRunner.h"
#include "app/GameSession.h"
#include "app/ScreenshotWriter.h"
#include "appfw/datatable/DataTableComponent.h"
#include "engine/core/Random.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Paths.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/flow/DRLevel.h"
#include "game/flow/GameMaster.h"
#include "game/flow/LevelManager.h"
#include "shell/GameEntry.h"
#include "tests/support/ImageCompare.h"
#include "tests/support/LevelRun.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/TempDir.h"

namespace {

const std::filesystem::path Level1Script =
    std::filesystem::path(BRINDLE_FIXTURES_DIR) / "game/Level_01.input.json";

using testsupport::LevelRun;

TEST(LevelRun, TheScriptedFirstLevelEndsSettledWithItsScoreAndRepeatsExactly) {
  // Four humans caught on a level without walls: 50 + 4 × 20. The result form has opened as a
  // win and stored the score as gold before anything is pressed.
  const std::string expected =
      "summary: frames=1800 state=Settle level=1 levelRow=0 gold=130 score=130 carried=4 walls=0";
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "second run");
    // A fresh data folder for each run keeps the gold stored by the first out of the second, whose
    // summary has to be the same text.
    testsupport::TempDir data;
    LevelRun level(data.Path());
    ASSERT_EQ(level.Problem(), "");
    EXPECT_EQ(level.Play(Level1Script, 1800), expected);
  }
}

TEST(LevelRun, AWallOutsideCrazyModeStopsTheSausageThereAndWaitsForTheResult) {
  // The second level without steering: one human straight ahead, and the first wall across the
  // middle of the track at z 235 long before crazy mode.
  testsupport::TempDir data;
  LevelRun level(data.Path());
  ASSERT_EQ(level.Problem(), "");
  ASSERT_TRUE(level.EnterLevel(1));
  const std::filesystem::path noSteering =
      std::filesystem::path(BRINDLE_FIXTURES_DIR) / "game/NoSteering.input.json";
  level.Start(noSteering);
  int frames = 0;
  // The count bounds the loop if the level never leaves Runing; the state check after it then
  // fails instead of the test hanging.
  while (Brindle::GameMaster::Instance()->CurGameState() == Brindle::EnumGameState::Runing && frames < 3000) {
    level.Frame();
    ++frames;
  }
  ASSERT_EQ(Brindle::GameMaster::Instance()->CurGameState(), Brindle::EnumGameState::Wait);
  // 120 more frames give a sausage that had not really stopped time to move on, so the range below
  // checks that it stays within 10 units in front of the wall.
  for (int i = 0; i < 120; ++i) level.Frame();
  const float z = LevelRun::Player().Position().z;
  EXPECT_GT(z, 225.0f);
  EXPECT_LT(z, 235.0f) << "the sausage went on through the wall";
  EXPECT_EQ(LevelRun::Player().BrokenWalls(), 0);
}

// Mean and spread of a picture's brightness.
struct Brightness {
  double mean = 0.0;
  double spread = 0.0;
};

// Takes the plain average of red, green and blue as a pixel's brightness and leaves alpha out. An
// image without pixels gives NaN for both results, which fails the caller's greater-than checks.
Brightness Measure(const engine::Image& image) {
  double sum = 0.0;
  double squares = 0.0;
  const std::size_t pixels = image.rgba.size() / 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    const double v = (image.rgba[i * 4] + image.rgba[i * 4 + 1] + image.rgba[i * 4 + 2]) / 3.0;
    sum += v;
    squares += v * v;
  }
  const double mean = sum / static_cast<double>(pixels);
  // Spread is the standard deviation, got from the mean of the squares less the square of the
  // mean: half the pixels at 0 and half at 100 give a mean of 50 and sqrt(5000 - 2500) = 50.
  return {mean, std::sqrt(squares / static_cast<double>(pixels) - mean * mean)};
}

TEST(LevelRun, ScreenshotsShowTheStackedHumansTheCrazyRunAndTheSprint) {
  auto context = testsupport::MakeHiddenContext(540, 960);
  ASSERT_NE(context, nullptr);
  engine::Renderer renderer(*context);
  testsupport::TempDir data;
  testsupport::TempDir shots;
  Brindle::RunSettings settings;
  settings.screenshotDir = shots.Path().string();
  settings.screenshotEvery = 60;
  // Same folder and interval as in the settings. One picture in 60 frames covers the moments read
  // below: 780, 1080 and 1560 are 13, 18 and 26 times 60.
  const Brindle::ScreenshotWriter due(shots.Path(), 60);
  {
    // The inner block ends the level before its pictures are copied and read.
    LevelRun level(data.Path(), settings);
    ASSERT_EQ(level.Problem(), "");
    level.Play(Level1Script, 1800, &renderer, &due);
  }
  // KEEP_SHOTS=DIR keeps the pictures for a look.
  if (const char* keep = std::getenv("KEEP_SHOTS")) {
    std::filesystem::copy(
        shots.Path(), keep,
        std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  }
  // Three humans on the back; the rocket's crazy run; the flight over the blocks.
  const char* moments[] = {"frame-000780.png", "frame-001080.png", "frame-001560.png"};
  std::vector<engine::Image> pictures;
  for (const char* name : moments) {
    SCOPED_TRACE(name);
    engine::Image image;
    ASSERT_TRUE(engine::ReadPng(shots.Path() / name, image));
    const Brightness brightness = Measure(image);
    EXPECT_GT(brightness.spread, 12.0) << "a blank picture";
    EXPECT_GT(brightness.mean, 40.0) << "a dark picture";
    pictures.push_back(std::move(image));
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // Starting at i + 1 compares each pair once: 0 with 1, 0 with 2, 1 with 2. The indexes fit
    // moments because a picture that cannot be read ends the test in the loop above.
    for (std::size_t j = i + 1; j < pictures.size(); ++j) {
      EXPECT_GT(testsupport::ShareChanged(pictures[i], pictures[j]), 0.05)
          << moments[i] << " and " << moments[j] << " look alike";
    }
  }
}

}  // namespace

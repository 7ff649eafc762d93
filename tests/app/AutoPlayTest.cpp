#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AutoRun.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Paths.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/LevelRun.h"
#include "tests/support/TempDir.h"

namespace {

struct Played {
  Brindle::AutoRunResult result;
  std::vector<Brindle::LevelOutcome> levels;
};

// Plays in a fresh data directory with the game's random numbers seeded, as a launch would.
Played Play(const Brindle::AutoRunSettings& settings, std::uint64_t seed) {
  testsupport::TempDir data;
  engine::Paths::SetPersistentDataDir(data.Path());
  TovikFrameWork::IManager<>::ResetForTesting();
  TovikFrameWork::GlobalSettings::SetInstance(nullptr);
  engine::Random::Seed(seed);
  Played played;
  played.result = Brindle::PlayLevels(settings, [&](const Brindle::LevelOutcome& outcome, engine::World&) {
    played.levels.push_back(outcome);
  });
  TovikFrameWork::IManager<>::ResetForTesting();
  TovikFrameWork::GlobalSettings::SetInstance(nullptr);
  engine::Paths::SetPersistentDataDir(std::nullopt);
  return played;
}

TEST(AutoPlay, ThreeLevelsWonByTheDriverReplayFromTheirRecordingToTheSameSummary) {
  testsupport::TempDir files;
  const auto recording = files.Path() / "three-levels.json";
  Brindle::AutoRunSettings settings;
  settings.levels = 3;
  settings.driver.seed = 5;
  settings.recordFile = recording.string();
  const Played driven = Play(settings, 5);
  ASSERT_EQ(driven.result.exitCode, 0) << driven.result.problem;
  ASSERT_EQ(driven.levels.size(), 3u);
  for (const Brindle::LevelOutcome& level : driven.levels) {
    SCOPED_TRACE(level.level);
    EXPECT_TRUE(level.won);
    EXPECT_GT(level.carried, 0) << "the driver steers toward the humans";
  }
  EXPECT_EQ(driven.levels.back().level, 3);
  EXPECT_EQ(driven.result.nextTaps, 2) << "the result form's next button takes the driver on";
  EXPECT_NE(driven.result.summary.find("state=Settle level=3"), std::string::npos) << driven.result.summary;
  // The driver acted through the pointer alone: the recording holds its drags.
  const engine::InputScript script = engine::InputScript::Load(recording);
  EXPECT_GT(script.Events().size(), 100u);

  Brindle::AutoRunSettings replay;
  replay.levels = 3;
  replay.autoplay = false;
  replay.inputScript = recording.string();
  const Played replayed = Play(replay, 5);
  ASSERT_EQ(replayed.result.exitCode, 0) << replayed.result.problem;
  EXPECT_EQ(replayed.result.summary, driven.result.summary);
  EXPECT_EQ(replayed.result.frames, driven.result.frames);
  ASSERT_EQ(replayed.levels.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(replayed.levels[i].score, driven.levels[i].score) << "level " << i + 1;
    EXPECT_EQ(replayed.levels[i].frames, driven.levels[i].frames) << "level " << i + 1;
  }
}

TEST(AutoPlay, WithoutTheDriverThePlayerRunsStraightIntoTheFirstWall) {
  // The same level unsteered crashes where the driver got through: the driver's steering is
  // what wins it.
  Brindle::AutoRunSettings settings;
  settings.row = 1;
  settings.autoplay = false;
  const Played unsteered = Play(settings, 3);
  ASSERT_EQ(unsteered.levels.size(), 1u);
  EXPECT_FALSE(unsteered.levels[0].won);

  settings.autoplay = true;
  const Played driven = Play(settings, 3);
  ASSERT_EQ(driven.levels.size(), 1u);
  EXPECT_TRUE(driven.levels[0].won);
}

TEST(AutoPlay, ATallStackAndTheWallsItBreaksDoNotPressTheSausageUnderTheFinish) {
  // The last level with this seed: nine humans carried and eight walls smashed. Their limbs and
  // pieces weigh on the sausage; it must run on at its height and reach the finish, not sink
  // under it and run on for ever.
  Brindle::AutoRunSettings settings;
  settings.row = 19;
  settings.driver.seed = 1;
  const Played played = Play(settings, 1);
  ASSERT_EQ(played.levels.size(), 1u);
  EXPECT_FALSE(played.levels[0].stuck);
  EXPECT_TRUE(played.levels[0].won);
  EXPECT_GE(played.levels[0].carried, 8);
}

TEST(AutoPlay, AFrameOfTheDriverTakesNoHeapOnceItPlays) {
  // A level with walls, humans and pickups, steered for twenty seconds: the driver's look at the
  // scene and its pointer events take nothing from the heap after its first second.
  testsupport::TempDir data;
  testsupport::LevelRun level(data.Path());
  ASSERT_EQ(level.Problem(), "");
  ASSERT_TRUE(level.EnterLevel(9));
  Brindle::AutoPlayer driver(level.World(), {});
  level.Start(std::filesystem::path(BRINDLE_FIXTURES_DIR) / "game/NoSteering.input.json");
  std::uint64_t allocations = 0;
  int frames = 0;
  for (; frames < 1200 && Brindle::GameMaster::Instance()->CurGameState() == Brindle::EnumGameState::Runing;
       ++frames) {
    const testsupport::AllocationScope scope;
    driver.BeforeFrame(frames);
    if (frames >= 60) allocations += scope.Count();
    level.Frame();
  }
  EXPECT_EQ(frames, 1200) << "the driven run ended early";
  EXPECT_EQ(allocations, 0u);
}

TEST(AutoPlay, ARecordingThatCannotBeWrittenFailsTheRunAndNamesTheFile) {
  testsupport::TempDir files;
  const auto recording = files.Path() / "missing-folder" / "run.json";
  Brindle::AutoRunSettings settings;
  settings.recordFile = recording.string();
  settings.levelFrames = 60;
  engine::LogCapture log;
  const Played played = Play(settings, 1);
  EXPECT_EQ(played.result.exitCode, 1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, recording.string()));
}

}  // namespace

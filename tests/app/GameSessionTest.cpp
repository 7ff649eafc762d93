/*
 * Boots the game on a temporary data folder and checks how far the start gets in three situations:
 * with a renderer attached, in updatable mode without a version server, and in package mode with a
 * spoiled package. BootRun carries the start and the frames; the tests step it until a named
 * procedure is current, then look at the camera, the pixels or the log, or read the exit code of a
 * refused start. The assets folder is shared by the process, so the package cases set it before
 * they boot and TearDown takes it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/GameSession.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "tests/support/BootRun.h"
#include "tests/support/OffscreenGl.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class GameSessionTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a spoiled assets folder does not stay set for the next
  // test.
  void TearDown() override { engine::Paths::SetAssetsDir(std::nullopt); }
  testsupport::TempDir m_data;
};

TEST_F(GameSessionTest, ADrawnLaunchShowsTheMainSceneThroughItsOwnCamera) {
  auto context = testsupport::MakeHiddenContext(540, 960);
  ASSERT_NE(context, nullptr);
  engine::Renderer renderer(*context);
  testsupport::BootRun boot(m_data.Path());
  ASSERT_TRUE(boot.Started());
  boot.Session().UseRenderer(&renderer);
  ASSERT_TRUE(boot.PlayUntil([] { return testsupport::BootRun::Current() == "Brindle.ProcedureMain"; }));
  boot.PlayFrames(2);
  const engine::Camera* camera = engine::Camera::Main();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->Owner().GetScene()->Name(), "Main")
      << "the frame is not drawn by the main scene's camera";
  engine::Image frame;
  renderer.ReadPixels(frame);
  std::set<std::uint32_t> colours;
  // One pixel in 16 each way is enough to tell a scene from a flat fill: a 540 by 960 frame gives
  // 34 × 60 = 2040 samples.
  for (int y = 0; y < frame.height; y += 16)
    for (int x = 0; x < frame.width; x += 16) colours.insert(frame.Pixel(x, y));
  EXPECT_GT(colours.size(), 3u) << "the launch drew one flat picture";
  // The renderer is taken away before the run finishes, so the session does not hold on to it
  // while shutting down.
  boot.Session().UseRenderer(nullptr);
  boot.Finish();
}

// Without a version server the updatable mode logs the failed check and plays what it shipped with.
TEST_F(GameSessionTest, UpdatableResourcesWithoutAServerStillReachTheBattleScene) {
  // Capturing starts before the boot, so messages logged during the start are caught as well.
  engine::LogCapture log;
  testsupport::BootRun boot(m_data.Path(), {.resourceMode = "updatable"});
  ASSERT_TRUE(boot.Started());
  ASSERT_TRUE(
      boot.PlayUntil([] { return testsupport::BootRun::Current() == "Brindle.ProcedureMain"; }, 2000));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Updatable resource mode detected."));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Check version failure"));
}

// Package mode with a package that is missing, not a package, cut short in its index, or with
// one entry's contents damaged: the start stops with exit code 1, naming the package and the
// problem, before any frame.
TEST_F(GameSessionTest, APackageThatCannotBeUsedStopsTheStartNamingIt) {
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& pack);
    const char* problem;
  };
  const Case cases[] = {
      {"missing", [](const fs::path& pack) { fs::remove(pack); }, "no package file"},
      {"not a package", [](const fs::path& pack) { std::ofstream(pack, std::ios::binary) << "PKZIP..."; },
       ""},
      {"cut short", [](const fs::path& pack) { fs::resize_file(pack, 40); }, ""},
      {"damaged entry",
       [](const fs::path& pack) {
         // The last byte belongs to the contents of the last entry.
         std::fstream file(pack, std::ios::in | std::ios::out | std::ios::binary);
         file.seekg(-1, std::ios::end);
         const char last = static_cast<char>(file.get());
         // Reading the byte moved the position on, and a file stream needs a seek between a read
         // and a write, so this goes back to the same byte.
         file.seekp(-1, std::ios::end);
         // XOR with a non-zero value changes any byte (0x00 becomes 0x5A), and the file keeps its
         // length, so the damage is in the contents alone.
         file.put(static_cast<char>(last ^ 0x5A));
       },
       "Project/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // From the second case on, the folder of the case before is still set although its TempDir has
    // ended; it is cleared before new assets are packed.
    engine::Paths::SetAssetsDir(std::nullopt);
    testsupport::TempDir assets;
    ASSERT_EQ(testsupport::MakePackagedAssets(assets.Path()), "");
    const fs::path pack = assets.Path() / "Resources.pack";
    c.spoil(pack);
    engine::Paths::SetAssetsDir(assets.Path());
    engine::LogCapture log;
    testsupport::BootRun boot(m_data.Path(), {.resourceMode = "package"});
    EXPECT_FALSE(boot.Started());
    EXPECT_EQ(boot.Session().ExitCode(), 1);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "the resource package " + pack.string() + " cannot be used"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.problem));
  }
}

}  // namespace

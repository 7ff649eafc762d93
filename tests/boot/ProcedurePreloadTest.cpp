/*
 * Follows the boot step that loads two data tables and moves on once both are in. The procedure
 * keeps a map from asset path to a loaded flag; load results reach it through the event bus, and
 * its next update reads the flags. The tests look at that map between delivery and update, spoil
 * one table in a copy of the assets, or fire load results by hand. The user data of a hand-fired
 * result decides whether the procedure accepts it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/config/ConfigEvents.h"
#include "appfw/event/EventComponent.h"
#include "appfw/procedure/ProcedureOwner.h"
#include "appfw/scene/SceneComponent.h"
#include "boot/ProcedurePreload.h"
#include "engine/core/Log.h"
#include "shell/GameEntry.h"
#include "tests/boot/BootTestSupport.h"
#include "tests/support/BootRun.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BootRun;

// The full asset path is also the key of the table's entry in the flag map and the name used in
// its log lines.
constexpr const char* GirlEventAsset = "Assets/Project/DataTables/GirlEvent.bytes";
constexpr const char* LevelAsset = "Assets/Project/DataTables/Level.bytes";

class ProcedurePreloadTest : public ::testing::Test {
 protected:
  void TearDown() override { engine::Paths::SetAssetsDir(std::nullopt); }
  testsupport::TempDir m_data;
};

// Records a snapshot each frame, then checks it backwards from the change: the last one must have
// both flags set, and no earlier preload frame may.
TEST_F(ProcedurePreloadTest, TheSceneChangeWaitsForBothTablesAndComesInTheUpdateAfterTheirResults) {
  BootRun boot(m_data.Path());
  ASSERT_TRUE(boot.Started());
  // Looks between the event bus's delivery of the loads' results and the machine's update.
  struct Seen {
    // Held by value, so each entry keeps the flags as they were in its frame while the procedure
    // goes on changing its own map.
    std::string current;
    std::map<std::string, bool> flags;
  };
  std::vector<Seen> seen;
  // One below the machine's -930, so at -931 the flags already hold this frame's results but the
  // machine has not acted on them yet.
  boottest::AddProbe(boot.World(), appfw::UpdateOrders::Procedure - 1, [&] {
    const auto* preload = BootRun::Procedure<Brindle::ProcedurePreload>();
    seen.push_back({BootRun::Current(), preload->LoadedFlag()});
  });
  ASSERT_TRUE(boot.PlayUntil([] { return BootRun::Current() == "Brindle.ProcedureChangeScene"; }));
  // With two looks or more, the loop over the earlier frames has at least one entry to go through.
  ASSERT_GE(seen.size(), 2u);
  // The last look was in the frame of the change: both results were in, the preload still current.
  const std::map<std::string, bool> bothLoaded = {{GirlEventAsset, true}, {LevelAsset, true}};
  EXPECT_EQ(seen.back().current, "Brindle.ProcedurePreload");
  // Map equality also rules out a third entry, so these two tables are all that the preload waits
  // for.
  EXPECT_EQ(seen.back().flags, bothLoaded);
  // In every earlier frame of the preload a table was still loading.
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
    // Looks taken while another procedure was current say nothing about the wait.
    if (seen[i].current != "Brindle.ProcedurePreload") continue;
    EXPECT_NE(seen[i].flags, bothLoaded) << "frame " << i + 1 << " had both tables and did not change";
  }
  // The preload leaves the name of the next scene in the machine's data.
  EXPECT_EQ(Brindle::GameEntry::Procedure()->Machine().GetData<appfw::VarString>("NextSceneId"), "Main");
}

// A table that cannot be read, or whose rows do not parse: its error, and the boot stays in the
// preload for good while the other table's flag is set.
TEST_F(ProcedurePreloadTest, ATableThatFailsLeavesTheBootInThePreloadWithItsError) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*spoil)(const fs::path& table);
  };
  const Case cases[] = {
      {"missing", [](const fs::path& table) { fs::remove(table); }},
      {"damaged",
       [](const fs::path& table) { std::ofstream(table, std::ios::binary) << "\x01\x02not rows"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // UseAssetsCopy copies from the current assets directory. Without this reset the second case
    // would copy from the first case's temporary folder, which was removed at the end of its
    // iteration.
    engine::Paths::SetAssetsDir(std::nullopt);
    testsupport::TempDir assets;
    boottest::UseAssetsCopy(assets.Path());
    c.spoil(assets.Path() / "Project/DataTables/Level.bytes");
    engine::LogCapture log;
    BootRun boot(m_data.Path());
    ASSERT_TRUE(boot.Started());
    // The boot is expected to hang here, so it gets a fixed number of frames rather than a
    // condition.
    boot.PlayFrames(120);
    EXPECT_EQ(BootRun::Current(), "Brindle.ProcedurePreload");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("Can not load data table '") + LevelAsset +
                                                          "' from '" + LevelAsset +
                                                          "' with error message '"));
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Info, std::string("Load data table '") + GirlEventAsset + "' OK."));
    // The failed table keeps its entry with false; it is not dropped from the map, and that entry
    // holds the boot back.
    const std::map<std::string, bool> flags = {{GirlEventAsset, true}, {LevelAsset, false}};
    EXPECT_EQ(BootRun::Procedure<Brindle::ProcedurePreload>()->LoadedFlag(), flags);
    EXPECT_TRUE(Brindle::GameEntry::Scene()->GetLoadedSceneAssetNames().empty())
        << "a scene was loaded anyway";
  }
}

// No configuration is loaded at boot, but results that carry the preload count, and only those.
TEST_F(ProcedurePreloadTest, ConfigResultsCountOnlyWhenTheyCarryThePreload) {
  testsupport::TempDir assets;
  boottest::UseAssetsCopy(assets.Path());
  fs::remove(assets.Path() / "Project/DataTables/Level.bytes");  // keeps the preload current
  BootRun boot(m_data.Path());
  ASSERT_TRUE(boot.Started());
  ASSERT_TRUE(boot.PlayUntil([] { return BootRun::Current() == "Brindle.ProcedurePreload"; }));
  auto* preload = BootRun::Procedure<Brindle::ProcedurePreload>();
  appfw::EventComponent* bus = Brindle::GameEntry::Event();
  engine::LogCapture log;
  // Nobody asked for this file, yet a result carrying the preload adds an entry for it and sets it
  // to true.
  bus->Fire(nullptr, appfw::LoadConfigSuccessEventArgs::Create("Config/Ok.txt", appfw::UserData(preload)));
  // The log's address serves as some other non-null user data, so the rejection rests on whose
  // pointer it is and not on its being null.
  bus->Fire(nullptr, appfw::LoadConfigSuccessEventArgs::Create("Config/Other.txt", appfw::UserData(&log)));
  bus->Fire(nullptr, appfw::LoadConfigFailureEventArgs::Create("Config/Bad.txt", "no such file",
                                                               appfw::UserData(preload)));
  // Fire only queues; this frame delivers the three results.
  boot.Frame();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Load config 'Config/Ok.txt' OK."));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "Can not load config 'Config/Bad.txt' from 'Config/Bad.txt' with error message "
                           "'no such file'."));
  EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Config/Other.txt"));
  EXPECT_TRUE(preload->LoadedFlag().at("Config/Ok.txt"));
  EXPECT_EQ(preload->LoadedFlag().count("Config/Other.txt"), 0u);
}

}  // namespace

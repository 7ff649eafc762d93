/*
 * Checks the start-up and frame order of the game entry, from the launcher scene to whole headless
 * runs. Creating the entry makes the managers named in the class catalog, and its first frame
 * loads the settings and fills the static service accessors. From then on it ticks the managers in
 * registry order, ahead of the event delivery of the same frame. Catalog, manager registry,
 * settings and paths are process-wide, so the fixture restores them around each test, and a
 * changed catalog must be in place before the scene is loaded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/GameRunner.h"
#include "app/GameTypes.h"
#include "appfw/event/EventComponent.h"
#include "appfw/procedure/ProcedureBase.h"
#include "appfw/procedure/ProcedureComponent.h"
#include "appfw/procedure/ProcedureRegistry.h"
#include "appfw/sound/SoundComponent.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "framework/ClassCatalog.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "framework/TimerManager.h"
#include "game/effects/EffectManager.h"
#include "game/entities/EntityManager.h"
#include "game/flow/GameEvents.h"
#include "game/flow/GameMaster.h"
#include "game/flow/LevelManager.h"
#include "shell/GameEntry.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PumpFrames.h"
#include "tests/support/TempDir.h"

namespace {

using TovikFrameWork::ClassCatalog;
using TovikFrameWork::GlobalSettings;
using TovikFrameWork::IManager;
using TovikFrameWork::TimerManager;

constexpr float Frame = 1.0f / 60.0f;

// Stands in for the entity manager's slot in the registry: it records what it saw when ticked.
class ProbeManager : public IManager<ProbeManager> {
 public:
  void OnUpdate() override {
    ++ticks;
    // The counter is raised first, so ticks are numbered from 1 and the default of -1 never
    // publishes. A value of 2 publishes during the second tick.
    if (ticks == publishOnTick) Kex::Publish<Kex::KillHumanEventArgs>();
    // Kept from the first tick only, because later ticks could hide that the entry or the settings
    // were not ready in time.
    if (ticks == 1) {
      firstTickSawStartedEntry = Brindle::GameEntry::Started();
      firstTickLevel = GlobalSettings::Instance()->Game().CurLevel;
    }
  }
  void OnFixedUpdate() override {
    // The old value is compared, so only the first fixed step records whether the entry had
    // started.
    if (fixedTicks++ == 0) firstFixedTickSawStartedEntry = Brindle::GameEntry::Started();
  }
  int ticks = 0;
  int publishOnTick = -1;
  int fixedTicks = 0;
  bool firstTickSawStartedEntry = false;
  bool firstFixedTickSawStartedEntry = false;
  // Starts at a value that no stored level in these tests has, so a probe that was never ticked
  // cannot pass for one that read the level.
  int firstTickLevel = -1;
};

class GameEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Brindle::RegisterGameTypes();
    // Keeps a copy of the full catalog after registration, since some tests replace or extend the
    // global one.
    m_gameCatalog = ClassCatalog::Game();
    Reset();
    engine::Paths::SetPersistentDataDir(m_data.Path());
  }
  void TearDown() override {
    // The managers and settings of the test go first, and then the catalog and both directories
    // return to their normal values.
    Reset();
    ClassCatalog::Game() = m_gameCatalog;
    engine::Paths::SetAssetsDir(std::nullopt);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }
  static void Reset() {
    // The manager registry is static and outlives any World, so managers of an earlier test would
    // otherwise still be in the list.
    IManager<>::ResetForTesting();
    GlobalSettings::SetInstance(nullptr);
  }
  // The real start-up scene, loaded into `world`.
  static void LoadLauncher(engine::World& world) {
    // A failed ASSERT leaves only this helper, and the calling test carries on; its own checks
    // then report the missing scene.
    ASSERT_NE(engine::LoadSceneDocument(world, engine::Paths::AssetsDir() / "Project/Scenes/Launcher.scene"),
              nullptr);
  }
  // The game's catalog with the probe in the entity manager's place.
  static void UseCatalogWithProbe() {
    // Starts from an empty catalog, so these five entries are all there is. The probe takes the
    // name "EntityManager" and with it the real manager's place, ahead of the timers.
    ClassCatalog catalog;
    catalog.Add<Brindle::EffectManager>("EffectManager");
    catalog.Add<ProbeManager>("EntityManager");
    catalog.Add<Brindle::GameMaster>("GameMaster");
    catalog.Add<Brindle::LevelManager>("LevelManager");
    catalog.Add<TimerManager>("TimerManager");
    ClassCatalog::Game() = catalog;
  }

  testsupport::TempDir m_data;
  ClassCatalog m_gameCatalog;
};

TEST_F(GameEntryTest, CreationMakesTheFiveManagersInRegistryOrder) {
  engine::World world;
  LoadLauncher(world);

  // The managers exist as soon as the entry is created, before any frame has run.
  const std::vector<const std::type_info*> expected = {
      &typeid(Brindle::EffectManager), &typeid(Brindle::EntityManager), &typeid(Brindle::LevelManager),
      &typeid(TimerManager), &typeid(Brindle::GameMaster)};
  // The size is asserted first so that the loop below cannot index past the end of the list.
  ASSERT_EQ(IManager<>::list.size(), expected.size());
  // The order is not alphabetical: GameMaster comes last, after TimerManager, so it is ticked
  // after the managers ahead of it.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& manager = *IManager<>::list[i];
    // typeid on a reference to a polymorphic object gives the type it was created with, not the
    // base type of the list.
    EXPECT_EQ(typeid(manager), *expected[i]) << "registry position " << i;
  }
  EXPECT_NE(TimerManager::Instance(), nullptr);
  EXPECT_NE(Brindle::GameMaster::Instance(), nullptr);
  // Creation and start are separate steps: the managers are there after loading, but the entry
  // counts as started only once a frame has run.
  EXPECT_FALSE(Brindle::GameEntry::Started());

  world.RunFrame(Frame);
  EXPECT_TRUE(Brindle::GameEntry::Started());
}

TEST_F(GameEntryTest, StartResolvesTheLaunchersServicesIntoTheAccessors) {
  engine::World world;
  LoadLauncher(world);
  EXPECT_EQ(Brindle::GameEntry::Event(), nullptr);  // empty until the entry has started
  world.RunFrame(Frame);

  using Brindle::GameEntry;
  // The accessors return different types, so they are gathered as plain pointers with a name, and
  // a failure tells which one is empty.
  const std::vector<std::pair<const char*, const void*>> filled = {{"Base", GameEntry::Base()},
                                                                   {"DataTable", GameEntry::DataTable()},
                                                                   {"Download", GameEntry::Download()},
                                                                   {"Entity", GameEntry::Entity()},
                                                                   {"Event", GameEntry::Event()},
                                                                   {"Resource", GameEntry::Resource()},
                                                                   {"Scene", GameEntry::Scene()},
                                                                   {"Setting", GameEntry::Setting()},
                                                                   {"Sound", GameEntry::Sound()},
                                                                   {"UI", GameEntry::UI()},
                                                                   {"WebRequest", GameEntry::WebRequest()},
                                                                   {"BuiltinData", GameEntry::BuiltinData()},
                                                                   {"SDK", GameEntry::SDK()},
                                                                   {"RemoteConfig", GameEntry::RemoteConfig}};
  for (const auto& [name, service] : filled) EXPECT_NE(service, nullptr) << name;
  // Services the game never uses are not part of the build; their lookups find nothing.
  EXPECT_EQ(GameEntry::Config(), nullptr);
  EXPECT_EQ(GameEntry::ObjectPool(), nullptr);

  // A service destroyed on its own leaves its accessor empty, not dangling.
  ASSERT_NE(GameEntry::Sound(), nullptr);
  // The accessor is checked after another frame, which gives the world time to carry out the
  // destruction.
  world.Destroy(*GameEntry::Sound());
  world.RunFrame(Frame);
  EXPECT_EQ(GameEntry::Sound(), nullptr);
  EXPECT_NE(GameEntry::UI(), nullptr);

  // The accessors go with the entry's object, rather than outliving it.
  ASSERT_NE(world.Find("GameEntry"), nullptr);
  world.Destroy(*world.Find("GameEntry"));
  world.RunFrame(Frame);
  EXPECT_EQ(GameEntry::Event(), nullptr);
  EXPECT_EQ(GameEntry::SDK(), nullptr);
}

// The boot's first procedure uses the entry's accessors as it enters.
class EnterProbe : public appfw::ProcedureBase {
 public:
  void OnEnter(appfw::ProcedureOwner& owner) override {
    // The base class does its own entering work before the probe looks at the accessors.
    appfw::ProcedureBase::OnEnter(owner);
    sawEvent = Brindle::GameEntry::Event() != nullptr;
    entered = true;
  }
  // These are static because the procedure is registered by type and name, which leaves the test
  // without an instance to ask.
  inline static bool sawEvent = false;
  inline static bool entered = false;
};

TEST_F(GameEntryTest, TheFirstProcedureEntersWithTheAccessorsFilledWhateverTheComponentOrder) {
  ASSERT_TRUE(appfw::ProcedureRegistry::Register<EnterProbe>("Test.EnterProbe"));
  engine::World world;
  // Built by hand rather than loaded from the launcher scene, because the order of the components
  // on this object is what the test is about.
  engine::SceneObject& entry = world.CreateScene("Launcher").CreateObject("GameEntry");
  // The machine sits before the entry, so it starts first.
  auto& machine = entry.AddComponent<appfw::ProcedureComponent>();
  machine.SetAvailableProcedureTypeNames({"Test.EnterProbe"});
  machine.SetEntranceProcedureTypeName("Test.EnterProbe");
  entry.AddComponent<appfw::EventComponent>();
  entry.AddComponent<Brindle::GameEntry>();
  world.RunFrame(Frame);
  // Checked on its own, so that a procedure which never ran is not mistaken for one that found the
  // accessor empty.
  EXPECT_TRUE(EnterProbe::entered);
  EXPECT_TRUE(EnterProbe::sawEvent);
}

TEST_F(GameEntryTest, AnEntryWithoutTheOptionalServicesStillStarts) {
  engine::World world;
  engine::SceneObject& entry = world.CreateScene("Launcher").CreateObject("GameEntry");
  // The object carries no service at all, so every lookup made at start comes back empty; that
  // must be neither an error in the log nor a reason not to start.
  entry.AddComponent<Brindle::GameEntry>();
  engine::LogCapture log;
  world.RunFrame(Frame);
  EXPECT_TRUE(Brindle::GameEntry::Started());
  EXPECT_EQ(Brindle::GameEntry::SDK(), nullptr);
  EXPECT_EQ(Brindle::GameEntry::RemoteConfig, nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(GameEntryTest, StoredSettingsAreLoadedBeforeTheManagersFirstTicks) {
  // A previous run stored level 7.
  ASSERT_TRUE(GlobalSettings::Instance());
  GlobalSettings::Instance()->Game().CurLevel = 7;
  GlobalSettings::Save();
  // Drops the copy in memory, so level 7 can reach the probe only through what Save() wrote to the
  // data folder.
  GlobalSettings::SetInstance(nullptr);

  // Has to come before LoadLauncher, because the managers are made from the catalog as soon as the
  // entry is created.
  UseCatalogWithProbe();
  engine::World world;
  LoadLauncher(world);
  // Frames long enough for fixed steps in every one of them.
  testsupport::RunFrames(world, 3, 0.05f);

  ProbeManager* probe = ProbeManager::Instance();
  ASSERT_NE(probe, nullptr);
  // Three frames give exactly three ticks, so the managers were already ticked in the very frame
  // in which the entry started.
  EXPECT_EQ(probe->ticks, 3);
  EXPECT_TRUE(probe->firstTickSawStartedEntry);
  EXPECT_TRUE(probe->firstFixedTickSawStartedEntry);
  EXPECT_GT(probe->fixedTicks, 0);
  EXPECT_EQ(probe->firstTickLevel, 7);
}

TEST_F(GameEntryTest, TimerCallbackSeesTheEntityWorkOfItsOwnFrame) {
  UseCatalogWithProbe();
  engine::World world;
  LoadLauncher(world);
  // Frame 1 starts the entry and brings the probe to one tick, so that the timer added next
  // belongs to frame 2.
  world.RunFrame(Frame);

  int ticksSeenByTimer = -1;
  std::int64_t frameOfFiring = -1;
  // The delay of 0.001 s is shorter than a frame of about 0.0167 s, so the timer is due in the
  // next frame.
  TimerManager::Instance()->Add(
      0.001f,
      [&] {
        ticksSeenByTimer = ProbeManager::Instance()->ticks;
        frameOfFiring = engine::Time::FrameCount();
      },
      false, 1);
  world.RunFrame(Frame);

  // The timer fired in frame 2, after the manager ahead of it had ticked in frame 2.
  EXPECT_EQ(frameOfFiring, 2);
  // Had the timers run ahead of the probe, the callback would still have seen 1.
  EXPECT_EQ(ticksSeenByTimer, 2);
}

TEST_F(GameEntryTest, EventsFiredByTheManagersArriveInTheSameFramesLayerUpdate) {
  // The entry ticks the managers before the layer updates, so their events do not wait a frame.
  UseCatalogWithProbe();
  engine::World world;
  LoadLauncher(world);
  world.RunFrame(Frame);
  ASSERT_NE(Brindle::GameEntry::Event(), nullptr);

  // Stays -1 if the event never arrives, which differs from any frame number compared below.
  std::int64_t deliveredIn = -1;
  const auto handler = appfw::EventHandler::Of(
      [&](const appfw::EventSender&, appfw::GameEventArgs&) { deliveredIn = engine::Time::FrameCount(); });
  Brindle::GameEntry::Event()->Subscribe(Kex::KillHumanEventArgs::EventId, handler);
  // The first frame has already used tick 1, so the event is published in the frame that runs
  // next.
  ProbeManager::Instance()->publishOnTick = 2;
  world.RunFrame(Frame);
  EXPECT_EQ(ProbeManager::Instance()->ticks, 2);
  // The frame count still names the frame just run, so an event held back until the next one would
  // fail here.
  EXPECT_EQ(deliveredIn, engine::Time::FrameCount());
  // The handler refers to deliveredIn, which is declared after the world and so is destroyed
  // before it; the subscription must not outlast that variable.
  Brindle::GameEntry::Event()->Unsubscribe(Kex::KillHumanEventArgs::EventId, handler);
}

TEST_F(GameEntryTest, MissingTuningAssetStopsTheStartAndNamesIt) {
  testsupport::TempDir assets;
  std::filesystem::create_directories(assets.Path() / "Project/Scenes");
  std::filesystem::create_directories(assets.Path() / "Resources");
  // Only the scene is copied and Resources stays empty, so the launcher loads but the tuning asset
  // is missing. The copy reads from AssetsDir(), so it has to happen before that path is
  // redirected.
  std::filesystem::copy_file(engine::Paths::AssetsDir() / "Project/Scenes/Launcher.scene",
                             assets.Path() / "Project/Scenes/Launcher.scene");
  engine::Paths::SetAssetsDir(assets.Path());

  UseCatalogWithProbe();
  // Capturing begins before the scene is loaded, so errors from creation are kept as well as those
  // from the first frame.
  engine::LogCapture log;
  engine::World world;
  LoadLauncher(world);
  world.RunFrame(0.05f);

  EXPECT_TRUE(world.QuitRequested());
  EXPECT_NE(world.ExitCode(), 0);
  EXPECT_FALSE(Brindle::GameEntry::Started());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GlobalSettings"));
  // Nothing ticks the managers after that error, in that frame or later, with no settings to read.
  world.RunFrame(0.05f);
  // The manager does exist, because it was made at creation. The zero counts below therefore mean
  // that it was held back, not that it was absent.
  ASSERT_NE(ProbeManager::Instance(), nullptr);
  EXPECT_EQ(ProbeManager::Instance()->ticks, 0);
  EXPECT_EQ(ProbeManager::Instance()->fixedTicks, 0);
}

// Stores the gold in one of its ticks, as the game's stores do.
class StoringManager : public IManager<StoringManager> {
 public:
  void OnUpdate() override {
    // SetInt also writes the settings to disk, so with no room for the file the fifth tick throws
    // out of OnUpdate.
    if (++ticks == 5) GlobalSettings::Instance()->Game().SetInt("GoldNum", 99);
  }
  int ticks = 0;
};

TEST_F(GameEntryTest, ARunWhoseSettingsStoreFailsMidFrameGoesOnToItsSummary) {
  // Extends a copy of the real catalog instead of replacing it, so the run has all the game's
  // managers plus this one.
  ClassCatalog catalog = ClassCatalog::Game();
  catalog.Add<StoringManager>("StoringManager");
  ClassCatalog::Game() = catalog;

  engine::LogCapture log;
  Brindle::RunResult result;
  {
    // The limit is tied to this inner scope, so it is lifted again before the results are checked.
    const testsupport::FileSizeLimit full(0);  // the data folder's disk is full
    result = Brindle::RunHeadless({.frames = 30});
  }
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.framesRun, 30);
  EXPECT_TRUE(result.summary.starts_with("summary: frames=30 state=")) << result.summary;
  // The error names the manager and the step that threw, and the next check wants the file that
  // could not be written.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "StoringManager: OnUpdate threw"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GlobalSettings.asset"));
  // The managers can still be asked after the run has ended, because they live in the static
  // registry until the fixture resets it.
  ASSERT_NE(StoringManager::Instance(), nullptr);
  // Tick 5 throws and ticks 6 to 30 still come, so one failure neither removes the manager nor
  // ends the run.
  EXPECT_EQ(StoringManager::Instance()->ticks, 30) << "the manager goes on ticking after its store failed";
  EXPECT_TRUE(std::filesystem::is_empty(m_data.Path())) << "the failed save leaves nothing behind";
}

TEST_F(GameEntryTest, HeadlessRunReportsStoredProgressAndWritesOnlyWhatTheLaunchStores) {
  Brindle::RunResult first = Brindle::RunHeadless({.frames = 120});
  EXPECT_EQ(first.exitCode, 0);
  EXPECT_EQ(first.summary,
            "summary: frames=120 state=Wait level=1 levelRow=0 gold=0 score=0 carried=0 walls=0");
  // The launch keeps the first-start flag and the sound settings, the start screen that the menu
  // was entered ("FirstEnterMenu" in the stored tuning); nothing else is written.
  std::set<std::string> written;
  // The iterator promises no order, so the names are collected in a set and compared as one; an
  // extra file fails the test just like a missing one.
  for (const auto& entry : std::filesystem::directory_iterator(m_data.Path()))
    written.insert(entry.path().filename().string());
  EXPECT_EQ(written, (std::set<std::string>{"GlobalSettings.asset", "Settings.json", "preferences.json"}));

  // Gold stored by an earlier run is what the next run reports.
  GlobalSettings::Instance()->Game().SetInt("GoldNum", 40);
  // Clears the managers and the settings in memory but leaves the data folder alone, so the second
  // run can learn of the 40 gold only from disk.
  Reset();
  Brindle::RunResult second = Brindle::RunHeadless({.frames = 10});
  EXPECT_EQ(second.summary,
            "summary: frames=10 state=Wait level=1 levelRow=0 gold=40 score=0 carried=0 walls=0");
}

}  // namespace

/*
 * Checks the start-up sequence from both ends: the procedures listed in the start-up scene against
 * those registered in code, and the order in which a real boot enters them. The boot tests run
 * frames until the main procedure has a level with a controller, then compare the procedures
 * entered with a fixed road and the captured log lines with an expected order. Editor mode reads
 * loose assets, while package mode is pointed at a temporary assets directory holding a package.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "appfw/procedure/ProcedureRegistry.h"
#include "appfw/ui/UiComponent.h"
#include "boot/BootProcedures.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "game/flow/LevelManager.h"
#include "shell/GameEntry.h"
#include "tests/support/BootRun.h"
#include "tests/support/LevelRun.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BootRun;

const std::vector<std::string> EditorRoad = {"Brindle.ProcedureSplash", "Brindle.ProcedurePreload",
                                             "Brindle.ProcedureChangeScene", "Brindle.ProcedureMain"};
// Differs from the editor road only by ProcedureInitResources between the splash and the preload.
const std::vector<std::string> PackageRoad = {"Brindle.ProcedureSplash", "Brindle.ProcedureInitResources",
                                              "Brindle.ProcedurePreload", "Brindle.ProcedureChangeScene",
                                              "Brindle.ProcedureMain"};

// Being in the main procedure is not enough, since the level manager and its controller may still
// be absent. The null test has to precede the Controller call.
bool InMain() {
  return BootRun::Current() == "Brindle.ProcedureMain" && Brindle::LevelManager::Instance() != nullptr &&
         Brindle::LevelManager::Instance()->Controller() != nullptr;
}

// The index of the first captured line holding `fragment`; the line count when there is none.
std::size_t LineOf(const engine::LogCapture& log, const std::string& fragment) {
  const auto& entries = log.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].text.find(fragment) != std::string::npos) return i;
  }
  // A missing line ranks after all others, so EXPECT_LT fails when its left side is missing. In a
  // chain of such checks, each line but the last is thereby shown to exist.
  return entries.size();
}

TEST(BootProcedures, TheStartUpSceneRunsEveryRegisteredProcedureAndEntersAtTheLaunch) {
  // The registry is queried at the end of this test, so the types must be registered first.
  Brindle::RegisterGameTypes();
  const std::string text =
      testsupport::ReadFile(engine::Paths::AssetsDir() / "Project/Scenes/Launcher.scene");
  const nlohmann::json scene = nlohmann::json::parse(text);
  const nlohmann::json* machine = nullptr;
  for (const auto& component : scene["objects"][0]["components"]) {
    // Points into scene, which must therefore stay alive and unchanged while machine is used.
    if (component["kind"] == "ProcedureComponent") machine = &component;
  }
  ASSERT_NE(machine, nullptr) << "the start-up scene has no procedure machine";
  std::vector<std::string> listed = (*machine)["availableProcedureTypeNames"];
  const auto registered = Brindle::BootProcedureTypeNames();
  // Compares element by element, so the scene must list the same names in the same order.
  EXPECT_EQ(listed, std::vector<std::string>(registered.begin(), registered.end()));
  EXPECT_EQ((*machine)["entranceProcedureTypeName"], std::string(Brindle::EntranceProcedureTypeName));
  for (const std::string& name : listed) EXPECT_TRUE(appfw::ProcedureRegistry::IsRegistered(name)) << name;
}

TEST(BootProcedures, EditorModeGoesFromTheLaunchStraightToThePreloadAndOnToTheMainScene) {
  testsupport::TempDir data;
  // Created before the boot so that the launch's first lines are captured as well.
  engine::LogCapture log;
  BootRun boot(data.Path());
  ASSERT_TRUE(boot.Started());
  // A single frame, so the check below fails if the launch needs a second update to hand over.
  boot.Frame();
  EXPECT_EQ(BootRun::Current(), "Brindle.ProcedureSplash") << "the launch hands over in its first update";
  ASSERT_TRUE(boot.PlayUntil(InMain));
  EXPECT_EQ(boot.Entered(), EditorRoad);
  // The launch's settings come first, then the mode; nothing of the package or the updatable road.
  EXPECT_LT(LineOf(log, "Init quality settings complete."), LineOf(log, "Init sound settings complete."));
  EXPECT_LT(LineOf(log, "Init sound settings complete."), LineOf(log, "Editor resource mode detected."));
  EXPECT_LT(LineOf(log, "Editor resource mode detected."), LineOf(log, "Load data table"));
  // The package test expects this same line, so its absence here shows that the package step was
  // skipped.
  EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Init resources complete."));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Load scene 'Assets/Project/Scenes/Main.scene' OK."));
}

TEST(BootProcedures, PackageModeInitialisesThePackageAndPlaysFromIt) {
  testsupport::TempDir assets;
  ASSERT_EQ(testsupport::MakePackagedAssets(assets.Path()), "");
  // Overrides the assets directory beyond this test's own objects, hence the reset at the end.
  engine::Paths::SetAssetsDir(assets.Path());
  // With no loose copy of the main scene here, reaching it proves that it was read from the
  // package.
  ASSERT_FALSE(fs::exists(assets.Path() / "Project/Scenes/Main.scene"));
  testsupport::TempDir data;
  engine::LogCapture log;
  {
    BootRun boot(data.Path(), {.resourceMode = "package"});
    ASSERT_TRUE(boot.Started());
    // The tables, the main scene and the level's template all exist only in the package.
    ASSERT_TRUE(boot.PlayUntil(InMain)) << "the boot stopped in " << BootRun::Current();
    EXPECT_EQ(boot.Entered(), PackageRoad);
    EXPECT_LT(LineOf(log, "Package resource mode detected."), LineOf(log, "Init resources complete."));
    // The data tables come from the package, so their loading may begin only once it is
    // initialised.
    EXPECT_LT(LineOf(log, "Init resources complete."), LineOf(log, "Load data table"));
    // The main view too, pictures and all.
    EXPECT_TRUE(Brindle::GameEntry::UI()->HasUiForm("Assets/Project/UI/UIPrefabs/Main/MainView.prefab"));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  }
  engine::Paths::SetAssetsDir(std::nullopt);
}

}  // namespace

/*
 * Boots the game and watches the step that changes to the main scene. A run is built on a
 * temporary data folder, then driven frame by frame until the current procedure has the awaited
 * name or a fixed number of frames has passed. Results are read from three places: a probe ticking
 * beside the procedure machine, the captured log and the procedure object itself. A test that
 * spoils an asset does so in a copy and before the run is built.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "appfw/base/BaseComponent.h"
#include "appfw/base/FrameworkComponent.h"
#include "appfw/event/EventComponent.h"
#include "appfw/scene/SceneComponent.h"
#include "appfw/scene/SceneEvents.h"
#include "appfw/ui/UiComponent.h"
#include "boot/ProcedureChangeScene.h"
#include "engine/core/Log.h"
#include "shell/GameEntry.h"
#include "tests/boot/BootTestSupport.h"
#include "tests/support/BootRun.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BootRun;

constexpr const char* MainViewAsset = "Assets/Project/UI/UIPrefabs/Main/MainView.prefab";
constexpr const char* MainSceneAsset = "Assets/Project/Scenes/Main.scene";

class ProcedureChangeSceneTest : public ::testing::Test {
 protected:
  // The assets directory is static state that outlives a test, so it goes back to the default
  // here, even after a failed ASSERT. Otherwise the next test would look in a temporary folder
  // that is already gone.
  void TearDown() override { engine::Paths::SetAssetsDir(std::nullopt); }
  testsupport::TempDir m_data;
};

TEST_F(ProcedureChangeSceneTest, TheMainViewIsOpenedBeforeTheMainSceneHasLoadedAtNormalSpeed) {
  BootRun boot(m_data.Path());
  ASSERT_TRUE(boot.Started());
  // Slowed before the first frame, so the 1.0 seen later must have been set during the boot and
  // cannot be an untouched default.
  appfw::FrameworkRegistry::Get<appfw::BaseComponent>()->SetGameSpeed(0.25f);
  // Looks right after the machine's update in the frame the scene change is entered.
  bool looked = false;
  // Each flag starts at the value its check rejects, so a look that never wrote them cannot pass.
  bool viewOpening = false;
  bool sceneLoading = false;
  bool sceneLoaded = true;
  float speed = 0.0f;
  // With the machine at -930 this probe ticks at -929, in the same frame and before a later frame
  // can move the load on.
  boottest::AddProbe(boot.World(), appfw::UpdateOrders::Procedure + 1, [&] {
    // Latches on the first frame of the scene change; later frames would show a load further
    // along.
    if (looked || BootRun::Current() != "Brindle.ProcedureChangeScene") return;
    looked = true;
    const appfw::UiComponent* ui = Brindle::GameEntry::UI();
    // Either state counts as asked for, since the form may already be open by the time of this
    // look.
    viewOpening = ui->IsLoadingUiForm(MainViewAsset) || ui->HasUiForm(MainViewAsset);
    sceneLoading = Brindle::GameEntry::Scene()->SceneIsLoading(MainSceneAsset);
    sceneLoaded = Brindle::GameEntry::Scene()->SceneIsLoaded(MainSceneAsset);
    speed = Brindle::GameEntry::Base()->GameSpeed();
  });
  ASSERT_TRUE(boot.PlayUntil([] { return BootRun::Current() == "Brindle.ProcedureMain"; }));
  ASSERT_TRUE(looked);
  EXPECT_TRUE(viewOpening) << "the main view was not asked for";
  EXPECT_TRUE(sceneLoading);
  EXPECT_FALSE(sceneLoaded);
  EXPECT_FLOAT_EQ(speed, 1.0f);
  EXPECT_TRUE(Brindle::GameEntry::Scene()->SceneIsLoaded(MainSceneAsset));
}

TEST_F(ProcedureChangeSceneTest, AMainSceneThatFailsLeavesTheBootInTheSceneChangeWithItsError) {
  testsupport::TempDir assets;
  boottest::UseAssetsCopy(assets.Path());
  // Cuts the JSON off inside its array: the file exists but cannot be parsed. The temporary stream
  // closes at the end of the statement, so the text is on disk before the boot starts.
  std::ofstream(assets.Path() / "Project/Scenes/Main.scene") << R"({"name": "Main", "objects": [)";
  engine::LogCapture log;
  BootRun boot(m_data.Path());
  ASSERT_TRUE(boot.Started());
  // A boot that stays put meets no condition to wait for, hence a fixed number of frames.
  boot.PlayFrames(120);
  EXPECT_EQ(BootRun::Current(), "Brindle.ProcedureChangeScene");
  EXPECT_FALSE(BootRun::Procedure<Brindle::ProcedureChangeScene>()->IsChangeSceneComplete());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           std::string("Load scene '") + MainSceneAsset + "' failure, error message '"));
  EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Load scene 'Assets/Project/Scenes/Main.scene' OK."));
}

TEST_F(ProcedureChangeSceneTest, TheLoadIsReportedWithItsProgressAndEveryTemplateItPlaces) {
  engine::LogCapture log;
  BootRun boot(m_data.Path());
  ASSERT_TRUE(boot.Started());
  ASSERT_TRUE(boot.PlayUntil([] { return BootRun::Current() == "Brindle.ProcedureMain"; }));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                           "Load scene 'Assets/Project/Scenes/Main.scene' update, progress '100.00%'."));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                           "Load scene 'Assets/Project/Scenes/Main.scene' dependency asset "
                           "'Assets/Project/Prefabs/CameraRig.prefab', count '"));
  // Left, the procedure follows no scene event any more, even one that carries it.
  auto* change = BootRun::Procedure<Brindle::ProcedureChangeScene>();
  log.Clear();
  // The event carries the procedure as its user data, so a filter on that alone would let it
  // through. Fire queues the event, and the frame below delivers it.
  Brindle::GameEntry::Event()->Fire(
      nullptr, appfw::LoadSceneFailureEventArgs::Create("Assets/Project/Scenes/Other.scene", "late",
                                                        appfw::UserData(change)));
  boot.Frame();
  EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "Other.scene"));
  EXPECT_EQ(BootRun::Current(), "Brindle.ProcedureMain");
}

}  // namespace

/*
 * Runs the whole update path of the boot against a local HTTP server. The fixture makes a key
 * pair, writes the public half into a copy of the build information, and publishes a signed update
 * whose main scene has one extra object. That object later tells which scene file the game loaded.
 * Each test picks how the server behaves, plays frames until a condition holds, then checks the
 * procedures, the log and the files left in the read-write folder. Server mode and published
 * folder are set before the run that should meet them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "appfw/download/DownloadComponent.h"
#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/resource/ResourceUpdateEvents.h"
#include "appfw/resource/ResourceUpdater.h"
#include "appfw/resource/UpdateFolder.h"
#include "boot/ProcedureUpdateResources.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/flow/LevelManager.h"
#include "shell/GameEntry.h"
#include "tests/boot/BootTestSupport.h"
#include "tests/support/BootRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/UpdateServer.h"
#include "ui/ForceUpdatePopup.h"
#include "ui/LoadingPage.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BootRun;

// Binary mode keeps the bytes as they are, which matters because the result is also hashed. A file
// that cannot be opened gives an empty string.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates missing parent folders and replaces whatever the file held.
void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The procedure's name alone is not enough: the level manager must exist and have its controller
// too. The null test comes before the call that needs the instance.
bool InMain() {
  return BootRun::Current() == "Brindle.ProcedureMain" && Brindle::LevelManager::Instance() != nullptr &&
         Brindle::LevelManager::Instance()->Controller() != nullptr;
}

// Compared as a whole with the procedures a run entered, so a skipped, repeated or reordered step
// fails.
const std::vector<std::string> UpdateRoad = {
    "Brindle.ProcedureSplash",          "Brindle.ProcedureCheckVersion",
    "Brindle.ProcedureUpdateVersion",   "Brindle.ProcedureCheckResources",
    "Brindle.ProcedureUpdateResources", "Brindle.ProcedurePreload",
    "Brindle.ProcedureChangeScene",     "Brindle.ProcedureMain"};

// The game in the updatable mode against the test server: a copy of the shipped assets whose build
// information asks the server and trusts a fresh key, and an update (version 2) whose main scene
// carries a marker object, published under the server's Linux folder.
class ResourceUpdateBoot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Running());
    // Taken before UseAssetsCopy points the game elsewhere, so the update below is built from the
    // shipped files.
    const fs::path shipped = engine::Paths::AssetsDir();
    boottest::UseAssetsCopy(m_assets.Path());
    std::string error;
    appfw::SigningPublicKey publicKey{};
    appfw::SigningSecretKey secretKey{};
    ASSERT_TRUE(appfw::UpdateCrypto::MakeKeyPair(publicKey, secretKey, error)) << error;
    // The secret half goes to a folder of its own, outside the served one; Publish passes the file
    // on for signing.
    WriteText(m_keys.Path() / "key", appfw::ToHex(secretKey));
    nlohmann::json build = nlohmann::json::parse(ReadText(m_assets.Path() / "Resources/BuildInfo.json"));
    // The {0} is written literally and left for the game to fill in. The update is published under
    // Linux, so the address has to resolve to that folder.
    build["CheckVersionUrl"] = m_server.Url() + "/{0}/version.json";
    build["UpdatePublicKey"] = appfw::ToHex(publicKey);
    WriteText(m_assets.Path() / "Resources/BuildInfo.json", build.dump(2));

    fs::copy(shipped / "Project", m_update.Path() / "Project", fs::copy_options::recursive);
    nlohmann::json scene = nlohmann::json::parse(ReadText(m_update.Path() / "Project/Scenes/Main.scene"));
    // The one difference between the update's main scene and the shipped one.
    scene["objects"].push_back({{"name", "UpdatedMarker"}});
    WriteText(m_update.Path() / "Project/Scenes/Main.scene", scene.dump(1));
    Publish(false);
    m_settings.resourceMode = "updatable";
  }
  // The asset source and the assets directory are both static state; left alone, they would lead
  // the next test to this one's temporary folders.
  void TearDown() override {
    engine::SetAssetSource(nullptr);
    engine::Paths::SetAssetsDir(std::nullopt);
  }

  // Writes the version 2 update into the served folder. SetUp calls it with false, and a test may
  // call it again to replace that with a forced update.
  void Publish(bool forceUpdateGame) {
    appfw::UpdateFolderOptions options;
    options.assetsDir = m_update.Path();
    options.outDir = m_served.Path() / "Linux";
    options.keyFile = m_keys.Path() / "key";
    options.internalResourceVersion = 2;
    // Has to name the same place as outDir: the server's root is the served folder, so its Linux
    // subfolder appears under /Linux.
    options.updatePrefixUri = m_server.Url() + "/Linux";
    options.latestGameVersion = "0.2.0";
    options.internalGameVersion = 2;
    options.forceUpdateGame = forceUpdateGame;
    std::string error;
    ASSERT_TRUE(appfw::WriteUpdateFolder(options, error)) << error;
  }

  // Short timeouts and two tries, so that the failure modes end soon: set in the first frame, once
  // the entry has its services and long before the first download.
  static void Tune(BootRun& boot) {
    // The services looked up below exist only after this first frame.
    boot.Frame();
    if (appfw::DownloadComponent* download = Brindle::GameEntry::Download()) download->SetTimeout(1.0f);
    if (appfw::ResourceComponent* resource = Brindle::GameEntry::Resource()) resource->SetUpdateRetryCount(2);
  }

  // Frames until `done`, with a short pause so that the transfers get on; bounded generously.
  static bool Play(BootRun& boot, const std::function<bool()>& done, int maxFrames = 100000) {
    // The condition is tested before each frame, so one that already holds costs no frame. At the
    // default bound the pauses alone come to 100000 x 0.5 ms = 50 seconds before it gives up.
    for (int i = 0; i < maxFrames && !done(); ++i) {
      boot.Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Asked once more, so a condition met in the very last frame still counts.
    return done();
  }

  static bool Updated(BootRun& boot) { return boot.World().Find("UpdatedMarker") != nullptr; }

  // Every resource in the read-write folder matches the SHA-256 it is named by.
  static void ExpectOnlyVerifiedResources() {
    const fs::path objects = appfw::ResourceUpdater::ReadWritePath() / "Resources";
    // No folder means nothing was stored, which is a valid outcome for a failed update.
    if (!fs::exists(objects)) return;
    for (const auto& entry : fs::directory_iterator(objects)) {
      std::string error;
      const auto digest = appfw::UpdateCrypto::Sha256(ReadText(entry.path()), error);
      ASSERT_TRUE(digest) << error;
      // A partial or altered file would hash to something other than its name, so unfinished
      // downloads must not lie in this folder.
      EXPECT_EQ(appfw::ToHex(*digest), entry.path().filename().string());
    }
  }

  // The served folder must be declared before the server, whose initializer takes its path.
  // Destruction runs in reverse, so the server is gone before its folder is removed.
  testsupport::TempDir m_data, m_assets, m_update, m_served, m_keys;
  testsupport::UpdateServer m_server{m_served.Path()};
  Brindle::RunSettings m_settings;
};

TEST_F(ResourceUpdateBoot, CleanUpdateReachesTheMainSceneWithTheNewResources) {
  engine::LogCapture log;
  BootRun boot(m_data.Path(), m_settings);
  ASSERT_TRUE(boot.Started());
  Tune(boot);
  ASSERT_TRUE(Play(boot, InMain));
  EXPECT_EQ(boot.Entered(), UpdateRoad);
  EXPECT_TRUE(Updated(boot)) << "the main scene did not come from the update";
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Latest game version is '0.2.0 (2)'"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Update resources complete with no errors."));
  ExpectOnlyVerifiedResources();
}

// Each fault is logged and shown, and the game still starts on the shipped resources.
TEST_F(ResourceUpdateBoot, EachFaultStillStartsTheGameOnWhatItHad) {
  // The server's fault, the part of the request path it applies to, and the log text that shows
  // the game noticed it.
  struct Case {
    const char* mode;
    const char* match;
    const char* log;
  };
  for (const Case& c : {Case{"500", "version.json", "Check version failure"},
                        Case{"bad-signature", "", "Update version list from"},
                        Case{"drop", "Main.scene", "Update resources complete with errors."},
                        Case{"wrong-bytes", "Main.scene", "Update resources complete with errors."},
                        Case{"404", "Main.scene", "Update resources complete with errors."},
                        Case{"stall", "Main.scene", "Update resources complete with errors."}}) {
    SCOPED_TRACE(c.mode);
    // Empties the data folder so that no case starts with what an earlier one downloaded.
    fs::remove_all(m_data.Path());
    fs::create_directories(m_data.Path());
    m_server.SetMode(c.mode, c.match);
    engine::LogCapture log;
    BootRun boot(m_data.Path(), m_settings);
    ASSERT_TRUE(boot.Started());
    Tune(boot);
    // The failure stays on the loading page for two seconds of real time before the boot goes on.
    ASSERT_TRUE(Play(boot, [&] {
      // The cases differ in the level they log at, so either a warning or an error will do.
      return log.Contains(engine::LogLevel::Warning, c.log) || log.Contains(engine::LogLevel::Error, c.log);
    }));
    const int failedAt = boot.Frames();
    ASSERT_TRUE(Play(boot, InMain));
    // 2 * 60 - 1 = 119 frames: two seconds at 60 frames a second, less one for the frame in which
    // the text was first seen.
    EXPECT_GE(boot.Frames() - failedAt, 2 * 60 - 1);
    EXPECT_FALSE(Updated(boot));
    ExpectOnlyVerifiedResources();
  }
}

TEST_F(ResourceUpdateBoot, ForcedUpdateShowsThePopupAndNeverReachesTheMainScene) {
  // Replaces the update that SetUp published, before the boot asks for the version.
  Publish(true);
  BootRun boot(m_data.Path(), m_settings);
  ASSERT_TRUE(boot.Started());
  ASSERT_TRUE(Play(boot, [&] {
    engine::SceneObject* popup = boot.World().Find("ForceUpdatePopup");
    return popup != nullptr && popup->GetComponent<Brindle::ForceUpdatePopup>() != nullptr;
  }));
  // Goes on well past the popup to show that the boot does not move on behind it.
  boot.PlayFrames(300);
  EXPECT_EQ(BootRun::Current(), "Brindle.ProcedureCheckVersion");
  EXPECT_FALSE(Brindle::LevelManager::Instance() != nullptr &&
               Brindle::LevelManager::Instance()->Controller());
}

// Both launches use the same data folder, so what the first one received before the drop is there
// for the second.
TEST_F(ResourceUpdateBoot, DroppedDownloadResumesOnTheNextLaunch) {
  m_server.SetMode("drop", "Main.scene");
  {
    BootRun boot(m_data.Path(), m_settings);
    ASSERT_TRUE(boot.Started());
    Tune(boot);
    ASSERT_TRUE(Play(boot, InMain));
    EXPECT_FALSE(Updated(boot));
  }
  // The first run has ended; its asset source is taken away so that the second launch installs its
  // own.
  engine::SetAssetSource(nullptr);
  m_server.SetMode("ok");
  BootRun boot(m_data.Path(), m_settings);
  ASSERT_TRUE(boot.Started());
  ASSERT_TRUE(Play(boot, InMain));
  EXPECT_TRUE(Updated(boot));
  bool resumed = false;
  for (const auto& request : m_server.Requests()) {
    // Status 206 is HTTP's partial content. A range such as "bytes=4096-" continues a file, while
    // "bytes=0-" asks for it from the start and does not count.
    resumed = resumed || (request.path.find("Main.scene") != std::string::npos && request.status == 206 &&
                          request.range.starts_with("bytes=") && request.range != "bytes=0-");
  }
  EXPECT_TRUE(resumed) << "no range request continued the main scene";
}

// While the download stalls: the progress line on the page, and a resource reported started twice.
TEST_F(ResourceUpdateBoot, ProgressLineAndAResourceStartedTwice) {
  // The stalled transfer keeps the update procedure current, which leaves time to send it events
  // by hand.
  m_server.SetMode("stall", "Main.scene");
  engine::LogCapture log;
  BootRun boot(m_data.Path(), m_settings);
  ASSERT_TRUE(boot.Started());
  ASSERT_TRUE(Play(boot, [] { return BootRun::Current() == "Brindle.ProcedureUpdateResources"; }));
  auto* procedure = BootRun::Procedure<Brindle::ProcedureUpdateResources>();
  ASSERT_NE(procedure, nullptr);
  ASSERT_NE(procedure->Page(), nullptr);
  appfw::EventComponent* bus = Brindle::GameEntry::Event();
  // FireNow delivers during the call, so the checks below need no frame in between.
  bus->FireNow(nullptr, appfw::ResourceUpdateStartEventArgs::Create("Project/Twice.txt", "", "", 0, 10, 0));
  bus->FireNow(nullptr, appfw::ResourceUpdateChangedEventArgs::Create("Project/Twice.txt", "", "", 7, 10));
  // The second start for the same name draws the warning and puts the length back from 7 to 0.
  bus->FireNow(nullptr, appfw::ResourceUpdateStartEventArgs::Create("Project/Twice.txt", "", "", 0, 10, 1));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Update resource 'Project/Twice.txt' is invalid."));
  const auto& entries = procedure->LengthData();
  const auto twice = std::find_if(entries.begin(), entries.end(), [](const Brindle::UpdateLengthData& d) {
    return d.Name() == "Project/Twice.txt";
  });
  ASSERT_NE(twice, entries.end());
  EXPECT_EQ(twice->Length, 0);
  const std::string text = procedure->Page()->ProgressText()->GetText();
  // No resource has finished, so the line opens with 0 out of the procedure's own count; the text
  // in the middle is left open because it depends on sizes and speed.
  EXPECT_TRUE(text.starts_with("0/" + std::to_string(procedure->UpdateCount()) + ", ")) << text;
  EXPECT_TRUE(text.ends_with("/s")) << text;
}

}  // namespace

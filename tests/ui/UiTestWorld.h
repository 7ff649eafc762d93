#pragma once

// A start-up scene for the game's UI tests: an entry object with the game entry, the event bus,
// the resource service and the form manager (groups "Root" at 0, "Default" at 3, "Popup" at
// 2000, each with a UiGroupHelper). Forms come from tests/fixtures/ui, placed in a temporary
// assets folder beside the shipped built-in resources; the data folder is a fresh one too.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "appfw/ui/UiComponent.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "shell/GameEntry.h"
#include "tests/support/PumpFrames.h"
#include "tests/support/TempDir.h"

namespace uitest {

constexpr float FrameSeconds = 1.0f / 60.0f;

class UiTestWorld {
 public:
  UiTestWorld() {
    Brindle::RegisterGameTypes();
    Reset();
    engine::Paths::SetPersistentDataDir(m_data.Path());
    const std::filesystem::path shipped = engine::Paths::AssetsDir();
    std::filesystem::copy(std::filesystem::path(BRINDLE_FIXTURES_DIR) / "ui", m_assets.Path(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy(shipped / "Resources", m_assets.Path() / "Resources",
                          std::filesystem::copy_options::recursive);
    engine::Paths::SetAssetsDir(m_assets.Path());

    world.emplace();
    std::vector<engine::FieldError> errors;
    auto document = engine::LoadSceneText("UiTest.scene", SceneText, errors);
    if (!document) {
      ADD_FAILURE() << "the test scene did not load";
      return;
    }
    engine::Scene& scene = world->CreateScene(document->name);
    scene.AddRoots(std::move(document->roots));
    Frame();  // the entry starts and resolves the services
    ui = Brindle::GameEntry::UI();
    EXPECT_NE(ui, nullptr) << "the entry did not resolve the form manager";
  }
  ~UiTestWorld() {
    world.reset();
    Reset();
    engine::Paths::SetAssetsDir(std::nullopt);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }
  UiTestWorld(const UiTestWorld&) = delete;
  UiTestWorld& operator=(const UiTestWorld&) = delete;

  void Frame(float seconds = FrameSeconds) { world->RunFrame(seconds); }
  // Runs frames until `done` holds; false after a generous number of frames.
  bool PumpUntil(const std::function<bool()>& done, int maxFrames = 5000) {
    return testsupport::PumpUntil(*world, done, maxFrames);
  }
  // Runs frames of FrameSeconds for at least `seconds` of frame time.
  void RunFor(float seconds) {
    for (float t = 0.0f; t < seconds; t += FrameSeconds) Frame();
  }

  std::optional<engine::World> world;
  appfw::UiComponent* ui = nullptr;

 private:
  static void Reset() {
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
  }

  static constexpr const char* SceneText = R"({
    "name": "Launcher",
    "objects": [ { "name": "GameEntry", "components": [
      { "kind": "GameEntry" },
      { "kind": "EventComponent" },
      { "kind": "ResourceComponent" },
      { "kind": "UiComponent", "uiGroupHelperTypeName": "UiGroupHelper",
        "uiGroups": [ { "name": "Root", "depth": 0 }, { "name": "Default", "depth": 3 },
                      { "name": "Popup", "depth": 2000 } ] }
    ] } ]
  })";

  testsupport::TempDir m_data;
  testsupport::TempDir m_assets;
};

}  // namespace uitest

#pragma once

// A start-up scene whose entry has the event bus, the resource loader, the data tables and the UI
// forms, the five
// managers made by the entry, a battle scene beside it, and a fresh copy of the shipped assets
// (plus the test effects of tests/fixtures/game/effects) as the assets folder. Shared by the
// entity, movement, flow and effect tests, which play real templates with real physics.

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/GameTypes.h"
#include "appfw/datatable/DataTableComponent.h"
#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/ui/UiComponent.h"
#include "appfw/ui/UiFormLogic.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TemplateLibrary.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/flow/DRLevel.h"
#include "game/flow/GameMaster.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelManager.h"
#include "game/flow/SettleViewData.h"
#include "shell/GameEntry.h"
#include "tests/support/PumpFrames.h"
#include "tests/support/TempDir.h"

namespace gametest {

inline constexpr float FrameSeconds = 1.0f / 60.0f;

// A stand-in of the result form that remembers the data it was last opened with.
class RecordingSettleView : public appfw::UiFormLogic {
 public:
  inline static std::shared_ptr<Brindle::SettleViewData> opened;
  void OnOpen(const appfw::UserData& userData) override {
    UiFormLogic::OnOpen(userData);
    if (const auto* data = std::any_cast<std::shared_ptr<Brindle::SettleViewData>>(&userData)) opened = *data;
  }
};

class GameWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    Brindle::RegisterGameTypes();
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    engine::Paths::SetPersistentDataDir(m_data.Path());

    // The loader reads effects from the assets folder only, so the test effects join a copy.
    engine::Paths::SetAssetsDir(std::nullopt);
    const std::filesystem::path assets = m_assets.Path() / "assets";
    std::filesystem::copy(engine::Paths::AssetsDir(), assets, std::filesystem::copy_options::recursive);
    const std::filesystem::path effects = assets / "Project/Prefabs/Effect";
    std::filesystem::create_directories(effects);
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(BRINDLE_FIXTURES_DIR) / "game/effects")) {
      std::filesystem::copy_file(entry.path(), effects / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    engine::Paths::SetAssetsDir(assets);
    engine::SetAssetSource(nullptr);

    m_world.emplace();
    engine::SceneObject& entry = m_world->CreateScene("Launcher").CreateObject("GameEntry");
    entry.AddComponent<Brindle::GameEntry>();
    entry.AddComponent<appfw::EventComponent>();
    entry.AddComponent<appfw::ResourceComponent>();
    m_tables = &entry.AddComponent<appfw::DataTableComponent>();
    // Its default groups ("Default", "Root", "Popup") hold the player's input form and the result form.
    entry.AddComponent<appfw::UiComponent>();
    AddServices(entry);
    m_battle = &m_world->CreateScene("Main");
    Frame();
    ASSERT_TRUE(Brindle::GameEntry::Started()) << "the entry did not start";
    ASSERT_NE(Brindle::GameEntry::Resource(), nullptr);
  }

  void TearDown() override {
    m_world.reset();
    m_templates.Clear();
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    engine::SetAssetSource(nullptr);
    engine::Paths::SetAssetsDir(std::nullopt);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  // More services on the entry before it starts (they are resolved at its start).
  virtual void AddServices(engine::SceneObject& /*entry*/) {}

  void Frame(int count = 1) { testsupport::RunFrames(*m_world, count, FrameSeconds); }
  // Frames until `done` holds, bounded by a generous frame count.
  bool PumpUntil(const std::function<bool()>& done) { return testsupport::PumpUntil(*m_world, done); }

  // A copy of the shipped template at `assetPath` as a new root of the battle scene.
  engine::SceneObject& Place(std::string_view assetPath) {
    engine::SceneObject* placed = m_templates.Instantiate(assetPath, *m_battle);
    EXPECT_NE(placed, nullptr) << assetPath;
    if (placed == nullptr) return m_battle->CreateObject("missing template");
    return *placed;
  }

  // The objects of a scene document's text (references from its root names, templates from the
  // assets folder) as new roots of the battle scene; the document's root objects, in order.
  std::vector<engine::SceneObject*> LoadObjects(std::string_view sceneJson) {
    std::vector<engine::FieldError> errors;
    std::optional<engine::SceneDocument> doc =
        engine::LoadSceneText(m_assets.Path() / "test.scene", sceneJson, errors, &m_templates);
    EXPECT_TRUE(doc.has_value()) << engine::FormatFieldErrors(errors);
    if (!doc) return {};
    std::vector<engine::SceneObject*> roots;
    for (const auto& root : doc->roots) roots.push_back(root.get());
    m_battle->AddRoots(std::move(doc->roots));
    return roots;
  }

  static void SetState(Brindle::EnumGameState state) { Brindle::GameMaster::Instance()->ChangeStage(state); }

  // Writes `json` as the template "Assets/Project/Prefabs/{name}.prefab" of this test's assets.
  static void WritePrefab(std::string_view name, std::string_view json) {
    std::ofstream(engine::Paths::AssetsDir() / "Project/Prefabs" / (std::string(name) + ".prefab")) << json;
  }

  // Replaces the Level table with the rows of `text` (its tab-separated text form).
  void SetLevelTable(std::string_view text) {
    m_tables->DestroyDataTable("Brindle.DRLevel");
    auto* table = m_tables->CreateDataTable<Brindle::DRLevel>("Brindle.DRLevel");
    ASSERT_NE(table, nullptr);
    std::string error;
    ASSERT_TRUE(table->ParseData(text, false, {}, error)) << error;
  }
  // The shipped Level table.
  void UseShippedLevelTable() {
    std::ifstream file(engine::Paths::AssetsDir() / "Project/DataTables/Level.txt");
    SetLevelTable(std::string(std::istreambuf_iterator<char>(file), {}));
  }

  // Makes "Settle/SettleView" a RecordingSettleView in this test's assets, with nothing opened yet.
  static void RecordSettleView() {
    engine::ComponentRegistry::Register<RecordingSettleView>("RecordingSettleView");
    RecordingSettleView::opened = nullptr;
    std::filesystem::create_directories(engine::Paths::AssetsDir() / "Project/UI/UIPrefabs/Settle");
    std::ofstream(engine::Paths::AssetsDir() / "Project/UI/UIPrefabs/Settle/SettleView.prefab")
        << R"({"name": "SettleView", "components": [{"kind": "RecordingSettleView"}]})";
  }

  // The battle scene of tests/fixtures/game/Battle.scene: the battle root (which enters the
  // stored level row at its start), the grass and track planes, two trees, the coin holder and a
  // player at the origin, registered with the entity manager. Returns the player.
  Brindle::Entity_Player& LoadBattle() {
    std::ifstream file(std::filesystem::path(BRINDLE_FIXTURES_DIR) / "game/Battle.scene");
    std::string text(std::istreambuf_iterator<char>(file), {});
    // The document's "objects" are the scene's roots.
    LoadObjects(text);
    auto* player = m_world->Find("Player")->GetComponent<Brindle::Entity_Player>();
    Brindle::EntityManager::Instance()->SetPlayer(player);
    return *player;
  }
  // Frames until the level manager has a level placed; its controller, or null.
  Brindle::LevelController* WaitForLevel() {
    PumpUntil([] { return Brindle::LevelManager::Instance()->Controller() != nullptr; });
    return Brindle::LevelManager::Instance()->Controller();
  }

  testsupport::TempDir m_data;
  testsupport::TempDir m_assets;
  engine::TemplateLibrary m_templates;
  std::optional<engine::World> m_world;
  engine::Scene* m_battle = nullptr;
  appfw::DataTableComponent* m_tables = nullptr;
};

}  // namespace gametest

#pragma once

// The game as the boot leaves it, for the scenario tests and benchmarks that play a level: the
// start-up scene, the Level table, the battle scene with the stored level placed. A run is then
// started by code as the start button starts it and played with a pointer script from its first
// frame; frames are counted from there. Users link the app library.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "app/GameRunner.h"
#include "app/GameSession.h"
#include "app/ScreenshotWriter.h"
#include "appfw/datatable/DataTableComponent.h"
#include "engine/core/Random.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Paths.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/flow/DRLevel.h"
#include "game/flow/GameMaster.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelManager.h"
#include "shell/GameEntry.h"
#include "tests/support/PumpFrames.h"

namespace testsupport {

inline constexpr float LevelFrameSeconds = 1.0f / 60.0f;

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LevelRun {
 public:
  // Plays the start-up in `dataDir` (a fresh folder) with the game's random numbers seeded;
  // `beforeMainScene` runs once the entry has started, before the battle scene loads.
  explicit LevelRun(const std::filesystem::path& dataDir, const Brindle::RunSettings& settings = {},
                    std::uint64_t seed = 7, const std::function<void(engine::World&)>& beforeMainScene = {}) {
    engine::Paths::SetPersistentDataDir(dataDir);
    Reset();
    engine::Random::Seed(seed);
    m_session = std::make_unique<Brindle::GameSession>(settings);
    if (!m_session->Start()) {
      m_problem = "the start-up scene did not start";
      return;
    }
    engine::World& world = m_session->GetWorld();
    world.RunFrame(LevelFrameSeconds);
    auto* table = Brindle::GameEntry::DataTable()->CreateDataTable<Brindle::DRLevel>("Brindle.DRLevel");
    if (table == nullptr ||
        !table->ParseData(ReadFile(engine::Paths::AssetsDir() / "Project/DataTables/Level.txt"), false, {},
                          m_problem)) {
      if (m_problem.empty()) m_problem = "no Level table";
      return;
    }
    if (beforeMainScene) beforeMainScene(world);
    if (engine::LoadSceneDocument(world, engine::Paths::AssetsDir() / "Project/Scenes/Main.scene") ==
        nullptr) {
      m_problem = "Main.scene did not load";
      return;
    }
    if (!PumpUntil(world, [] { return Brindle::LevelManager::Instance()->Controller() != nullptr; })) {
      m_problem = "the stored level was not placed";
    }
  }
  ~LevelRun() {
    m_session.reset();
    Reset();
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }
  LevelRun(const LevelRun&) = delete;
  LevelRun& operator=(const LevelRun&) = delete;

  // Empty when the game is ready to play, else what went wrong.
  const std::string& Problem() const { return m_problem; }
  engine::World& World() { return m_session->GetWorld(); }
  static Brindle::Entity_Player& Player() { return *Brindle::EntityManager::Instance()->Player(); }

  // Enters the level of row `row` instead and waits until it is placed; false if it never is.
  bool EnterLevel(int row) {
    Brindle::LevelManager::Instance()->EnterLevel(row);
    return PumpUntil(World(), [row] {
      const Brindle::LevelController* level = Brindle::LevelManager::Instance()->Controller();
      return level != nullptr && level->Id() == row + 1;
    });
  }

  // Starts the run (state Runing, the finger's position taken, the push) with `script` replayed
  // from the next frame.
  void Start(const std::filesystem::path& script) {
    m_session->SetInputScript(std::make_unique<engine::InputScript>(engine::InputScript::Load(script)));
    Brindle::GameMaster::Instance()->ChangeStage(Brindle::EnumGameState::Runing);
    Player().moveController.SetClick();
    Player().StartGame();
    m_frame = 0;
  }
  // Plays the next frame of the run; with `renderer`, draws it and writes it when `due` says so.
  void Frame(engine::Renderer* renderer = nullptr, const Brindle::ScreenshotWriter* due = nullptr) {
    ++m_frame;
    // Only the frames to write are drawn: a software renderer is slow at the phone's size.
    const bool draw = renderer != nullptr && due != nullptr && due->Due(m_frame);
    if (draw) m_session->UseRenderer(renderer);
    m_session->PrepareFrame();
    World().RunFrame(LevelFrameSeconds);
    m_session->FinishFrame(m_frame);
    if (draw) m_session->UseRenderer(nullptr);
  }
  // Starts the run and plays `frames` frames of it; the summary line after them.
  std::string Play(const std::filesystem::path& script, int frames, engine::Renderer* renderer = nullptr,
                   const Brindle::ScreenshotWriter* due = nullptr) {
    Start(script);
    for (int i = 0; i < frames; ++i) Frame(renderer, due);
    return Brindle::Summary(frames);
  }

 private:
  static void Reset() {
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
  }

  std::unique_ptr<Brindle::GameSession> m_session;
  std::string m_problem;
  std::int64_t m_frame = 0;
};

}  // namespace testsupport

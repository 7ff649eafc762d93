#pragma once

// The game as the boot leaves it, for the scenario tests and benchmarks that play a level: the
// start-up scene booted through its procedures to the main one, the battle scene loaded and the
// stored level placed. A run is then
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
#include "tests/support/BootRun.h"
#include "tests/support/PumpFrames.h"

namespace testsupport {

inline constexpr float LevelFrameSeconds = 1.0f / 60.0f;

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LevelRun {
 public:
  // Boots the game in `dataDir` (a fresh folder) with the game's random numbers seeded, through
  // the procedures to the main scene with the stored level placed. `whileSceneLoads` runs once
  // the boot has asked for the main view and the battle scene, before the scene has loaded (a
  // test may take the boot's main view, or close it).
  explicit LevelRun(const std::filesystem::path& dataDir, const Brindle::RunSettings& settings = {},
                    std::uint64_t seed = 7, const std::function<void(engine::World&)>& whileSceneLoads = {})
      : m_boot(dataDir, settings, seed) {
    if (!m_boot.Started()) {
      m_problem = "the start-up scene did not start";
      return;
    }
    if (!m_boot.PlayUntil([] { return BootRun::Current() == "Brindle.ProcedureChangeScene"; })) {
      m_problem = "the boot stopped in " + BootRun::Current();
      return;
    }
    if (whileSceneLoads) whileSceneLoads(World());
    if (!m_boot.PlayUntil([] { return BootRun::Current() == "Brindle.ProcedureMain"; })) {
      m_problem = "the boot stopped in " + BootRun::Current();
      return;
    }
    if (!m_boot.PlayUntil([] { return Brindle::LevelManager::Instance()->Controller() != nullptr; })) {
      m_problem = "the stored level was not placed";
    }
  }
  LevelRun(const LevelRun&) = delete;
  LevelRun& operator=(const LevelRun&) = delete;

  // Empty when the game is ready to play, else what went wrong.
  const std::string& Problem() const { return m_problem; }
  engine::World& World() { return m_boot.World(); }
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
    m_boot.Session().SetInputScript(std::make_unique<engine::InputScript>(engine::InputScript::Load(script)));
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
    if (draw) m_boot.Session().UseRenderer(renderer);
    m_boot.Session().AwaitLoads();
    World().RunFrame(LevelFrameSeconds);
    m_boot.Session().FinishFrame(m_frame);
    if (draw) m_boot.Session().UseRenderer(nullptr);
  }
  // Starts the run and plays `frames` frames of it; the summary line after them.
  std::string Play(const std::filesystem::path& script, int frames, engine::Renderer* renderer = nullptr,
                   const Brindle::ScreenshotWriter* due = nullptr) {
    Start(script);
    for (int i = 0; i < frames; ++i) Frame(renderer, due);
    return Brindle::Summary(frames);
  }

 private:
  BootRun m_boot;
  std::string m_problem;
  std::int64_t m_frame = 0;
};

}  // namespace testsupport

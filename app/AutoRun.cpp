#include "app/AutoRun.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>

#include "app/GameSession.h"
#include "appfw/datatable/DataTableComponent.h"
#include "appfw/sound/SoundComponent.h"
#include "engine/audio/AudioOutput.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Paths.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/flow/DRLevel.h"
#include "game/flow/GameMaster.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelManager.h"
#include "shell/GameEntry.h"

namespace Brindle {
namespace {

constexpr float FrameSeconds = 1.0f / 60.0f;
constexpr int BootFrames = 300;  // what the start-up is given to place a level or show its start
// How long a stand-in waits after the game's state last changed before it acts, so that the
// settle delay and the level load are over.
constexpr int StandInWaitFrames = 240;
constexpr int UnpressedWaitFrames = 1800;

// Runs what the stand-ins do inside a frame's update, as a button's click would run: objects a
// level change destroys are then gone before the next physics step, as they are in play.
class StandInAction final : public engine::Component {
 public:
  std::function<void()> pending;
  void Tick() override {
    if (!pending) return;
    const std::function<void()> action = std::move(pending);
    pending = nullptr;
    action();
  }
};

bool LevelPlaced() {
  const LevelManager* levels = LevelManager::Instance();
  return levels != nullptr && levels->Controller() != nullptr;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The battle scene as the boot leaves it: the Level table and the main scene with the stored
// level placed.
bool PlaceBattleScene(engine::World& world, std::string& problem) {
  auto* table = GameEntry::DataTable()->CreateDataTable<DRLevel>("Brindle.DRLevel");
  if (table == nullptr ||
      !table->ParseData(ReadFile(engine::Paths::AssetsDir() / "Project/DataTables/Level.txt"), false, {},
                        problem)) {
    if (problem.empty()) problem = "no Level table";
    return false;
  }
  if (engine::LoadSceneDocument(world, engine::Paths::AssetsDir() / "Project/Scenes/Main.scene") == nullptr) {
    problem = "Main.scene did not load";
    return false;
  }
  for (int i = 0; i < BootFrames && !LevelPlaced(); ++i) world.RunFrame(FrameSeconds);
  if (!LevelPlaced()) problem = "the stored level was not placed";
  return problem.empty();
}

}  // namespace

AutoRunResult PlayLevels(const AutoRunSettings& settings,
                         const std::function<void(const LevelOutcome&, engine::World&)>& onLevel) {
  AutoRunResult result;
  appfw::SoundComponent::SetDefaultOutputKind(engine::AudioOutputKind::Silent);
  RunSettings run;
  run.autoplay = settings.autoplay && settings.inputScript.empty();
  run.autoplaySettings = settings.driver;
  run.inputScript = settings.inputScript;
  run.recordFile = settings.recordFile;
  run.screenshotDir = settings.screenshotDir;
  run.screenshotEvery = settings.screenshotEvery;
  // Made before the session so that they outlive its world.
  std::unique_ptr<engine::GraphicsContext> context;
  std::unique_ptr<engine::Renderer> renderer;
  if (settings.screenshotEvery > 0 && !settings.screenshotDir.empty()) {
    engine::GraphicsContextOptions options;
    options.hidden = true;
    context = engine::GraphicsContext::Create(options);
    if (context) renderer = std::make_unique<engine::Renderer>(*context);
  }
  GameSession session(run);
  if (renderer) session.UseRenderer(renderer.get());
  if (!session.Start()) {
    result.exitCode = session.ExitCode();
    result.problem = "the game did not start";
    return result;
  }
  engine::World& world = session.GetWorld();
  if (const auto& tuning = TovikFrameWork::GlobalSettings::Instance()) {
    tuning->Game().CurLeveId = settings.row;
    tuning->Game().CurLevel = settings.row + 1;
  }
  std::int64_t frame = 0;
  auto step = [&] {
    // As a headless run does: every read asked for is done before the frame, so the run plays
    // the same frames every time.
    session.AwaitLoads();
    world.RunFrame(FrameSeconds);
    ++frame;
    session.FinishFrame(frame);
  };
  for (int i = 0; i < BootFrames && !LevelPlaced(); ++i) step();
  const bool bootStoodIn = !LevelPlaced();
  if (bootStoodIn && !PlaceBattleScene(world, result.problem)) {
    result.exitCode = 1;
    return result;
  }
  LevelManager& levels = *LevelManager::Instance();
  if (levels.Controller()->Id() != settings.row + 1) levels.EnterLevel(settings.row);
  result.stoodIn = bootStoodIn;
  auto& standIn = world.Scenes().front()->CreateObject("AutoRunStandIn").AddComponent<StandInAction>();
  auto shown = [&world](std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view name) { return world.Find(name) != nullptr; });
  };

  enum class Phase { Ready, Running, Over };
  Phase phase = Phase::Ready;
  bool won = false;
  bool crashKept = false;  // a crash the revive is to take back, not reported yet
  bool formSeen = false;   // the phase's screen (start button or result form) has shown
  int played = 0;
  std::int64_t runStart = frame;
  std::int64_t phaseSince = frame;
  EnumGameState last = GameMaster::Instance()->CurGameState();
  auto enter = [&](Phase next) {
    phase = next;
    phaseSince = frame;
    formSeen = false;
  };
  auto ended = [&](bool win, bool stuck) {
    const Entity_Player* player = EntityManager::Instance()->Player();
    const auto& game = TovikFrameWork::GlobalSettings::Instance()->Game();
    LevelOutcome outcome;
    outcome.level = game.CurLevel;
    outcome.row = game.CurLeveId;
    outcome.won = win;
    outcome.stuck = stuck;
    if (player != nullptr) {
      outcome.score = player->CurLevelTotalScore;
      outcome.carried = player->TargetNum();
      outcome.walls = player->BrokenWalls();
    }
    outcome.frames = frame - runStart;
    ++played;
    if (onLevel) onLevel(outcome, world);
    won = win;
    enter(Phase::Over);
  };
  const bool mayRevive = run.autoplay && settings.driver.revive;

  while (played < settings.levels && !world.QuitRequested()) {
    step();
    const EnumGameState state = GameMaster::Instance()->CurGameState();
    if (state != last) {
      if (state == EnumGameState::Runing) {
        if (!crashKept) runStart = frame;
        crashKept = false;
        enter(Phase::Running);
      } else if (last == EnumGameState::Runing && state == EnumGameState::Settle) {
        ended(true, false);
      } else if (last == EnumGameState::Runing) {
        // A crash. One the driver is to revive goes on as the same run, unless no result form
        // shows to revive it from.
        if (mayRevive) {
          crashKept = true;
          won = false;
          enter(Phase::Over);
        } else {
          ended(false, false);
        }
      }
      last = state;
    }
    if (phase == Phase::Running && frame - runStart > settings.levelFrames) {
      ended(false, true);
      standIn.pending = [&levels] {
        GameMaster::Instance()->ChangeStage(EnumGameState::Wait);
        levels.RestartLevel();
      };
      last = EnumGameState::Wait;
      enter(Phase::Ready);
      continue;
    }
    // The screens the driver taps close when pressed: the result form's going ends the wait.
    if (phase == Phase::Over) {
      const bool formUp =
          shown({AutoPlayer::NextButton, AutoPlayer::RestartButton, AutoPlayer::ReviveButton});
      if (formSeen && !formUp) {
        if (crashKept && GameMaster::Instance()->CurGameState() != EnumGameState::Runing) {
          // Not revived after all (no video): the crash counts.
          crashKept = false;
          ended(false, false);
        }
        enter(Phase::Ready);
        continue;
      }
      formSeen = formSeen || formUp;
    } else if (phase == Phase::Ready) {
      formSeen = formSeen || shown({AutoPlayer::StartButton});
    }
    // Stand-ins for screens that did not show in time, or that nothing pressed for long (a run
    // without the driver, a script that ends).
    const std::int64_t waited = frame - phaseSince;
    if ((formSeen ? waited < UnpressedWaitFrames : waited < StandInWaitFrames) ||
        levels.Controller() == nullptr || standIn.pending)
      continue;
    if (phase == Phase::Over) {
      if (crashKept) {
        crashKept = false;
        ended(false, false);
      }
      result.stoodIn = true;
      standIn.pending = [&levels, next = won] {
        if (next)
          levels.EnterNextLevel();
        else
          levels.RestartLevel();
      };
      enter(Phase::Ready);
    } else if (phase == Phase::Ready) {
      result.stoodIn = true;
      // What the start button does.
      standIn.pending = [] {
        GameMaster::Instance()->ChangeStage(EnumGameState::Runing);
        Entity_Player* player = EntityManager::Instance()->Player();
        player->moveController.SetClick();
        player->StartGame();
      };
      phaseSince = frame;
    }
  }
  if (const AutoPlayer* driver = session.GetAutoPlayer()) {
    result.startTaps = driver->StartTaps();
    result.nextTaps = driver->NextTaps();
    result.restartTaps = driver->RestartTaps();
    result.reviveTaps = driver->ReviveTaps();
  }
  const RunResult finished = session.Finish(frame);
  result.exitCode = finished.exitCode;
  result.summary = finished.summary;
  result.frames = frame;
  return result;
}

}  // namespace Brindle

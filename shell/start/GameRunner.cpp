#include "shell/start/GameRunner.h"

#include <sstream>

#include "appfw/base/BaseComponent.h"
#include "appfw/base/FrameworkComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/sound/SoundComponent.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "game/flow/GameMaster.h"
#include "shell/start/GameTypes.h"

namespace Brindle {

namespace {
constexpr const char* StartupScene = "Project/Scenes/Launcher.scene";
}

std::string Summary(std::int64_t framesRun) {
  std::ostringstream line;
  line << "summary: frames=" << framesRun;
  if (const GameMaster* master = GameMaster::Instance())
    line << " state=" << ToString(master->CurGameState());
  // The progress keys are left out when the tuning asset is missing, rather than made up; the
  // loaded asset is read as it is, without another attempt to load a missing one.
  if (const auto& settings = TovikFrameWork::GlobalSettings::instance) {
    auto& game = settings->Game();
    const int gold = game.GetInt("GoldNum");
    line << " level=" << game.CurLevel << " levelRow=" << game.CurLeveId << " gold=" << (gold < 0 ? 0 : gold);
  }
  return line.str();
}

namespace {

// The framework's components exist once the start-up scene is loaded, and nothing reads the
// resource mode before the first frame, so it is set here.
void ApplyResourceMode(const std::string& mode) {
  auto* base = appfw::FrameworkRegistry::Get<appfw::BaseComponent>();
  auto* resource = appfw::FrameworkRegistry::Get<appfw::ResourceComponent>();
  if (base == nullptr || resource == nullptr) return;
  base->SetEditorResourceMode(mode == "editor");
  if (mode == "package") resource->SetResourceMode(appfw::ResourceMode::Package);
  if (mode == "updatable") resource->SetResourceMode(appfw::ResourceMode::Updatable);
}

}  // namespace

RunResult RunHeadless(const RunSettings& settings) {
  RegisterGameTypes();
  // No audio device headless: the sounds are played into the recorder.
  appfw::SoundComponent::SetDefaultOutputKind(engine::AudioOutputKind::Silent);
  RunResult result;
  engine::World world;
  const auto scenePath = engine::Paths::AssetsDir() / StartupScene;
  if (engine::LoadSceneDocument(world, scenePath) == nullptr) {
    engine::Log::Error("brindle: cannot load the start-up scene " + scenePath.string());
    result.exitCode = 1;
    result.summary = Summary(0);
    return result;
  }
  ApplyResourceMode(settings.resourceMode);
  while (result.framesRun < settings.frames && !world.QuitRequested()) {
    world.RunFrame(settings.frameSeconds);
    ++result.framesRun;
  }
  if (world.QuitRequested()) result.exitCode = world.ExitCode();
  // The end of a run is the application's shutdown: forms close, sounds stop and the stores
  // save what changed.
  appfw::FrameworkRegistry::Shutdown(appfw::ShutdownType::None);
  result.summary = Summary(result.framesRun);
  return result;
}

}  // namespace Brindle

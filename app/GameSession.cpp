#include "app/GameSession.h"

#include <chrono>

#include "app/GameTypes.h"
#include "appfw/base/BaseComponent.h"
#include "appfw/base/FrameworkComponent.h"
#include "appfw/resource/PackFile.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/webrequest/WebRequestComponent.h"
#include "engine/core/Log.h"
#include "engine/input/InputScript.h"
#include "engine/platform/FileReplace.h"
#include "engine/platform/Paths.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Document.h"
#include "platform/DesktopJavaBridge.h"
#include "platform/Platform.h"
#include "shell/GameEntry.h"

namespace Brindle {

namespace {

constexpr const char* StartupScene = "Project/Scenes/Launcher.scene";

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

// Package mode plays from the resource package alone, so a package that is missing or damaged
// anywhere stops the start with the file and the problem named, instead of a boot that hangs at
// the first asset it cannot read. Every entry is read once here to check it; the package is small.
bool CheckResourcePackage(std::string& problem) {
  const auto* resource = appfw::FrameworkRegistry::Get<appfw::ResourceComponent>();
  if (resource == nullptr) {
    problem = "the start-up scene has no resource component";
    return false;
  }
  const std::string file = resource->PackagePath();
  std::string error;
  const std::shared_ptr<appfw::PackFile> pack = appfw::PackFile::Open(file, error);
  if (pack) {
    for (const appfw::PackEntry& entry : pack->Entries()) {
      if (!pack->Read(entry.path, error)) break;
    }
  }
  if (!error.empty()) {
    problem = "the resource package " + file + " cannot be used: " + error;
    return false;
  }
  return true;
}

}  // namespace

GameSession::GameSession(const RunSettings& settings) : m_settings(settings) {
  RegisterGameTypes();
  // Input is sampled before the UI dispatches it, both at the start of every frame.
  m_world.AddSystem(m_input);
  m_world.AddSystem(m_ui);
  m_ui.SetDrawing(false);
  if (m_settings.screenshotEvery > 0 && !m_settings.screenshotDir.empty())
    m_screenshots.emplace(m_settings.screenshotDir, m_settings.screenshotEvery);
}

GameSession::~GameSession() {
  UseRenderer(nullptr);
  // The stand-in belongs to this run; a later session or test starts from the default one.
  Platform::UseBridge(nullptr);
  m_input.SetFeed(nullptr);
  m_input.SetRecorder(nullptr);
}

bool GameSession::Start() {
  // Saves that a kill or a crash cut short left their temporaries behind; no save of this run
  // has started yet, and those of another game still running on the folder are left alone.
  engine::RemoveStaleTemporaries(engine::Paths::PersistentDataDir());
  // The desktop has no advertisement service: a stand-in shows each advertisement as a placeholder
  // and answers as the command line says.
  Platform::UseBridge(
      DesktopJavaBridge::PresentingStandIn(m_settings.adSeconds.value_or(0.0f), m_settings.adSucceeds));
  if (!m_settings.inputScript.empty()) {
    try {
      m_input.SetScript(
          std::make_unique<engine::InputScript>(engine::InputScript::Load(m_settings.inputScript)));
    } catch (const engine::InputScriptError& error) {
      engine::Log::Error(std::string("brindle: ") + error.what());
      m_exitCode = 2;
      return false;
    }
  }
  const auto scenePath = engine::Paths::AssetsDir() / StartupScene;
  if (engine::LoadSceneDocument(m_world, scenePath) == nullptr) {
    engine::Log::Error("brindle: cannot load the start-up scene " + scenePath.string());
    m_exitCode = 1;
    return false;
  }
  ApplyResourceMode(m_settings.resourceMode);
  if (m_settings.resourceMode == "package") {
    std::string problem;
    if (!CheckResourcePackage(problem)) {
      engine::Log::Error("brindle: " + problem);
      m_exitCode = 1;
      return false;
    }
  }
  if (m_settings.autoplay) {
    m_autoPlayer = std::make_unique<AutoPlayer>(m_world, m_settings.autoplaySettings);
    m_input.SetFeed(m_autoPlayer.get());
  }
  if (!m_settings.recordFile.empty()) {
    m_recorder = std::make_unique<engine::InputRecorder>();
    m_input.SetRecorder(m_recorder.get());
  }
  return true;
}

void GameSession::SetInputScript(std::unique_ptr<engine::InputScript> script) {
  m_input.SetScript(std::move(script));
}

void GameSession::UseRenderer(engine::Renderer* renderer) {
  if (m_renderer != nullptr) {
    m_world.RemoveSystem(*m_renderer);
    m_renderer->AttachWorld(nullptr);
  }
  m_renderer = renderer;
  m_ui.SetDrawing(renderer != nullptr);
  if (renderer == nullptr) return;
  renderer->AttachWorld(&m_world);
  m_world.AddSystem(*renderer);
}

void GameSession::AwaitLoads() {
  // A read or a request that takes this long is stuck (a hung network drive or server); the run
  // goes on without it. A download's own stall limit ends it well before.
  constexpr std::chrono::seconds Patience{30};
  appfw::ResourceComponent* resource = GameEntry::Resource();
  if (resource != nullptr && !m_loadsStuck && !resource->WaitForReads(Patience)) {
    m_loadsStuck = true;
    engine::Log::Warning("brindle: an asset read has taken more than 30 s; the run goes on without waiting");
  }
  appfw::WebRequestComponent* web = GameEntry::WebRequest();
  if (web != nullptr && !m_requestsStuck && !web->WaitForIdle(Patience)) {
    m_requestsStuck = true;
    engine::Log::Warning("brindle: a web request has taken more than 30 s; the run goes on without waiting");
  }
}

void GameSession::FinishFrame(std::int64_t frameNumber) {
  if (!m_screenshots || !m_screenshots->Due(frameNumber)) return;
  if (m_renderer == nullptr) return;
  if (!m_frame) m_frame = std::make_unique<engine::Image>();
  m_renderer->ReadPixels(*m_frame);
  m_screenshots->Write(*m_frame, frameNumber);
}

RunResult GameSession::Finish(std::int64_t framesRun) {
  RunResult result;
  result.framesRun = framesRun;
  result.exitCode = m_exitCode;
  if (m_world.QuitRequested()) result.exitCode = m_world.ExitCode();
  // The end of a run is the application's shutdown: forms close, sounds stop and the stores
  // save what changed.
  appfw::FrameworkRegistry::Shutdown(appfw::ShutdownType::None);
  result.summary = Summary(framesRun);
  if (m_recorder) {
    std::string error;
    if (!m_recorder->Write(m_settings.recordFile, error)) {
      engine::Log::Error("brindle: " + error);
      if (result.exitCode == 0) result.exitCode = 1;
    }
  }
  return result;
}

}  // namespace Brindle

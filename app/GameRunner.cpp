#include "app/GameRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/GameSession.h"
#include "app/WindowEvents.h"
#include "appfw/base/FocusPause.h"
#include "appfw/sound/SoundComponent.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/EventPump.h"
#include "engine/render/GraphicsContext.h"
#include "engine/render/Renderer.h"
#include "framework/GlobalSettings.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/flow/GameMaster.h"

namespace Brindle {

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
  // The run's keys, once the battle scene's player is there.
  const EntityManager* entities = EntityManager::Instance();
  if (const Entity_Player* player = entities != nullptr ? entities->Player() : nullptr) {
    line << " score=" << player->CurLevelTotalScore << " carried=" << player->TargetNum()
         << " walls=" << player->BrokenWalls();
  }
  return line.str();
}

bool ShowsWindows(std::string_view videoDriver) {
  // The test and CI drivers draw nowhere a player could see.
  return videoDriver != "offscreen" && videoDriver != "dummy";
}

bool DisplayAvailable() {
#if defined(__ANDROID__)
  return true;
#else
  auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  if (set("SDL_VIDEODRIVER")) {
    const std::string_view driver = std::getenv("SDL_VIDEODRIVER");
    if (!ShowsWindows(driver)) return false;
    if (driver != "x11" && driver != "wayland") return true;  // a console display (kmsdrm, ...)
  }
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
#endif
}

namespace {

// A session that could not start has played no frame; its exit code says why it stopped.
RunResult StartFailure(const GameSession& session) {
  RunResult failed;
  failed.exitCode = session.ExitCode();
  failed.summary = Summary(0);
  return failed;
}

}  // namespace

RunResult RunHeadless(const RunSettings& settings) {
  // No audio device headless: the sounds are played into the recorder.
  appfw::SoundComponent::SetDefaultOutputKind(engine::AudioOutputKind::Silent);
  // Frames are drawn only when they are asked for, into a hidden context the size of the screen
  // the input simulates (1080 x 1920 unless set), so that drawing frames or not changes nothing
  // in the run: pointer scripts and the UI see the same screen either way. The context and the
  // renderer are made before the session so that they outlive its world.
  std::unique_ptr<engine::GraphicsContext> context;
  std::unique_ptr<engine::Renderer> renderer;
  if (settings.screenshotEvery > 0 && !settings.screenshotDir.empty()) {
    engine::GraphicsContextOptions options;
    options.hidden = true;
    options.width = engine::Input::ScreenWidth();
    options.height = engine::Input::ScreenHeight();
    context = engine::GraphicsContext::Create(options);
    if (context) {
      renderer = std::make_unique<engine::Renderer>(*context);
    } else {
      engine::Log::Error(
          "brindle: frames cannot be drawn offscreen here; the run goes on without screenshots");
    }
  }
  GameSession session(settings);
  if (renderer) session.UseRenderer(renderer.get());
  if (!session.Start()) return StartFailure(session);
  engine::World& world = session.GetWorld();
  std::int64_t framesRun = 0;
  while (framesRun < settings.frames && !world.QuitRequested()) {
    session.AwaitLoads();
    world.RunFrame(settings.frameSeconds);
    ++framesRun;
    session.FinishFrame(framesRun);
  }
  return session.Finish(framesRun);
}

namespace {

RunResult RunHeadlessInstead(const RunSettings& settings) {
  RunSettings headless = settings;
  if (headless.frames < 0) headless.frames = 600;
  return RunHeadless(headless);
}

}  // namespace

RunResult RunWindowed(const RunSettings& settings) {
  if (!DisplayAvailable()) {
    engine::Log::Info("brindle: no display found; playing headless");
    return RunHeadlessInstead(settings);
  }
  engine::GraphicsContextOptions options;
  options.resizable = true;
  std::unique_ptr<engine::GraphicsContext> context = engine::GraphicsContext::Create(options);
  if (!context) {
    engine::Log::Info("brindle: the window cannot be opened; playing headless");
    return RunHeadlessInstead(settings);
  }
  // A display that is named but cannot be reached (a stale DISPLAY) leaves the platform on its
  // offscreen driver: the window would be seen by nobody and, without a frame count, never closed.
  if (const std::string driver = engine::CurrentVideoDriver(); !ShowsWindows(driver)) {
    context.reset();
    engine::Log::Info("brindle: no display could be reached (the video driver is " + driver +
                      "); playing headless");
    return RunHeadlessInstead(settings);
  }
  engine::Log::Info("brindle: playing in a window (" + context->RendererName() + ")");
  RunSettings windowed = settings;
  // A player sees a stand-in advertisement for as long as a short one would play.
  if (!windowed.adSeconds) windowed.adSeconds = WindowedAdSeconds;
  appfw::SoundComponent::SetDefaultOutputKind(engine::AudioOutputKind::Device);

  engine::EventPump pump;
  appfw::FocusPause pause;
  WindowEvents events(pump, pause);
  // Made before the session, so that it outlives the session's world.
  engine::Renderer renderer(*context);
  GameSession session(windowed);
  session.UseRenderer(&renderer);
  pump.SetViewSize(options.width, options.height, context->DrawableWidth(), context->DrawableHeight());
  events.SetDrawableHeight(context->DrawableHeight());
  engine::Input::SetScreenSize(context->DrawableWidth(), context->DrawableHeight());
  if (!session.Start()) return StartFailure(session);

  engine::World& world = session.GetWorld();
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  // A bound of 0 or less would stop the clock; the shortest sensible one stands in for it.
  const float longest = std::max(settings.maxFrameSeconds, 0.001f);
  std::int64_t framesRun = 0;
  while ((settings.frames < 0 || framesRun < settings.frames) && !world.QuitRequested()) {
    if (!events.Pump()) break;
    if (pause.Paused()) {
      // The still picture is drawn again when the window is uncovered; no frame runs for it.
      if (events.TakeExposed()) {
        renderer.RenderFrame(world);
        context->SwapBuffers();
      }
      // Idle until something happens; the time spent paused is not played afterwards.
      pump.WaitForEvent(100);
      last = Clock::now();
      continue;
    }
    const Clock::time_point now = Clock::now();
    float seconds = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, longest);
    last = now;
    if (settings.windowFixedFrames) {
      session.AwaitLoads();
      seconds = settings.frameSeconds;
    }
    pause.RunFrame(world, seconds);
    ++framesRun;
    session.FinishFrame(framesRun);
    context->SwapBuffers();
  }
  return session.Finish(framesRun);
}

}  // namespace Brindle

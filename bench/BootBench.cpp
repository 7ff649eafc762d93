// From process start to the start screen, headless, as `brindle --headless` boots: the start-up
// scene, the boot procedures, the data tables, the main view and the main scene with the stored
// level placed, the loading bar done. Ready is the moment the main view's start button can be
// clicked: the active button named "StartButton" takes clicks. Prints one line:
//   boot: ready=StartButton frames=33 wall_ms=84.2 allocations=51234 own_allocations=50110
// frames: the frames played until ready; wall_ms: from the start of main() (bench/compare boot
// times the whole process from its spawn); allocations: every allocation of the boot (malloc
// too), and our own. Exit code 1 when the game never gets ready within 600 frames.

#include <chrono>
#include <cstdio>
#include <string>

#include "app/GameRunner.h"
#include "app/GameSession.h"
#include "appfw/sound/SoundComponent.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whether an active start button that takes clicks is anywhere in `object`'s tree.
bool HasClickableStartButton(const engine::SceneObject& object) {
  if (!object.ActiveInHierarchy()) return false;
  if (object.Name() == "StartButton") {
    if (const auto* button = object.GetComponent<engine::Button>();
        button != nullptr && button->IsInteractableNow())
      return true;
  }
  for (const auto& child : object.Children()) {
    if (HasClickableStartButton(*child)) return true;
  }
  return false;
}

bool StartButtonClickable(const engine::World& world) {
  for (const auto& scene : world.Scenes()) {
    for (const auto& root : scene->Roots()) {
      if (HasClickableStartButton(*root)) return true;
    }
  }
  return false;
}

}  // namespace

int main() {
  const Clock::time_point start = Clock::now();
  engine::Log::SetPrintLevel(engine::LogLevel::Error);
  testsupport::TempDir data;
  engine::Paths::SetPersistentDataDir(data.Path());
  appfw::SoundComponent::SetDefaultOutputKind(engine::AudioOutputKind::Silent);

  Brindle::RunSettings settings;
  int frames = 0;
  bool ready = false;
  std::uint64_t allocations = 0;
  std::uint64_t ownAllocations = 0;
  double wallMs = 0.0;
  {
    const testsupport::AllocationScope counted;
    Brindle::GameSession session(settings);
    if (!session.Start()) {
      std::fprintf(stderr, "BootBench: the game did not start\n");
      return 1;
    }
    engine::World& world = session.GetWorld();
    while (frames < 600 && !(ready = StartButtonClickable(world))) {
      session.AwaitLoads();
      world.RunFrame(settings.frameSeconds);
      ++frames;
    }
    wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    allocations = counted.Count();
    ownAllocations = counted.OwnCount();
    session.Finish(frames);
  }
  std::printf("boot: ready=StartButton frames=%d wall_ms=%.1f allocations=%llu own_allocations=%llu\n",
              frames, wallMs, static_cast<unsigned long long>(allocations),
              static_cast<unsigned long long>(ownAllocations));
  std::fflush(stdout);
  if (!ready) std::fprintf(stderr, "BootBench: not ready after %d frames\n", frames);
  return ready ? 0 : 1;
}

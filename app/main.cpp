// brindle: the game, in a window, or headless with --headless (or when there is no display).

#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameRunner.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/Paths.h"
#include "engine/scene/World.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const Brindle::ParseResult parsed = Brindle::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "brindle: %s\n%s", parsed.error.c_str(), Brindle::UsageText().c_str());
    return 2;
  }
  const Brindle::Options& options = parsed.options;
  if (options.help) {
    std::printf("%s", Brindle::UsageText().c_str());
    return 0;
  }
  if (options.version) {
    std::printf("brindle %s\n", engine::AppInfo::Version().c_str());
    return 0;
  }

  if (options.dataDir) engine::Paths::SetPersistentDataDir(*options.dataDir);
  if (options.assetsDir) engine::Paths::SetAssetsDir(*options.assetsDir);
  if (options.seed) engine::Random::Seed(*options.seed);

  Brindle::RunSettings run;
  run.frameSeconds = options.frameSeconds;
  run.windowFixedFrames = options.frameTimeGiven;
  if (options.resourceMode) run.resourceMode = *options.resourceMode;
  if (options.screenshotDir) run.screenshotDir = *options.screenshotDir;
  if (options.screenshotEvery) run.screenshotEvery = *options.screenshotEvery;
  if (options.inputScript) run.inputScript = *options.inputScript;
  run.adSeconds = options.adDelay;
  run.adSucceeds = options.adSucceeds;
  if (options.recordFile) run.recordFile = *options.recordFile;
  run.autoplay = options.autoplay;
  run.autoplaySettings.skill = options.autoplaySkill.value_or(1.0f);
  run.autoplaySettings.revive = options.autoplayRevive;
  run.autoplaySettings.seed = options.seed.value_or(engine::RandomStream::DefaultSeed);

  // Without --frames a headless run plays ten simulated seconds, so a plain headless command ends
  // on its own; a window plays until it is closed. A windowed run without a display falls back to
  // headless; every run prints its summary line.
  run.frames = options.frames.value_or(options.headless ? 600 : -1);
  const Brindle::RunResult result = options.headless ? Brindle::RunHeadless(run) : Brindle::RunWindowed(run);
  std::printf("%s\n", result.summary.c_str());
  return result.exitCode;
}

// brindle: the game. Until the window lands, every run plays headless.

#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/Paths.h"
#include "engine/scene/World.h"
#include "shell/start/GameRunner.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const brindleapp::ParseResult parsed = brindleapp::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "brindle: %s\n%s", parsed.error.c_str(), brindleapp::UsageText().c_str());
    return 2;
  }
  const brindleapp::Options& options = parsed.options;
  if (options.help) {
    std::printf("%s", brindleapp::UsageText().c_str());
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
  if (options.resourceMode) run.resourceMode = *options.resourceMode;
  // There is no window yet: every run is headless. Without --frames a headless run plays ten
  // simulated seconds, so the plain "run the game" command ends on its own.
  if (!options.headless) engine::Log::Info("brindle: no window in this build; playing headless");
  run.frames = options.frames.value_or(600);

  const Brindle::RunResult result = Brindle::RunHeadless(run);
  std::printf("%s\n", result.summary.c_str());
  return result.exitCode;
}

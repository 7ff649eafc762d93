// brindle-autorun: plays levels headless with the autoplay driver in one process and prints one
// CSV line per level played, for the balance report (tools/balance/balance.py) and the soak run
// (tests/soak/). See tools/balance/README.md.
//
//   brindle-autorun [--row R] [--levels N] [--skill S] [--seed N] [--revive] [--data-dir DIR]
//                   [--report-every N] [--level-frames F] [--screenshot-dir DIR --screenshot-every N]
//                   [--record FILE | --input FILE]
//
// --record writes the run's pointer events as an input script; --input replays one in place of
// the driver (same seed, same levels: the same outcomes).
//
// Exit code: 0 played without an error logged, 3 played but errors were logged (each is printed
// on standard error), 1 the game could not start, 2 a bad command line.

#include "app/AutoRun.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Paths.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "framework/TimerManager.h"
#include "game/effects/EffectManager.h"

namespace {

struct Options {
  Brindle::AutoRunSettings run;
  std::uint64_t seed = 1;
  std::optional<std::string> dataDir;
  int reportEvery = 0;
};

template <class T>
bool Parse(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool ReadOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--revive") {
      o.run.driver.revive = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    const std::string& v = args[++i];
    bool ok = true;
    if (a == "--row") {
      ok = Parse(v, o.run.row) && o.run.row >= 0;
    } else if (a == "--levels") {
      ok = Parse(v, o.run.levels) && o.run.levels >= 1;
    } else if (a == "--skill") {
      ok = Parse(v, o.run.driver.skill) && o.run.driver.skill >= 0.0f && o.run.driver.skill <= 1.0f;
    } else if (a == "--seed") {
      ok = Parse(v, o.seed);
    } else if (a == "--data-dir") {
      o.dataDir = v;
    } else if (a == "--report-every") {
      ok = Parse(v, o.reportEvery) && o.reportEvery >= 0;
    } else if (a == "--level-frames") {
      ok = Parse(v, o.run.levelFrames) && o.run.levelFrames >= 1;
    } else if (a == "--record") {
      o.run.recordFile = v;
    } else if (a == "--input") {
      o.run.inputScript = v;
      o.run.autoplay = false;
    } else if (a == "--screenshot-dir") {
      o.run.screenshotDir = v;
    } else if (a == "--screenshot-every") {
      ok = Parse(v, o.run.screenshotEvery) && o.run.screenshotEvery >= 1;
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
    if (!ok) {
      error = a + " cannot take '" + v + "'";
      return false;
    }
  }
  return true;
}

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

std::size_t CountObjects(const engine::SceneObject& object) {
  std::size_t count = 1;
  for (const auto& child : object.Children()) count += CountObjects(*child);
  return count;
}

std::size_t CountObjects(const engine::World& world) {
  std::size_t count = 0;
  for (const auto& scene : world.Scenes()) {
    for (const auto& root : scene->Roots()) count += CountObjects(*root);
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string error;
  if (!ReadOptions(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
    std::fprintf(stderr, "brindle-autorun: %s\n", error.c_str());
    return 2;
  }
  engine::Log::SetPrintLevel(engine::LogLevel::Warning);
  // A fresh data directory of its own unless one is given, so that no stored progress is used.
  std::optional<std::filesystem::path> madeDir;
  if (!o.dataDir) {
    madeDir = std::filesystem::temp_directory_path() / ("brindle-autorun-" + std::to_string(::getpid()));
    std::filesystem::remove_all(*madeDir);
    o.dataDir = madeDir->string();
  }
  std::error_code made;
  std::filesystem::create_directories(*o.dataDir, made);
  engine::Paths::SetPersistentDataDir(std::filesystem::path(*o.dataDir));
  engine::Random::Seed(o.seed);
  o.run.driver.seed = o.seed;

  engine::LogCapture log;
  std::size_t errors = 0;
  std::size_t warnings = 0;
  int played = 0;
  std::printf("level,row,skill,seed,result,score,carried,walls,seconds\n");
  auto onLevel = [&](const Brindle::LevelOutcome& r, engine::World& world) {
    std::printf("%d,%d,%.2f,%llu,%s,%.0f,%d,%d,%.2f\n", r.level, r.row,
                static_cast<double>(o.run.driver.skill), static_cast<unsigned long long>(o.seed),
                r.won     ? "win"
                : r.stuck ? "stuck"
                          : "crash",
                static_cast<double>(r.score), r.carried, r.walls, static_cast<double>(r.frames) / 60.0);
    std::fflush(stdout);
    ++played;
    for (const engine::LogEntry& entry : log.Entries()) {
      if (entry.level == engine::LogLevel::Error) {
        ++errors;
        std::fprintf(stderr, "error: %s\n", entry.text.c_str());
      } else if (entry.level == engine::LogLevel::Warning) {
        ++warnings;
      }
    }
    // The capture keeps every line; a long run keeps only the counts.
    log.Clear();
    if (o.reportEvery <= 0 || played % o.reportEvery != 0) return;
    const TovikFrameWork::TimerManager* timers = TovikFrameWork::TimerManager::Instance();
    const Brindle::EffectManager* effects = Brindle::EffectManager::Instance();
    const engine::SceneObject* effectRoot = effects != nullptr ? effects->Root() : nullptr;
    std::fprintf(stderr,
                 "soak: levels=%d rss_kb=%ld objects=%zu timers=%zu timer_pool=%zu effects=%zu errors=%zu "
                 "warnings=%zu\n",
                 played, ResidentKilobytes(), CountObjects(world),
                 timers != nullptr ? timers->LiveCount() : 0, timers != nullptr ? timers->PoolCount() : 0,
                 effectRoot != nullptr ? effectRoot->Children().size() : 0, errors, warnings);
    std::fflush(stderr);
  };
  const Brindle::AutoRunResult result = Brindle::PlayLevels(o.run, onLevel);
  if (madeDir) std::filesystem::remove_all(*madeDir, made);
  if (result.exitCode != 0) {
    std::fprintf(stderr, "brindle-autorun: %s\n", result.problem.c_str());
    return result.exitCode;
  }
  return errors > 0 ? 3 : 0;
}

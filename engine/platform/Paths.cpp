#include "engine/platform/Paths.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

#ifndef BRINDLE_SOURCE_ASSETS_DIR
#define BRINDLE_SOURCE_ASSETS_DIR "assets"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

struct PathState {
  std::optional<fs::path> dataDir;
  std::optional<fs::path> assetsDir;
  // The data folder that was last made sure of, so it is not created (or reported) every call.
  fs::path ensuredDataDir;
};

PathState& State() {
  static PathState state;
  return state;
}

// An environment variable, or nothing when it is unset or empty.
std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

fs::path ResolveDataDir() {
  const PathState& state = State();
  if (state.dataDir) return *state.dataDir;
  if (auto dir = Env("BRINDLE_DATA_DIR")) return *dir;
  // A relative XDG_DATA_HOME is invalid and is to be ignored.
  if (auto xdg = Env("XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute()) return fs::path(*xdg) / "brindle";
  if (auto home = Env("HOME")) return fs::path(*home) / ".local" / "share" / "brindle";
  // No home at all (a stripped service environment): keep the data beside where we run.
  std::error_code error;
  const fs::path here = fs::current_path(error);
  return (error ? fs::path(".") : here) / ".brindle";
}

std::optional<fs::path> ExecutableDir() {
#if defined(__linux__)
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (!error) return exe.parent_path();
#endif
  return std::nullopt;
}

bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

}  // namespace

fs::path Paths::PersistentDataDir() {
  fs::path dir = ResolveDataDir();
  PathState& state = State();
  if (dir != state.ensuredDataDir) {
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) Log::Error("Paths: cannot create the data folder " + dir.string() + ": " + error.message());
    state.ensuredDataDir = dir;
  }
  return dir;
}

void Paths::SetPersistentDataDir(std::optional<fs::path> dir) {
  State().dataDir = std::move(dir);
  // Make sure of the folder again on next use, even if it is the same path: a test may have
  // removed it in between.
  State().ensuredDataDir.clear();
}

fs::path Paths::AssetsDir() {
  const PathState& state = State();
  if (state.assetsDir) return *state.assetsDir;
  if (auto dir = Env("BRINDLE_ASSETS_DIR")) return *dir;
  if (auto exeDir = ExecutableDir()) {
    for (const fs::path& candidate : {*exeDir / "assets", exeDir->parent_path() / "assets"}) {
      if (IsDirectory(candidate)) return candidate;
    }
  }
  return BRINDLE_SOURCE_ASSETS_DIR;
}

void Paths::SetAssetsDir(std::optional<fs::path> dir) {
  State().assetsDir = std::move(dir);
}

fs::path Paths::BuiltinResourcesDir() {
  return AssetsDir() / "Resources";
}

}  // namespace engine

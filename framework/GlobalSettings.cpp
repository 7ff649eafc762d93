/*
 * Keeps one shared settings asset and mirrors its Game group to a file. The asset is loaded first
 * and supplies the starting values; Load then replaces the Game group as a whole if the stored
 * file decodes, and Save writes the current group back. Both go through SettingsFile with the same
 * shape and group name, so a file is accepted only by a program with the same field layout.
 */
#include "framework/GlobalSettings.h"

#include <span>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/platform/FileReplace.h"
#include "engine/platform/Paths.h"
#include "engine/platform/StoredFile.h"
#include "engine/scene/DataAsset.h"
#include "framework/SettingsFile.h"

namespace TovikFrameWork {
namespace {

constexpr const char* AssetName = "GlobalSettings";
// Part of the shape hash and also written into the file, so changing it makes existing files
// unreadable.
constexpr const char* GroupName = "GameSettings";

// Computed on the first call and then reused, since the layout cannot change while the program
// runs.
std::uint64_t GameShape() {
  static const std::uint64_t shape = SettingsFile::ShapeOf<GameSettings>(GroupName);
  return shape;
}

}  // namespace

const std::shared_ptr<GlobalSettings>& GlobalSettings::Instance() {
  if (!instance) instance = engine::LoadBuiltinAsset<GlobalSettings>(AssetName);
  return instance;
}

bool GlobalSettings::RequireLoaded() {
  if (Instance()) return true;
  engine::Log::Error(std::string("GlobalSettings: the built-in resource \"") + AssetName + "\" (" +
                     (engine::Paths::BuiltinResourcesDir() / (std::string(AssetName) + ".json")).string() +
                     ") is missing or unreadable; the game cannot start without its tuning values");
  return false;
}

std::filesystem::path GlobalSettings::FilePath() {
  return engine::Paths::PersistentDataDir() / "GlobalSettings.asset";
}

void GlobalSettings::Save() {
  const std::shared_ptr<GlobalSettings>& settings = Instance();
  if (!settings) {
    engine::Log::Error("GlobalSettings: nothing saved, the settings asset is not loaded");
    return;
  }
  const std::vector<std::uint8_t> bytes = SettingsFile::Encode(settings->_game, GameShape(), GroupName);
  const engine::FileReplaceResult saved = engine::ReplaceFile(
      FilePath(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Failures reach the caller; the stored file is as it was before the save.
  if (!saved) throw std::system_error(saved.error, "GlobalSettings: " + saved.what);
}

void GlobalSettings::Load() {
  const std::shared_ptr<GlobalSettings>& settings = Instance();
  if (!settings) {
    engine::Log::Error("GlobalSettings: the settings file is not read, the settings asset is not loaded");
    return;
  }
  const std::filesystem::path file = FilePath();
  const engine::StoredFileRead read = engine::ReadStoredFile(file);
  if (read.status == engine::StoredFileStatus::Missing) return;  // first start: the asset's values stand

  std::string problem = read.problem;
  // Decoding fills a separate object because a failure halfway leaves it partly overwritten; the
  // live group is replaced only after the end marker has been checked.
  GameSettings loaded;
  // Any other status skips decoding and goes on to the removal below, with the problem text from
  // the read.
  if (read.status == engine::StoredFileStatus::Read) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.bytes.data());
    if (SettingsFile::Decode(std::span(bytes, read.bytes.size()), loaded, GameShape(), GroupName, problem)) {
      settings->_game = std::move(loaded);
      return;
    }
  }
  // A folder or a pipe in the file's place is as unusable as a damaged file, and is cleared the
  // same way so that the next save can write the file.
  const engine::DamagedEntryOutcome removed = engine::RemoveDamaged(file);
  engine::Log::Error("GlobalSettings: " + file.string() + ": " + problem + "; " + removed.clause);
  engine::Log::Error("读取数据失败，删除旧配置");
}

}  // namespace TovikFrameWork

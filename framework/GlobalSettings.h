#pragma once

#include <filesystem>
#include <memory>

#include "engine/scene/Reflect.h"
#include "framework/GameSettings.h"
#include "framework/UnSerializableSettings.h"

namespace TovikFrameWork {

// The tuning and settings asset: the built-in resource "GlobalSettings"
// (Resources/GlobalSettings.json, {"Game": {...}, "UnSerializable": {...}}). The Game group is
// also kept in PersistentDataDir()/GlobalSettings.asset and read back at start-up. Main thread only.
class GlobalSettings {
 public:
  // The loaded asset, or null before the first Instance() or when loading failed.
  inline static std::shared_ptr<GlobalSettings> instance;

  // The asset, loaded on first use. Null when the resource is missing or unreadable (logged);
  // the next call tries again.
  static const std::shared_ptr<GlobalSettings>& Instance();
  static void SetInstance(std::shared_ptr<GlobalSettings> settings) { instance = std::move(settings); }

  // False, with an error naming the missing resource, when the asset cannot be loaded; the game
  // cannot run without it.
  static bool RequireLoaded();

  GameSettings& Game() { return _game; }
  const GameSettings& Game() const { return _game; }
  void SetGame(GameSettings game) { _game = std::move(game); }
  UnSerializableSettings& UnSerializable() { return _unSerializable; }
  const UnSerializableSettings& UnSerializable() const { return _unSerializable; }
  void SetUnSerializable(UnSerializableSettings group) { _unSerializable = std::move(group); }

  // Writes Instance()'s Game group to the settings file. The file is replaced as a whole (a
  // temporary file beside it, flushed to disk, renamed over it), so a failure leaves the stored
  // settings as they were. Throws std::system_error naming the file when writing fails.
  static void Save();
  // Reads the settings file, if there is one, into Instance()'s Game group. A file that cannot
  // be read or does not fit, or anything else in its place (a folder, a pipe), is logged and
  // deleted (set aside as GlobalSettings.asset.bad when it cannot be deleted), and the asset's
  // values stay.
  static void Load();

  // PersistentDataDir()/GlobalSettings.asset.
  static std::filesystem::path FilePath();

  void Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "Game", _game);
    engine::Field(v, "UnSerializable", _unSerializable);
  }

 private:
  GameSettings _game;                      // NOLINT(readability-identifier-naming): the game's own names
  UnSerializableSettings _unSerializable;  // NOLINT(readability-identifier-naming)
};

}  // namespace TovikFrameWork

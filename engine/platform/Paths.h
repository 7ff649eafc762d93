#pragma once

#include <filesystem>
#include <optional>

namespace engine {

// Where the game keeps and finds its files.
class Paths {
 public:
  // The persistent data directory: the one set by SetPersistentDataDir (from --data-dir), else
  // $BRINDLE_DATA_DIR, else $XDG_DATA_HOME/brindle, else ~/.local/share/brindle. Created on
  // first use; a folder that cannot be created is logged and still returned.
  static std::filesystem::path PersistentDataDir();
  static void SetPersistentDataDir(std::optional<std::filesystem::path> dir);

  // The shipped content folder (holding Project/ and Resources/): the one set by SetAssetsDir,
  // else $BRINDLE_ASSETS_DIR, else assets/ beside the executable or in the source tree.
  static std::filesystem::path AssetsDir();
  static void SetAssetsDir(std::optional<std::filesystem::path> dir);
  // The built-in resources folder, AssetsDir()/Resources.
  static std::filesystem::path BuiltinResourcesDir();
};

}  // namespace engine

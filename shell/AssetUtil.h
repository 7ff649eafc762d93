#pragma once

// The asset paths of the game's assets, from their short names ("wind", "Level", "Main/MainView").

#include <string>
#include <string_view>
#include <vector>

namespace Brindle {

class AssetUtil {
 public:
  // "Assets/Project/UI/UIPrefabs/{name}.prefab"
  static std::string GetUIFormAsset(std::string_view assetName);
  // "Assets/Project/Prefabs/{name}.prefab"
  static std::string GetPrefabAsset(std::string_view assetName);
  // "Assets/Project/DataTables/{name}.bytes", or ".txt" when `fromBytes` is false.
  static std::string GetDataTableAsset(std::string_view assetName, bool fromBytes);
  // "Assets/Project/Scenes/{name}.scene"
  static std::string GetSceneAsset(std::string_view assetName);
  // "Assets/Project/Audio/Music/{name}.mp3"
  static std::string GetMusicAsset(std::string_view assetName);
  // "Assets/Project/Audio/Sounds/{name}.mp3"
  static std::string GetSoundAsset(std::string_view assetName);
  // "Assets/Project/Audio/UISounds/{name}.wav"
  static std::string GetUISoundAsset(std::string_view assetName);
  // A new list: "GirlEvent", "Level", in the order the boot loads them.
  static std::vector<std::string> GetDataTableNames();
};

}  // namespace Brindle

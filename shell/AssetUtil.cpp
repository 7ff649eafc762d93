/*
 * Builds asset paths by putting a short name between a fixed folder and a fixed extension; the
 * getters share one join, and none checks that the asset exists.
 */
#include "shell/AssetUtil.h"

namespace Brindle {

namespace {

// The templates are plain positional substitution: the short name goes in as it is.
std::string Join(std::string_view prefix, std::string_view name, std::string_view suffix) {
  std::string path;
  // The full length is known beforehand, so the three appends need no further allocation.
  path.reserve(prefix.size() + name.size() + suffix.size());
  path.append(prefix).append(name).append(suffix);
  return path;
}

}  // namespace

std::string AssetUtil::GetUIFormAsset(std::string_view assetName) {
  // A slash in the name selects a subfolder: "Main/MainView" gives
  // "Assets/Project/UI/UIPrefabs/Main/MainView.prefab".
  return Join("Assets/Project/UI/UIPrefabs/", assetName, ".prefab");
}

std::string AssetUtil::GetPrefabAsset(std::string_view assetName) {
  return Join("Assets/Project/Prefabs/", assetName, ".prefab");
}

std::string AssetUtil::GetDataTableAsset(std::string_view assetName, bool fromBytes) {
  // The flag changes only the extension: "Level" ends in "Level.bytes" when it is true and
  // "Level.txt" when false.
  return Join("Assets/Project/DataTables/", assetName, fromBytes ? ".bytes" : ".txt");
}

std::string AssetUtil::GetSceneAsset(std::string_view assetName) {
  return Join("Assets/Project/Scenes/", assetName, ".scene");
}

std::string AssetUtil::GetMusicAsset(std::string_view assetName) {
  return Join("Assets/Project/Audio/Music/", assetName, ".mp3");
}

std::string AssetUtil::GetSoundAsset(std::string_view assetName) {
  return Join("Assets/Project/Audio/Sounds/", assetName, ".mp3");
}

std::string AssetUtil::GetUISoundAsset(std::string_view assetName) {
  return Join("Assets/Project/Audio/UISounds/", assetName, ".wav");
}

std::vector<std::string> AssetUtil::GetDataTableNames() {
  return {"GirlEvent", "Level"};
}

}  // namespace Brindle

/*
 * Checks how short asset names become project paths, first as plain text and then against the
 * files on disk. The first test pins down folder and extension for each kind of asset, and the
 * second resolves a sample of those paths through engine::AssetFile, so a renamed folder or a
 * missing file is noticed too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/scene/Document.h"
#include "shell/AssetUtil.h"

namespace {

using Brindle::AssetUtil;

TEST(AssetUtil, EachKindOfAssetHasItsPath) {
  struct Case {
    std::string actual;
    const char* expected;
  };
  // The flag of GetDataTableAsset picks the extension only: Level becomes Level.bytes with true
  // and Level.txt with false, in the same folder.
  const std::vector<Case> cases = {
      {AssetUtil::GetUIFormAsset("Main/MainView"), "Assets/Project/UI/UIPrefabs/Main/MainView.prefab"},
      {AssetUtil::GetPrefabAsset("Efx_PurseBurst"), "Assets/Project/Prefabs/Efx_PurseBurst.prefab"},
      {AssetUtil::GetDataTableAsset("Level", true), "Assets/Project/DataTables/Level.bytes"},
      {AssetUtil::GetDataTableAsset("Level", false), "Assets/Project/DataTables/Level.txt"},
      {AssetUtil::GetSceneAsset("Main"), "Assets/Project/Scenes/Main.scene"},
      {AssetUtil::GetMusicAsset("wind"), "Assets/Project/Audio/Music/wind.mp3"},
      {AssetUtil::GetSoundAsset("coin"), "Assets/Project/Audio/Sounds/coin.mp3"},
      {AssetUtil::GetUISoundAsset("click"), "Assets/Project/Audio/UISounds/click.wav"},
      // Plain substitution: the name goes in as it is, even when empty.
      {AssetUtil::GetPrefabAsset(""), "Assets/Project/Prefabs/.prefab"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
  // The vector comparison fixes the order of the names as well as their presence.
  EXPECT_EQ(AssetUtil::GetDataTableNames(), (std::vector<std::string>{"GirlEvent", "Level"}));
}

TEST(AssetUtil, TheShippedAssetsAreWhereThePathsPoint) {
  const std::vector<std::string> shipped = {AssetUtil::GetDataTableAsset("Level", true),
                                            AssetUtil::GetDataTableAsset("GirlEvent", true),
                                            AssetUtil::GetSceneAsset("Launcher"),
                                            AssetUtil::GetMusicAsset("wind"),
                                            AssetUtil::GetSoundAsset("coin"),
                                            AssetUtil::GetUISoundAsset("click")};
  for (const std::string& path : shipped) {
    // A directory of the same name would not pass, and a failure prints the project path rather
    // than the resolved one.
    EXPECT_TRUE(std::filesystem::is_regular_file(engine::AssetFile(path))) << path;
  }
}

}  // namespace

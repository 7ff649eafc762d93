// The packing tool's library code (appfw::PackAssetsFolder, what brindle-pack runs) and the
// package it makes, read back by the resource component in package mode.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "appfw/resource/PackFile.h"
#include "appfw/resource/ResourceComponent.h"
#include "engine/core/Log.h"
#include "engine/scene/Clone.h"
#include "tests/appfw/resource/ResourceFixture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Tests run on a private copy in a temporary folder, because they delete and overwrite files that
// other tests still need in the shared fixture folder.
class BrindlePackTest : public restest::ResourceWorld {
 protected:
  // A copy of the fixture assets that the test may pack and then take away.
  fs::path CopyAssets() {
    fs::path copy = m_work.Path() / "assets";
    // The recursive option brings in the nested folders too. This overload throws on failure, so a
    // broken copy ends the test here instead of giving an incomplete package.
    fs::copy(restest::FixtureAssets(), copy, fs::copy_options::recursive);
    return copy;
  }
  testsupport::TempDir m_work;
};

TEST_F(BrindlePackTest, PackedTemplateWithNestedTemplateLoadsWithTheLooseFilesGone) {
  const fs::path assets = CopyAssets();
  const fs::path pack = m_work.Path() / "Resources.pack";
  std::string error;
  const auto count = appfw::PackAssetsFolder(assets, pack, error);
  ASSERT_TRUE(count) << error;
  // This number is tied to the fixture folder: changing which assets lie there can change the
  // packed count and break this line.
  EXPECT_EQ(*count, 6u);
  // With the loose files deleted, a load that succeeds below can only have been served from the
  // package.
  fs::remove_all(assets / "Project");

  engine::Paths::SetAssetsDir(assets);
  m_resource->SetPackagePath(pack.string());
  bool ready = false;
  // The flag is set by reference and checked right after the call, so a completion that runs at
  // once is told apart from one that arrives through the later pumping.
  m_resource->InitResources([&ready] { ready = true; });
  EXPECT_FALSE(ready) << "the completion ran inside InitResources";
  ASSERT_TRUE(PumpUntil([&] { return ready; }));

  const engine::SceneObject* prototype = nullptr;
  std::string failure;
  appfw::LoadAssetCallbacks callbacks;
  callbacks.success = [&](const std::string&, const appfw::Asset& asset, float, const appfw::UserData&) {
    prototype = asset.prototype;
  };
  // An empty message is stored as "?" because the wait below takes a non-empty string as the sign
  // of failure. Without it, a failure with no text would look like a load still in progress.
  callbacks.failure = [&](const std::string&, appfw::LoadResourceStatus, const std::string& message,
                          const appfw::UserData&) { failure = message.empty() ? "?" : message; };
  m_resource->LoadAsset("Assets/Project/Prefabs/Coin.prefab", 0, callbacks);
  ASSERT_TRUE(PumpUntil([&] { return prototype != nullptr || !failure.empty(); }));
  ASSERT_NE(prototype, nullptr) << failure;
  // The copy is searched for Spark_1 and its probe label, which shows that the nested template was
  // resolved and its component data came through the package as well.
  engine::SceneObject& copy = engine::Instantiate(*prototype, m_entry->CreateChild("Holder"));
  ASSERT_NE(copy.FindChild("Spark_1"), nullptr);
  EXPECT_EQ(copy.FindChild("Spark_1")->GetComponent<restest::ResourceProbe>()->label, "spark");
  EXPECT_TRUE(m_resource->HasAsset("Assets/Project/Texts/Hello.txt"));
  EXPECT_FALSE(m_resource->HasAsset("Assets/Project/Texts/Nope.txt"));
}

TEST_F(BrindlePackTest, SameFolderGivesTheSameBytes) {
  const fs::path assets = CopyAssets();
  std::string error;
  ASSERT_TRUE(appfw::PackAssetsFolder(assets, m_work.Path() / "a.pack", error)) << error;
  ASSERT_TRUE(appfw::PackAssetsFolder(assets, m_work.Path() / "b.pack", error)) << error;
  const auto a = engine::ReadLooseFile(m_work.Path() / "a.pack", error);
  const auto b = engine::ReadLooseFile(m_work.Path() / "b.pack", error);
  ASSERT_TRUE(a && b) << error;
  EXPECT_EQ(*a, *b);
  // Inside the package the names start below the assets folder, as in
  // "Project/Prefabs/Coin.prefab", while the resource component is asked for the same file with
  // "Assets/" in front.
  const auto opened = appfw::PackFile::Open(m_work.Path() / "a.pack", error);
  ASSERT_NE(opened, nullptr) << error;
  EXPECT_TRUE(opened->Contains("Project/Prefabs/Coin.prefab"));
  EXPECT_EQ(*opened->Read("Project/Texts/Hello.txt", error), "hello from the assets folder\n");
}

TEST_F(BrindlePackTest, FailuresNameTheProblemAndKeepTheOldPackage) {
  const fs::path assets = CopyAssets();
  const fs::path pack = m_work.Path() / "Resources.pack";
  { std::ofstream(pack) << "old"; }
  std::string error;
  // The source has no Project folder, so packing must fail and name the path it looked for. This
  // is the call aimed at the existing package.
  EXPECT_FALSE(appfw::PackAssetsFolder(m_work.Path() / "nothing", pack, error));
  EXPECT_NE(error.find("nothing/Project"), std::string::npos) << error;

  error.clear();
  // The parent folders of the target do not exist. The error must name the output file, so the
  // cause can be told from a bad source folder.
  EXPECT_FALSE(appfw::PackAssetsFolder(assets, m_work.Path() / "no" / "such" / "dir" / "x.pack", error));
  EXPECT_NE(error.find("x.pack"), std::string::npos) << error;

  // The old text must still be there, so a failing run may not truncate its target before the
  // input has been found.
  EXPECT_EQ(*engine::ReadLooseFile(pack, error), "old");
}

}  // namespace

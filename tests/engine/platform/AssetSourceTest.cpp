/*
 * Checks that asset reads go through whichever source is installed, and through loose files on
 * disk when there is none. The source and the assets folder are shared by the whole process, so
 * the fixture points the folder at an empty temporary one and resets both after each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AssetSource.h"
#include "engine/platform/FileReplace.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Files held in memory, keyed by their full path.
class MemorySource final : public engine::AssetSource {
 public:
  // The path is normalised before the lookup, so a key has to be stored in normal form to be
  // found.
  std::optional<std::string> Read(const fs::path& file, std::string& error) override {
    const auto it = files.find(file.lexically_normal().string());
    if (it == files.end()) {
      error = "no such file (" + file.string() + ")";
      return std::nullopt;
    }
    return it->second;
  }
  bool Exists(const fs::path& file) override { return files.count(file.lexically_normal().string()) != 0; }
  std::map<std::string, std::string> files;
};

class AssetSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Paths::SetAssetsDir(m_assets.Path()); }
  void TearDown() override {
    engine::SetAssetSource(nullptr);
    engine::Paths::SetAssetsDir(std::nullopt);
  }
  testsupport::TempDir m_assets;
};

TEST_F(AssetSourceTest, DocumentsAndNestedTemplatesComeThroughTheInstalledSource) {
  auto source = std::make_shared<MemorySource>();
  const fs::path outer = engine::AssetFile("Assets/Project/Prefabs/Outer.prefab");
  // Outer refers to Inner by its asset path, so loading it needs a second read, which must go
  // through the same source.
  source->files[outer.string()] =
      R"({"name": "Outer", "children": [{"template": "Assets/Project/Prefabs/Inner.prefab", "name": "In"}]})";
  source->files[engine::AssetFile("Assets/Project/Prefabs/Inner.prefab").string()] =
      R"({"name": "Inner", "children": [{"name": "Leaf"}]})";
  engine::SetAssetSource(source);

  std::vector<engine::FieldError> errors;
  auto root = engine::LoadTemplateDocument(outer, errors);
  ASSERT_NE(root, nullptr) << (errors.empty() ? "" : engine::FormatFieldError(errors[0]));
  // Leaf exists only in Inner, so finding it under the name In proves that the nested template was
  // read and put in place.
  EXPECT_NE(root->FindChild("In/Leaf"), nullptr);
  EXPECT_FALSE(fs::exists(outer)) << "nothing was on disk";

  // Back to the loose files: the same path is missing now.
  engine::SetAssetSource(nullptr);
  errors.clear();
  EXPECT_EQ(engine::LoadTemplateDocument(outer, errors), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].message.find("no such file"), std::string::npos);
}

TEST_F(AssetSourceTest, LooseReadsReportMissingFilesAndReadWholeFiles) {
  std::string error;
  const fs::path file = m_assets.Path() / "a.bin";
  EXPECT_FALSE(engine::ReadAssetFile(file, error));
  EXPECT_NE(error.find("a.bin"), std::string::npos);
  EXPECT_FALSE(engine::AssetFileExists(file));
  // The length is given because the text holds a zero byte, at which a plain literal would be cut
  // to one character. The line ending checks that nothing is translated.
  const std::string bytes("x\0y\r\n", 5);
  ASSERT_TRUE(engine::ReplaceFile(file, bytes));
  EXPECT_TRUE(engine::AssetFileExists(file));
  EXPECT_EQ(engine::ReadAssetFile(file, error).value_or(""), bytes);
  EXPECT_FALSE(engine::ReadAssetFile(m_assets.Path(), error)) << "a folder is not a file";
}

}  // namespace

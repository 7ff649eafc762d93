/*
 * Checks how the built-in data component reads its build information, and which log line each
 * outcome leaves. The asset path is assigned first, then InitBuildInfo reads and parses the file,
 * and BuildInfo() holds the result or nothing. A missing or empty document counts as information,
 * while one that cannot be parsed is a warning. The last test loads the component from a template
 * document instead of creating it in code.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/base/Json.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Document.h"
#include "engine/scene/World.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/JsonSettingHelper.h"
#include "shell/PlatformPath.h"
#include "shell/ShellKinds.h"
#include "tests/support/TempDir.h"

namespace {

using Brindle::BuiltinDataComponent;
using engine::LogLevel;

// The tests match these texts in the log, so a change of wording in the component has to be made
// here too.
constexpr const char* NotFound = "Build info can not be found or empty.";
constexpr const char* ParseFailure = "Parse build info failure.";

class BuiltinDataComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previousHelper = appfw::Json::Helper();
    // Installs the game's helper process-wide, which is why the earlier one is saved just before
    // and restored in TearDown.
    Brindle::JsonSettingHelper::Install();
    // The world owns the component; the fixture only keeps a pointer to it, valid as long as
    // m_world lives.
    m_data = &m_world.CreateScene("Launcher").CreateObject("Entry").AddComponent<BuiltinDataComponent>();
  }
  void TearDown() override { appfw::Json::SetJsonHelper(m_previousHelper); }

  std::string WriteFile(const std::string& name, const std::string& text) {
    const auto file = m_dir.Path() / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anyone reads it. Writing the same name again replaces the old content.
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }

  testsupport::TempDir m_dir;
  engine::World m_world;
  BuiltinDataComponent* m_data = nullptr;
  appfw::IJsonHelper* m_previousHelper = nullptr;
};

TEST_F(BuiltinDataComponentTest, TheShippedBuildInfoParsesAndNamesTheAndroidVersionFile) {
  m_data->SetBuildInfoTextAsset("Assets/Resources/BuildInfo.json");
  engine::LogCapture log;
  m_data->InitBuildInfo();
  ASSERT_TRUE(m_data->BuildInfo());
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  const Brindle::BuildInfo& info = *m_data->BuildInfo();
  EXPECT_EQ(info.GameVersion, "0.1.0");
  EXPECT_EQ(info.InternalGameVersion, 1);
  EXPECT_FALSE(info.AndroidAppUrl.empty());
  // Uses the real template from the shipped file, so a change to its {0} placeholder or its
  // address shows up here.
  EXPECT_EQ(Brindle::PlatformPath::Format(info.CheckVersionUrl, Brindle::PlatformPath::Current()),
            "http://127.0.0.1:8808/brindle/Linux/version.json");
  // The component is also reachable by its type through the registry, and that lookup must give
  // this same object.
  EXPECT_EQ(appfw::FrameworkRegistry::Get<BuiltinDataComponent>(), m_data);
}

TEST_F(BuiltinDataComponentTest, NoDocumentIsReportedAsInformationOnly) {
  struct Case {
    const char* what;
    std::string asset;
    bool warns;  // an assigned file that is missing also names the file
  };
  const std::vector<Case> cases = {
      {"unassigned", "", false},
      {"empty", WriteFile("Empty.json", ""), false},
      {"missing", (m_dir.Path() / "Nowhere.json").string(), true},
  };
  for (const Case& c : cases) {
    m_data->SetBuildInfoTextAsset(c.asset);
    // A new capture in each round keeps the messages of one case out of the counts of the next.
    engine::LogCapture log;
    m_data->InitBuildInfo();
    EXPECT_FALSE(m_data->BuildInfo()) << c.what;
    EXPECT_TRUE(log.Contains(LogLevel::Info, NotFound)) << c.what;
    EXPECT_FALSE(log.Contains(LogLevel::Warning, ParseFailure)) << c.what;
    // Only an assigned path that leads nowhere adds a warning; an empty file and an unassigned one
    // add none.
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warns ? 1u : 0u) << c.what;
    if (c.warns) {
      EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nowhere.json")) << c.what;
    }
  }
}

TEST_F(BuiltinDataComponentTest, ADocumentOfTheWrongShapeIsAParseFailure) {
  // The last text is a single space. It is not empty, so it counts as a document that fails to
  // parse, unlike the zero-length file of the previous test.
  const std::vector<std::string> texts = {R"({"InternalGameVersion": "x"})", R"(["GameVersion"])", "{broken",
                                          " "};
  for (const std::string& text : texts) {
    m_data->SetBuildInfoTextAsset(WriteFile("BuildInfo.json", text));
    engine::LogCapture log;
    m_data->InitBuildInfo();
    EXPECT_FALSE(m_data->BuildInfo()) << text;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, ParseFailure)) << text;
    EXPECT_FALSE(log.Contains(LogLevel::Info, NotFound)) << text;
  }
}

TEST_F(BuiltinDataComponentTest, AFailedReadForgetsTheEarlierResult) {
  m_data->SetBuildInfoTextAsset(WriteFile("Good.json", R"({"CheckVersionUrl": "http://h/v.json"})"));
  m_data->InitBuildInfo();
  ASSERT_TRUE(m_data->BuildInfo());
  EXPECT_EQ(m_data->BuildInfo()->CheckVersionUrl, "http://h/v.json");

  // An empty array is valid JSON but not an object, so the parse fails and the address read before
  // must not survive.
  m_data->SetBuildInfoTextAsset(WriteFile("Bad.json", "[]"));
  m_data->InitBuildInfo();
  EXPECT_FALSE(m_data->BuildInfo());
}

TEST_F(BuiltinDataComponentTest, WithoutAJsonHelperTheDocumentCannotBeParsed) {
  // Takes away the helper that SetUp installed. The file itself is found, so the failure is
  // reported as a parse failure and not as a missing document.
  appfw::Json::SetJsonHelper(nullptr);
  m_data->SetBuildInfoTextAsset("Assets/Resources/BuildInfo.json");
  engine::LogCapture log;
  m_data->InitBuildInfo();
  EXPECT_FALSE(m_data->BuildInfo());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, ParseFailure));
}

TEST(BuiltinDataComponentKind, ATemplatePlacesItWithItsFields) {
  // The loader creates components by their "kind" name, so the kinds have to be registered before
  // the template is read.
  Brindle::RegisterShellComponents();
  testsupport::TempDir dir;
  const auto file = dir.Path() / "Entry.prefab";
  std::ofstream(file) << R"({"name": "Entry", "components": [{"kind": "BuiltinDataComponent",
      "m_BuildInfoTextAsset": "Assets/Resources/BuildInfo.json",
      "loadingPage": "Assets/Project/Prefabs/LoadingPage.prefab",
      "forceUpdatePopup": "Assets/Project/Prefabs/ForceUpdatePopup.prefab"}]})";
  std::vector<engine::FieldError> errors;
  const auto root = engine::LoadTemplateDocument(file, errors);
  // The loader's first field error, if there is one, becomes the failure message.
  ASSERT_NE(root, nullptr) << (errors.empty() ? "" : errors.front().message);
  const auto* data = root->GetComponent<BuiltinDataComponent>();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->BuildInfoTextAsset(), "Assets/Resources/BuildInfo.json");
  EXPECT_EQ(data->LoadingPage(), "Assets/Project/Prefabs/LoadingPage.prefab");
  EXPECT_EQ(data->ForceUpdatePopup(), "Assets/Project/Prefabs/ForceUpdatePopup.prefab");
  // Loading only fills in the fields; the document is not read until InitBuildInfo is called.
  EXPECT_FALSE(data->BuildInfo());
}

}  // namespace

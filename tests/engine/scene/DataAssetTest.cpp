/*
 * Checks loading a JSON resource into a plain struct: good input fills the reflected fields, bad
 * input gives null and an error naming the file and the place. Each test points the asset root at
 * a temporary directory, writes Resources/Tuning.json there or leaves it out, and loads it by name
 * while the log is captured.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/DataAsset.h"
#include "tests/engine/scene/TestKinds.h"
#include "tests/support/TempDir.h"

namespace {

struct Tuning {
  float MainSpeed = 1.0f;
  std::vector<testkinds::Stats> KillScore;
  // The strings given here are the JSON keys, so a misspelt one such as MainSped is reported as an
  // unknown field.
  void Reflect(engine::FieldVisitor& v) {
    engine::Field(v, "MainSpeed", MainSpeed);
    engine::Field(v, "KillScore", KillScore);
  }
};

class DataAsset : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(assets.Path() / "Resources");
    engine::Paths::SetAssetsDir(assets.Path());
    engine::Log::SetPrinting(false);
  }
  // Both settings are global and would otherwise carry over into later tests.
  void TearDown() override {
    engine::Log::SetPrinting(true);
    engine::Paths::SetAssetsDir(std::nullopt);
  }
  void Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // load reads it.
    std::ofstream(assets.Path() / "Resources" / (name + ".json")) << text;
  }

  testsupport::TempDir assets;
  engine::LogCapture log;
};

TEST_F(DataAsset, ReadsFieldsOfTheBuiltinResource) {
  // The _about key has no field yet causes no error, unlike the unknown keys in the table below.
  Write("Tuning",
        R"({ "_about": "comment", "MainSpeed": 12, "KillScore": [ { "big": 1001 }, { "big": 1 } ] })");
  const auto tuning = engine::LoadBuiltinAsset<Tuning>("Tuning");
  ASSERT_NE(tuning, nullptr);
  EXPECT_FLOAT_EQ(tuning->MainSpeed, 12.0f);
  ASSERT_EQ(tuning->KillScore.size(), 2u);
  EXPECT_EQ(tuning->KillScore[0].big, 1001);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
}

struct BadAsset {
  const char* text;      // null: no file at all
  const char* fragment;  // of the error after the resources folder
};

// An asset nested ten thousand lists deep.
const std::string& DeepText() {
  // Static because BadAsset keeps just the c_str pointer, which must stay valid until the test has
  // run.
  static const std::string text = std::string(10000, '[') + std::string(10000, ']');
  return text;
}

class BadDataAssets : public DataAsset, public testing::WithParamInterface<BadAsset> {};

TEST_P(BadDataAssets, GiveNullAndAnErrorNamingTheFile) {
  if (GetParam().text != nullptr) Write("Tuning", GetParam().text);
  EXPECT_EQ(engine::LoadBuiltinAsset<Tuning>("Tuning"), nullptr);
  const std::string file = (assets.Path() / "Resources" / "Tuning.json").string();
  std::string expected = GetParam().fragment;
  // FILE stands for the full path, which is known only once the temporary directory exists.
  if (const auto at = expected.find("FILE"); at != std::string::npos) expected.replace(at, 4, file);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, expected)) << expected;
}

INSTANTIATE_TEST_SUITE_P(Table, BadDataAssets,
                         testing::Values(BadAsset{nullptr, "missing built-in resource 'Tuning' (FILE)"},
                                         BadAsset{"{ \"MainSpeed\": ", "FILE: not valid JSON"},
                                         BadAsset{R"({ "MainSpeed": "fast" })",
                                                  "FILE: MainSpeed: expected a number"},
                                         BadAsset{R"({ "KillScore": [ {}, { "bigg": 1 } ] })",
                                                  "FILE: KillScore[1].bigg: unknown field"},
                                         BadAsset{R"({ "MainSped": 3 })", "FILE: MainSped: unknown field"},
                                         BadAsset{R"({ "MainSpeed": 1e400 })", "FILE: not valid JSON"},
                                         BadAsset{DeepText().c_str(), "FILE: it nests 10000 levels deep"}));

}  // namespace

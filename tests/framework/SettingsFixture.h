#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/platform/Paths.h"
#include "framework/GlobalSettings.h"
#include "tests/support/TempDir.h"

namespace TovikFrameWork {

// A fresh settings asset with default values and a fresh data folder for every test.
class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Paths::SetPersistentDataDir(dataDir.Path());
    GlobalSettings::SetInstance(std::make_shared<GlobalSettings>());
  }
  void TearDown() override {
    GlobalSettings::SetInstance(nullptr);
    engine::Paths::SetPersistentDataDir(std::nullopt);
    engine::Paths::SetAssetsDir(std::nullopt);
  }
  static GameSettings& Game() { return GlobalSettings::Instance()->Game(); }

  testsupport::TempDir dataDir;
};

}  // namespace TovikFrameWork

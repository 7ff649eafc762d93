#pragma once

// A start-up scene with the resource component on its entry object, the test fixtures as the
// assets folder, and a bounded frame pump for waiting on loads. Shared by the resource, package
// and scene tests.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "appfw/resource/ResourceComponent.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/support/PumpFrames.h"
#include "tests/support/TempDir.h"

namespace restest {

// A component with one field, so that templates show their components were made and read.
class ResourceProbe : public engine::Component {
 public:
  void Reflect(engine::FieldVisitor& v) override { engine::Field(v, "label", label); }
  std::string label;
};

inline std::filesystem::path FixtureAssets() {
  return std::filesystem::path(BRINDLE_FIXTURES_DIR) / "appfw" / "resource";
}

class ResourceWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ComponentRegistry::Register<ResourceProbe>("ResourceProbe");
    engine::Paths::SetPersistentDataDir(m_data.Path());
    engine::Paths::SetAssetsDir(FixtureAssets());
    engine::SetAssetSource(nullptr);
    m_world.emplace();
    m_entry = &m_world->CreateScene("Launcher").CreateObject("Entry");
    m_resource = &m_entry->AddComponent<appfw::ResourceComponent>();
  }
  void TearDown() override {
    m_world.reset();
    engine::SetAssetSource(nullptr);
    engine::Paths::SetAssetsDir(std::nullopt);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  void Frame() { m_world->RunFrame(1.0f / 60.0f); }

  bool PumpUntil(const std::function<bool()>& done, int maxFrames = 5000) {
    return testsupport::PumpUntil(*m_world, done, maxFrames);
  }

  testsupport::TempDir m_data;
  std::optional<engine::World> m_world;
  engine::SceneObject* m_entry = nullptr;
  appfw::ResourceComponent* m_resource = nullptr;
};

}  // namespace restest

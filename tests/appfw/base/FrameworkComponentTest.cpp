/*
 * These tests drive the static FrameworkRegistry through real components added to a scene object
 * in a live world. Adding a component puts it in the registry, destroying it takes it out, and
 * `Shutdown` calls the registered components in reverse order of their adding. The probe classes
 * report those calls through one global list, which the fixture empties before each test. The
 * fixture also points the persistent data directory at a temporary folder, so settings saved by
 * one object can be loaded by another within a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/event/EventComponent.h"
#include "appfw/setting/SettingComponent.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "tests/support/TempDir.h"

namespace {

using appfw::FrameworkRegistry;
using appfw::ShutdownType;

// Global because the world creates the probes itself through `AddComponent`, which leaves the
// tests no constructor argument to pass a list in.
std::vector<std::string> g_shutdowns;

class FirstProbe : public appfw::FrameworkComponent {
 public:
  void OnShutdown(ShutdownType type) override { g_shutdowns.push_back("first:" + std::to_string(int(type))); }
};
class SecondProbe : public appfw::FrameworkComponent {
 public:
  void OnShutdown(ShutdownType type) override {
    g_shutdowns.push_back("second:" + std::to_string(int(type)));
  }
};

class FrameworkRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetPrinting(false);
    engine::Paths::SetPersistentDataDir(m_data.Path());
    g_shutdowns.clear();
    m_entry = &m_world.CreateScene("Launcher").CreateObject("Entry");
  }
  void TearDown() override {
    engine::Paths::SetPersistentDataDir(std::nullopt);
    engine::Log::SetPrinting(true);
  }
  testsupport::TempDir m_data;
  engine::World m_world;
  engine::SceneObject* m_entry = nullptr;
};

TEST_F(FrameworkRegistryTest, ComponentsAreFoundByKindAndLeaveWhenDestroyed) {
  auto& events = m_entry->AddComponent<appfw::EventComponent>();
  auto& settings = m_entry->AddComponent<appfw::SettingComponent>();
  EXPECT_EQ(FrameworkRegistry::Get<appfw::EventComponent>(), &events);
  EXPECT_EQ(FrameworkRegistry::Get<appfw::SettingComponent>(), &settings);
  EXPECT_EQ(FrameworkRegistry::Get<appfw::FrameworkComponent>(), &events) << "a base kind finds the first";
  EXPECT_EQ(FrameworkRegistry::Get<FirstProbe>(), nullptr);

  m_world.Destroy(events);
  // The lookups wait until a frame has run after `Destroy`, so they don't depend on the removal
  // being immediate.
  m_world.RunFrame(0.02f);
  EXPECT_EQ(FrameworkRegistry::Get<appfw::EventComponent>(), nullptr);
  EXPECT_EQ(FrameworkRegistry::Components().size(), 1u);
}

TEST_F(FrameworkRegistryTest, SecondComponentOfAKindIsRefused) {
  // Gives the class the name that the error message below must quote.
  engine::ComponentRegistry::Register<appfw::EventComponent>("EventComponent");
  auto& first = m_entry->AddComponent<appfw::EventComponent>();
  engine::LogCapture log;
  engine::SceneObject& other = m_world.Scenes().front()->CreateObject("Other");
  other.AddComponent<appfw::EventComponent>();
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "framework component 'EventComponent' is already registered"));
  EXPECT_EQ(FrameworkRegistry::Components().size(), 1u);

  // The refused one leaving does not take the registered one with it.
  m_world.Destroy(other);
  m_world.RunFrame(0.02f);
  EXPECT_EQ(FrameworkRegistry::Get<appfw::EventComponent>(), &first);
}

TEST_F(FrameworkRegistryTest, ShutdownRunsNewestFirstAndQuitAsksTheWorldToStop) {
  m_entry->AddComponent<FirstProbe>();
  m_entry->AddComponent<SecondProbe>();
  FrameworkRegistry::Shutdown(ShutdownType::Restart);
  // The number is the enum value: Restart prints as 1 and Quit as 2. `SecondProbe` was added last,
  // so it is told first.
  EXPECT_EQ(g_shutdowns, (std::vector<std::string>{"second:1", "first:1"}));
  EXPECT_FALSE(m_world.QuitRequested());

  g_shutdowns.clear();
  FrameworkRegistry::Shutdown(ShutdownType::Quit);
  EXPECT_EQ(g_shutdowns, (std::vector<std::string>{"second:2", "first:2"}));
  EXPECT_TRUE(m_world.QuitRequested());
  EXPECT_EQ(m_world.ExitCode(), 0);
}

TEST_F(FrameworkRegistryTest, SettingsStoreLoadsWhenCreatedAndSavesAtShutdown) {
  {
    // The file must exist before `AddComponent` below, because the component is expected to hold
    // the value without a call to `Load` here.
    appfw::SettingComponent writer;
    writer.SetInt("Setting.QualityLevel", 3);
    ASSERT_TRUE(writer.Save());
  }
  auto& settings = m_entry->AddComponent<appfw::SettingComponent>();
  EXPECT_EQ(settings.GetInt("Setting.QualityLevel"), 3);
  settings.SetFloat("Setting.MusicVolume", 0.3f);
  FrameworkRegistry::Shutdown(ShutdownType::Quit);

  // A separate object sees the volume only through the file, so finding 0.3 proves that `Shutdown`
  // saved it.
  appfw::SettingComponent reader;
  reader.Load();
  EXPECT_EQ(reader.GetFloat("Setting.MusicVolume"), 0.3f);
}

}  // namespace

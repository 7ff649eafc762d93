/*
 * Runs table loads end to end: asset files in a temporary folder, the resource component reading
 * them, and the result arriving as a success or failure event. `LoadDataTable` only starts the
 * work, and the outcome comes while the world runs frames. The fixture's two event handlers turn
 * each event into an `Outcome`, and `PumpOutcomes` steps the world until enough have arrived.
 * Tests pass the fixture's pointer as user data to check that it comes back with the event.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "appfw/datatable/DataTableComponent.h"
#include "appfw/datatable/LoadDataTableFailureEventArgs.h"
#include "appfw/datatable/LoadDataTableSuccessEventArgs.h"
#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/World.h"
#include "tests/appfw/datatable/TestRow.h"
#include "tests/support/TempDir.h"

namespace {

using appfw::DataTableComponent;
using appfw::LoadDataTableFailureEventArgs;
using appfw::LoadDataTableSuccessEventArgs;
using datatabletest::AppendTestRow;
using datatabletest::TestRow;

// A plain copy of what an event carried, so the tests can look at it after the handler has
// returned.
struct Outcome {
  bool success = false;
  std::string assetName;
  std::string errorMessage;
  const void* requester = nullptr;
};

class DataTableComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both directories are set before the world and its components exist, so nothing starts with
    // the real paths.
    engine::Paths::SetPersistentDataDir(m_data.Path());
    engine::Paths::SetAssetsDir(m_assets.Path());
    m_world.emplace();
    engine::SceneObject& entry = m_world->CreateScene("Launcher").CreateObject("Entry");
    entry.AddComponent<appfw::ResourceComponent>();
    m_events = &entry.AddComponent<appfw::EventComponent>();
    m_tables = &entry.AddComponent<DataTableComponent>();
    m_events->Subscribe(
        LoadDataTableSuccessEventArgs::EventId, appfw::EventHandler::Of([this](const auto&, auto& e) {
          // The cast relies on the subscription: this handler is registered for the id of this
          // argument class alone.
          auto& args = static_cast<LoadDataTableSuccessEventArgs&>(e);
          m_outcomes.push_back({true, args.DataTableAssetName(), {}, Requester(args.UserData())});
        }));
    m_events->Subscribe(
        LoadDataTableFailureEventArgs::EventId, appfw::EventHandler::Of([this](const auto&, auto& e) {
          auto& args = static_cast<LoadDataTableFailureEventArgs&>(e);
          m_outcomes.push_back(
              {false, args.DataTableAssetName(), args.ErrorMessage(), Requester(args.UserData())});
        }));
  }
  void TearDown() override {
    // The world goes first, while the directories are still set and the fixture that the handlers
    // captured is still alive.
    m_world.reset();
    engine::Paths::SetAssetsDir(std::nullopt);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  static const void* Requester(const appfw::UserData& data) {
    // `any_cast` needs the exact stored type and gives null for anything else, empty data
    // included. Inside a test `this` points to the class derived by `TEST_F`, so the tests store
    // it through a `const DataTableComponentTest*` variable first. Passing `this` directly would
    // come back as null.
    const auto* who = std::any_cast<const DataTableComponentTest*>(&data);
    return who != nullptr ? *who : nullptr;
  }

  // `relative` is the path below the assets directory, which the load calls write with "Assets/"
  // in front.
  void WriteAsset(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path file = m_assets.Path() / relative;
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before a load can open it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Runs frames until `count` outcomes have arrived; bounded by frames, not by time.
  void PumpOutcomes(std::size_t count) {
    // `count` is the total since the test began, not the number of new outcomes. The short sleep
    // gives work outside the frame loop time to finish: 5000 rounds allow at least one second.
    for (int i = 0; i < 5000 && m_outcomes.size() < count; ++i) {
      m_world->RunFrame(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // A failed assertion here leaves this helper but not the calling test. Equality also catches
    // more outcomes than expected.
    ASSERT_EQ(m_outcomes.size(), count) << "load outcomes did not arrive";
  }

  testsupport::TempDir m_data;
  testsupport::TempDir m_assets;
  std::optional<engine::World> m_world;
  appfw::EventComponent* m_events = nullptr;
  DataTableComponent* m_tables = nullptr;
  std::vector<Outcome> m_outcomes;
};

TEST_F(DataTableComponentTest, BinaryAssetLoadsThroughTheResourceComponentAndReportsSuccess) {
  std::vector<std::uint8_t> file;
  // Id 2 is written before Id 1, so finding "two" at index 0 shows that file order was kept.
  AppendTestRow(file, 2, "two");
  AppendTestRow(file, 1, "one");
  WriteAsset("Project/DataTables/Test.bytes", file);

  auto* table = m_tables->CreateDataTable<TestRow>("Test.Row");
  ASSERT_NE(table, nullptr);
  const DataTableComponentTest* self = this;
  m_tables->LoadDataTable(table, "Assets/Project/DataTables/Test.bytes", 100, self);
  // No frame has run yet, so the load must still be counted as pending.
  EXPECT_EQ(m_tables->LoadingCount(), 1u);
  PumpOutcomes(1);

  EXPECT_TRUE(m_outcomes[0].success) << m_outcomes[0].errorMessage;
  EXPECT_EQ(m_outcomes[0].assetName, "Assets/Project/DataTables/Test.bytes");
  EXPECT_EQ(m_outcomes[0].requester, this);
  EXPECT_EQ(m_tables->LoadingCount(), 0u);
  ASSERT_EQ(m_tables->GetDataTable<TestRow>(), table);
  ASSERT_EQ(table->Count(), 2);
  EXPECT_EQ(table->DataRowAt(0)->Name(), "two");
}

TEST_F(DataTableComponentTest, MissingAssetBadRowAndDestroyedTableAllFailWithTheTableNamed) {
  // The text is "1\ta", then "x". The first row is good and the second has no tab, so the load
  // fails at row 2 and must drop row 1 too.
  WriteAsset("Project/DataTables/Bad.txt", {'1', '\t', 'a', '\n', 'x', '\n'});
  WriteAsset("Project/DataTables/Gone.txt", {'1', '\t', 'a'});
  auto* missing = m_tables->CreateDataTable<TestRow>("Test.Row", "Missing");
  auto* bad = m_tables->CreateDataTable<TestRow>("Test.Row", "Bad");
  auto* gone = m_tables->CreateDataTable<TestRow>("Test.Row", "Gone");
  const DataTableComponentTest* self = this;
  m_tables->LoadDataTable(missing, "Assets/Project/DataTables/Missing.bytes", 100, self);
  m_tables->LoadDataTable(bad, "Assets/Project/DataTables/Bad.txt", 100, self);
  m_tables->LoadDataTable(gone, "Assets/Project/DataTables/Gone.txt", 100, self);
  // Destroyed before any frame runs, so its load finishes with no table to fill. `gone` must not
  // be used after this line.
  ASSERT_TRUE(m_tables->DestroyDataTable("Test.Row", "Gone"));
  PumpOutcomes(3);

  for (const Outcome& outcome : m_outcomes) {
    EXPECT_FALSE(outcome.success) << outcome.assetName;
    EXPECT_EQ(outcome.requester, this);
    // Outcomes are told apart by asset name because the three loads may finish in any order.
    if (outcome.assetName.ends_with("Missing.bytes")) {
      EXPECT_NE(outcome.errorMessage.find("Data table 'Test.Row.Missing'"), std::string::npos)
          << outcome.errorMessage;
    } else if (outcome.assetName.ends_with("Bad.txt")) {
      EXPECT_NE(outcome.errorMessage.find("Data table 'Test.Row.Bad' row 2 (line 2): too few columns"),
                std::string::npos)
          << outcome.errorMessage;
    } else {
      EXPECT_NE(outcome.errorMessage.find("destroyed"), std::string::npos) << outcome.errorMessage;
    }
  }
  // Both tables still belong to the component, so reading them is valid. For `bad`, 0 shows that
  // its good first row was not kept.
  EXPECT_EQ(missing->Count(), 0);
  EXPECT_EQ(bad->Count(), 0);
}

TEST_F(DataTableComponentTest, TablesAreKeyedByRowClassAndNameAndDuplicatesAreRefused) {
  engine::LogCapture log;
  auto* first = m_tables->CreateDataTable<TestRow>("Test.Row");
  auto* second = m_tables->CreateDataTable<TestRow>("Test.Row", "Second");
  EXPECT_EQ(m_tables->CreateDataTable<TestRow>("Test.Row", "Second"), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Data table 'Test.Row.Second' already exists."));
  EXPECT_EQ(m_tables->Count(), 2);
  // Without a name the lookup finds the unnamed table, not "Second".
  EXPECT_EQ(m_tables->GetDataTable("Test.Row"), first);
  EXPECT_EQ(m_tables->GetDataTable<TestRow>("Second"), second);
  EXPECT_TRUE(m_tables->HasDataTable<TestRow>("Second"));
  EXPECT_FALSE(m_tables->HasDataTable("Other.Row"));

  // A table that is not the component's own fails by event instead of being touched.
  appfw::DataTable<TestRow> foreign("Test.Row", "");
  m_tables->LoadDataTable(&foreign, "Assets/Project/DataTables/Test.bytes", 100, {});
  PumpOutcomes(1);
  EXPECT_FALSE(m_outcomes[0].success);

  EXPECT_TRUE(m_tables->DestroyDataTable("Test.Row", "Second"));
  EXPECT_FALSE(m_tables->HasDataTable<TestRow>("Second"));
  // The first call already removed the table, so destroying it again reports false.
  EXPECT_FALSE(m_tables->DestroyDataTable("Test.Row", "Second"));
}

}  // namespace

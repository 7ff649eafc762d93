/*
 * Covers the text parsers for data table cells and the loading of tables by name. The parser tests
 * call static functions with well-formed and malformed text, and another test hands the loader
 * names and services it must refuse, reading the result from a captured log. The fixture builds a
 * world with resource, event and data table components, whose event handlers append outcomes to
 * two shared vectors. Its test requests the loads first, then runs frames until the expected
 * number of outcomes has arrived, and reads rows only after that.
 */
#include <gtest/gtest.h>

#include <chrono>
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
#include "game/flow/DRGirlEvent.h"
#include "game/flow/DRLevel.h"
#include "game/flow/DataTableExtension.h"
#include "shell/AssetUtil.h"
#include "tests/support/TempDir.h"

namespace {

using appfw::DataRowError;
using Brindle::DataTableExtension;
using Brindle::DRLevel;
using Brindle::ObjectList;

TEST(DataTableExtension, ParseObjectReadsNestedListsAndRefusesAnUnclosedOne) {
  const ObjectList list = DataTableExtension::ParseObject("{a,b,{c,d}}");
  // Sizes are asserted rather than expected, because the indexing that follows would read past the
  // end of a shorter list.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Text(), "a");
  EXPECT_EQ(list[1].Text(), "b");
  ASSERT_TRUE(list[2].IsList());
  ASSERT_EQ(list[2].List().size(), 2u);
  EXPECT_EQ(list[2].List()[0].Text(), "c");
  EXPECT_EQ(list[2].List()[1].Text(), "d");

  // Empty pieces are dropped, blanks are kept, text after the outermost list is ignored.
  const ObjectList sparse = DataTableExtension::ParseObject("{,x ,{},{{y}}}tail");
  // The text before the first comma is empty and gives no item, "x " keeps its trailing blank, {}
  // counts as an item although it is empty, and {{y}} puts y two lists deep. That makes three
  // items.
  ASSERT_EQ(sparse.size(), 3u);
  EXPECT_EQ(sparse[0].Text(), "x ");
  EXPECT_TRUE(sparse[1].IsList() && sparse[1].List().empty());
  EXPECT_EQ(sparse[2].List()[0].List()[0].Text(), "y");

  // "{a,{b}" closes only its inner list, so the outer one is still open at the end. The empty
  // string is refused as well, because it never opens a list.
  for (const char* unclosed : {"{a,b", "{a,{b}", "", "{"}) {
    EXPECT_THROW(DataTableExtension::ParseObject(unclosed), DataRowError) << unclosed;
  }
  // Depth alone must end in the same exception. A parser that recursed once for each brace without
  // a limit could exhaust the stack here before it noticed the missing end.
  EXPECT_THROW(DataTableExtension::ParseObject(std::string(100000, '{')), DataRowError);
}

TEST(DataTableExtension, ParsersReadCommaPiecesInTheCLocaleAndNeedEnoughOfThem) {
  // Unlike ParseObject, the string array keeps the empty piece between two commas, so the
  // positions of later pieces don't shift.
  EXPECT_EQ(DataTableExtension::ParseStringArray("a,,b"), (std::vector<std::string>{"a", "", "b"}));
  // Empty text means no pieces, not one empty piece. The integer array depends on this too, since
  // an empty piece inside a list such as "1,,2" is an error.
  EXPECT_TRUE(DataTableExtension::ParseStringArray("").empty());
  // Blanks around a number and one leading plus sign are accepted, so the last piece " +3 " reads
  // as 3.
  EXPECT_EQ(DataTableExtension::ParseIntArray("1,-2, +3 "), (std::vector<std::int32_t>{1, -2, 3}));
  EXPECT_TRUE(DataTableExtension::ParseIntArray("").empty());
  EXPECT_EQ(DataTableExtension::ParseFloatArray("1.5,-0.25"), (std::vector<float>{1.5f, -0.25f}));
  EXPECT_EQ(DataTableExtension::ParseDoubleArray("2.5e3"), (std::vector<double>{2500.0}));
  // Only the first four pieces are used. The fifth, 99, is ignored, so surplus pieces are no error
  // while missing ones are.
  EXPECT_EQ(DataTableExtension::ParseColor32("255,128,0,7,99"), (Brindle::Color32{255, 128, 0, 7}));
  EXPECT_EQ(DataTableExtension::ParseColor("1,0.5,0,1"), (engine::Color{1.0f, 0.5f, 0.0f, 1.0f}));
  EXPECT_EQ(DataTableExtension::ParseQuaternion("0,0.5,0,1"), (engine::Quat{0.0f, 0.5f, 0.0f, 1.0f}));
  EXPECT_EQ(DataTableExtension::ParseRect("1,2,30,40"), (engine::Rect{1, 2, 30, 40}));
  EXPECT_EQ(DataTableExtension::ParseVector2("1,2"), (engine::Vec2{1, 2}));
  EXPECT_EQ(DataTableExtension::ParseVector3("1,2,3"), (engine::Vec3{1, 2, 3}));
  EXPECT_EQ(DataTableExtension::ParseVector4("1,2,3,4"), (Brindle::Vector4{1, 2, 3, 4}));

  // The label in what only names the case in a failure message; fragment is the part of the
  // exception text that must be present.
  struct Bad {
    const char* what;
    std::function<void()> parse;
    const char* fragment;
  };
  // 256 is one above the largest byte. "1,5;2" is split at its comma into "1" and "5;2", and the
  // second piece is what fails, so a comma can't serve as a decimal point.
  const std::vector<Bad> bad = {
      {"color32 with 3 pieces", [] { DataTableExtension::ParseColor32("1,2,3"); }, "ParseColor32 needs 4"},
      {"color with 3 pieces", [] { DataTableExtension::ParseColor("1,2,3"); }, "ParseColor needs 4"},
      {"quaternion with 1 piece", [] { DataTableExtension::ParseQuaternion("1"); },
       "ParseQuaternion needs 4"},
      {"rect with 2 pieces", [] { DataTableExtension::ParseRect("1,2"); }, "ParseRect needs 4"},
      {"vector2 with 1 piece", [] { DataTableExtension::ParseVector2("1"); }, "ParseVector2 needs 2"},
      {"vector3 with 2 pieces", [] { DataTableExtension::ParseVector3("1,2"); }, "ParseVector3 needs 3"},
      {"vector4 with 3 pieces", [] { DataTableExtension::ParseVector4("1,2,3"); }, "ParseVector4 needs 4"},
      {"byte out of range", [] { DataTableExtension::ParseColor32("256,0,0,0"); }, "not a byte"},
      {"empty int piece", [] { DataTableExtension::ParseIntArray("1,,2"); }, "not a decimal integer"},
      {"decimal comma", [] { DataTableExtension::ParseFloatArray("1,5;2"); }, "not a number"},
      {"double sign", [] { DataTableExtension::ParseInt32("+-1"); }, "not a decimal integer"},
      {"vector piece not a number", [] { DataTableExtension::ParseVector3("1,x,3"); }, "'x' is not a number"},
  };
  for (const Bad& b : bad) {
    // The exception is caught by hand because its text is checked, not just its type. ADD_FAILURE
    // doesn't leave the test, so one parser that accepts bad text doesn't hide the cases after it.
    try {
      b.parse();
      ADD_FAILURE() << b.what << ": no error";
    } catch (const DataRowError& error) {
      EXPECT_NE(std::string(error.what()).find(b.fragment), std::string::npos)
          << b.what << ": " << error.what();
    }
  }
}

TEST(DataTableExtension, BadNamesAndAMissingServiceAreWarningsAndLoadNothing) {
  appfw::DataTableComponent tables;  // not in a scene: only its table list is used here
  struct Case {
    const char* name;
    appfw::DataTableComponent* service;
    const char* warning;
  };
  // A name may have one part after its row type, so the three parts of "Level_Second_Third" are
  // refused. "Unknown" is well formed and fails later, when the class name built from it is looked
  // up. The null service is paired with a valid name so that only the service can be the cause.
  const std::vector<Case> cases = {
      {"", &tables, "Data table name is invalid."},
      {"Level_Second_Third", &tables, "Data table name is invalid."},
      {"Unknown", &tables, "Can not get data row type with class name 'Brindle.DRUnknown'."},
      {"Level", nullptr, "there is no data table component"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case keeps the first case's warning from satisfying the second,
    // which expects the same text.
    engine::LogCapture log;
    DataTableExtension::LoadDataTable(c.service, c.name, "Assets/Project/DataTables/Level.bytes", {});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning)) << "'" << c.name << "'";
    EXPECT_EQ(tables.Count(), 0) << "'" << c.name << "'";
  }
  // These lookups show that the registry does hold row types, so "Unknown" failed because of its
  // name and not because nothing was registered.
  EXPECT_NE(DataTableExtension::GetDataRowType("Brindle.DRLevel"), nullptr);
  EXPECT_NE(DataTableExtension::GetDataRowType("Brindle.DRGirlEvent"), nullptr);
}

// The shipped tables, loaded through the real services in a world as the boot loads them.
class ShippedTablesTest : public ::testing::Test {
 protected:
  // The data directory is redirected before the world exists, so no component starts with the real
  // one. Both handlers are subscribed before a test can request a load, so no outcome goes
  // uncounted.
  void SetUp() override {
    engine::Paths::SetPersistentDataDir(m_data.Path());
    m_world.emplace();
    engine::SceneObject& entry = m_world->CreateScene("Launcher").CreateObject("Entry");
    entry.AddComponent<appfw::ResourceComponent>();
    m_events = &entry.AddComponent<appfw::EventComponent>();
    m_tables = &entry.AddComponent<appfw::DataTableComponent>();
    // The cast relies on the subscription: this handler is registered under the success event's id
    // alone. The failure handler below follows the same rule.
    m_events->Subscribe(
        appfw::LoadDataTableSuccessEventArgs::EventId, appfw::EventHandler::Of([this](const auto&, auto& e) {
          m_loaded.push_back(static_cast<appfw::LoadDataTableSuccessEventArgs&>(e).DataTableAssetName());
        }));
    m_events->Subscribe(
        appfw::LoadDataTableFailureEventArgs::EventId, appfw::EventHandler::Of([this](const auto&, auto& e) {
          m_failed.push_back(static_cast<appfw::LoadDataTableFailureEventArgs&>(e).ErrorMessage());
        }));
  }
  // The world goes first, while the temporary directory is still in force. After the reset
  // m_events and m_tables point at destroyed components and must not be used.
  void TearDown() override {
    m_world.reset();
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }
  // Runs frames until successes and failures together reach count. The loop is bounded at 5000
  // rounds, and the 200 microsecond sleeps add up to at least one second of real time for loading.
  // The assertion leaves only this helper, not the calling test, so callers check the outcome
  // themselves.
  void PumpOutcomes(std::size_t count) {
    for (int i = 0; i < 5000 && m_loaded.size() + m_failed.size() < count; ++i) {
      m_world->RunFrame(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(m_loaded.size() + m_failed.size(), count) << "load outcomes did not arrive";
  }

  // Declared before the world so that it is destroyed after it, even when TearDown didn't get to
  // reset the world.
  testsupport::TempDir m_data;
  std::optional<engine::World> m_world;
  appfw::EventComponent* m_events = nullptr;
  appfw::DataTableComponent* m_tables = nullptr;
  std::vector<std::string> m_loaded;
  std::vector<std::string> m_failed;
};

TEST_F(ShippedTablesTest, BootTablesLoadAndASecondNameMakesASecondLevelTable) {
  for (const std::string& name : Brindle::AssetUtil::GetDataTableNames()) {
    DataTableExtension::LoadDataTable(m_tables, name, Brindle::AssetUtil::GetDataTableAsset(name, true), {});
  }
  // The part after the underscore becomes the table's own name, while the asset is the one "Level"
  // uses. Both tables therefore hold the same rows side by side.
  DataTableExtension::LoadDataTable(m_tables, "Level_Second",
                                    Brindle::AssetUtil::GetDataTableAsset("Level", true), {});
  // The extra level table accounts for one outcome, so the list of boot tables must supply exactly
  // two.
  PumpOutcomes(3);
  // The streamed message is evaluated only when the assertion fails, so front() is never called on
  // an empty vector.
  ASSERT_TRUE(m_failed.empty()) << m_failed.front();

  const auto* levels = m_tables->GetDataTable<DRLevel>();
  ASSERT_NE(levels, nullptr);
  const auto rows = levels->GetAllDataRows();
  ASSERT_EQ(rows.size(), 20u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Row numbers are padded to two digits: index 8 gives "Level_09" and index 9 gives "Level_10".
    // Since the id is compared as well, the rows must come back in ascending id order without
    // gaps.
    const std::string path = std::string("Level_") + (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
    EXPECT_EQ(rows[i]->Id(), static_cast<int>(i + 1));
    EXPECT_EQ(rows[i]->Path(), path);
    EXPECT_GE(rows[i]->GrassGradual().size(), 2u);
    EXPECT_LE(rows[i]->TrackGradual().size(), 4u);
    EXPECT_GE(rows[i]->Distance(), 400);
    EXPECT_LE(rows[i]->Distance(), 800);
    EXPECT_EQ(rows[i]->TreeColor().size(), 6u);
  }
  const auto* second = m_tables->GetDataTable<DRLevel>("Second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->FullName(), "Brindle.DRLevel.Second");
  EXPECT_EQ(second->Count(), 20);
  ASSERT_NE(m_tables->GetDataTable<Brindle::DRGirlEvent>(), nullptr);
  EXPECT_GT(m_tables->GetDataTable<Brindle::DRGirlEvent>()->Count(), 0);
}

}  // namespace

/*
 * Checks the level tool, which turns a line-based text description into a level template and a set
 * of descriptions into the level table. The tests call LevelTool::Build for template text, Run for
 * the command line with its exit codes and messages, and Table for the table text. One test loads
 * a built template through the engine and inspects its objects; the last compares the stored
 * assets with a fresh build from their descriptions.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TemplateLibrary.h"
#include "game/effects/GenerateEndScore.h"
#include "game/flow/LevelController.h"
#include "tests/support/TempDir.h"
#include "tools/level/LevelTool.h"
#include "tools/tables/TablesTool.h"

namespace {

using Brindle::LevelTool;
using engine::SceneObject;
using engine::Vec3;

// A missing file marks the test failed but does not stop it; the caller then gets an empty string.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The descriptions live with the tool, two folders up from the test fixtures.
const std::filesystem::path LevelSources =
    std::filesystem::path(BRINDLE_FIXTURES_DIR).parent_path().parent_path() / "tools/level/levels";

// The template the tool writes for `text`, loaded by the engine as the game loads it.
std::unique_ptr<SceneObject> Load(const std::string& text, engine::TemplateLibrary& library) {
  Brindle::RegisterGameTypes();
  std::vector<engine::FieldError> errors;
  auto root = engine::LoadTemplateText(engine::Paths::AssetsDir() / "Project/Prefabs/Test.prefab",
                                       LevelTool::Build(text, "Test.level"), errors, &library);
  EXPECT_NE(root, nullptr) << engine::FormatFieldErrors(errors);
  return root;
}

// A "humans" line makes one human per x, so "humans 30 -2 2.5" gives two at z 30. A wall without
// an x stands at 0. "coins 10 1 3 4" makes 3 coins at x 1, from z 10 in steps of 4, so at 10, 14
// and 18.
TEST(LevelTool, BuildsTheItemsOfTheDescriptionIntoALevelTemplate) {
  engine::TemplateLibrary library;
  const auto level = Load(
      "# a comment line\n"
      "name Short   # the root's name\n"
      "length 120\n"
      "blocks 10\n"
      "humans 30 -2 2.5\n"
      "wall 50\n"
      "wall 70 -1.5\n"
      "coins 10 1 3 4\n"
      "purse 80 -3\n"
      "firering 90 0\n"
      "rocket 100 4\n",
      library);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->Name(), "Short");
  EXPECT_NE(level->GetComponent<Brindle::LevelController>(), nullptr);

  struct Expected {
    const char* name = nullptr;
    Vec3 position;
    const char* entity = nullptr;
  };
  const Expected items[] = {
      {"Human_1", {-2, 0, 30}, "Entity_SausageHuman"}, {"Human_2", {2.5f, 0, 30}, "Entity_SausageHuman"},
      {"Wall_1", {0, 0, 50}, "Entity_Wall"},           {"Wall_2", {-1.5f, 0, 70}, "Entity_Wall"},
      {"Coin_1", {1, 0, 10}, "Entity_Coin"},           {"Coin_3", {1, 0, 18}, "Entity_Coin"},
      {"Purse_1", {-3, 0, 80}, "Entity_Purse"},        {"FireRing_1", {0, 0, 90}, "Entity_FireRing"},
      {"Rocket_1", {4, 0, 100}, "Entity_Rocket"},      {"Finish", {0, 0, 120}, "Entity_Finish"},
  };
  for (const Expected& item : items) {
    SCOPED_TRACE(item.name);
    const SceneObject* object = level->FindChild(item.name);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetTransform().LocalPosition(), item.position);
    bool found = false;
    // An object may carry several components, so one of the right kind is enough.
    for (const auto& component : object->Components()) found |= component->KindName() == item.entity;
    EXPECT_TRUE(found) << "no " << item.entity;
  }
  EXPECT_EQ(level->FindChild("Coin_4"), nullptr);
  // Humans face the player while they wait.
  EXPECT_NEAR(level->FindChild("Human_1")->GetTransform().LocalEulerAngles().y, 180.0f, 1e-3f);

  // The score blocks start just past the finish, one spacing apart.
  const SceneObject* blocks = level->FindChild("EndScore");
  ASSERT_NE(blocks, nullptr);
  const auto* builder = blocks->GetComponent<Brindle::GenerateEndScore>();
  ASSERT_NE(builder, nullptr);
  EXPECT_EQ(builder->PosInterval, (Vec3{0, 0, 10}));
  const SceneObject* anchor = blocks->FindChild("EvenBlock");
  ASSERT_NE(anchor, nullptr);
  EXPECT_FALSE(anchor->ActiveSelf());
  // The two offsets must add up to 117.6. One spacing of 10 further is 127.6, which is 7.6 past
  // the finish at 120.
  EXPECT_NEAR(blocks->GetTransform().LocalPosition().z + anchor->GetTransform().LocalPosition().z + 10.0f,
              127.6f, 1e-4f);
  EXPECT_FALSE(blocks->FindChild("OddBlock")->ActiveSelf());
}

// Each case spoils a description and gives a part of the message expected for it. A fault in a
// line is named with its number, counted from 1; a missing "name" or "length" has no line to point
// at, so only the file is named.
TEST(LevelTool, ADescriptionItCannotReadIsNamedByFileAndLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Some cases sit on a limit. "2O" ends in a letter, so a number must use up the whole word. A
  // rocket at z 100 is refused on a track of length 100, so the finish itself is out. Coins from z
  // 90 in steps of 3 stand at 90, 93, 96, 99 and 102, and the fifth is past the end. The comma
  // after "ffffff" leaves an empty second colour.
  const Case cases[] = {
      {"name A\nlength 100\nladder 20 0\n", "Bad.level:3: unknown item \"ladder\""},
      {"name A\nlength 100\nhumans 2O 0\n", "Bad.level:3: z \"2O\" is not a number"},
      {"name A\nlength 100\nwall 20 nan\n", "Bad.level:3: x \"nan\" is not a number"},
      {"name A\nlength 100\npurse 20 5.5\n", "Bad.level:3: x 5.5 is off the track"},
      {"name A\nlength 100\nrocket 100 0\n", "Bad.level:3: Rocket at z 100 is not on the track"},
      {"name A\nlength 100\nhumans -1 0\n", "Bad.level:3: Human at z -1 is not on the track"},
      {"name A\nlength 100\nhumans 20\n", "Bad.level:3: expected \"humans Z X [X ...]\""},
      {"name A\nlength 100\ncoins 20 0 1.5\n", "Bad.level:3: the coin count must be a whole number"},
      {"name A\nlength 100\ncoins 20 0 500\n", "Bad.level:3: the coin count must be a whole number"},
      {"name A\nlength 100\ncoins 20 0 2 0\n", "Bad.level:3: the coin step must be above 0"},
      {"name A\nlength 100\ncoins 90 0 6 3\n", "Bad.level:3: Coin at z 102 is not on the track"},
      {"name A\nname B\nlength 100\n", "Bad.level:2: a second \"name\" line"},
      {"name A\nlength 0\n", "Bad.level:2: the length must be above 0"},
      {"name A\nlength 100\nblocks -1\n", "Bad.level:3: the block spacing must be above 0"},
      {"length 100\n", "Bad.level: no \"name\" line"},
      {"name A\n", "Bad.level: no \"length\" line"},
      {"name A\nlength 100\ntheme 8bc34a 8bc34a\n", "Bad.level:3: expected \"theme GRASS TRACK TREE\""},
      {"name A\nlength 100\ntheme 8bc34a,zz0000 ffffff 2e7d32\n",
       "Bad.level:3: grass colour \"zz0000\" is not six"},
      {"name A\nlength 100\ntheme 8bc34a ffffff, 2e7d32\n", "Bad.level:3: track colour \"\" is not six"},
      {"name A\nlength 100\ntheme 8bc34a ffffff 2e7d32,2e7d32\n", "Bad.level:3: tree has more than 1 colour"},
      {"name A\nlength 100\ntheme 8bc34a ffffff 2e7d32\ntheme 8bc34a ffffff 2e7d32\n",
       "Bad.level:4: a second \"theme\" line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      LevelTool::Build(c.text, "Bad.level");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// Exit codes tell the outcomes apart: 0 for a build, 1 for a description that cannot be built or
// read, 2 for a wrong command line.
TEST(LevelTool, CommandLineBuildsAndAFailedBuildKeepsTheOldTemplate) {
  testsupport::TempDir dir;
  const std::filesystem::path source = dir.Path() / "Level_X.level";
  const std::filesystem::path output = dir.Path() / "Level_X.prefab";
  std::ofstream(source) << "name Level_X\nlength 50\nwall 20\n";
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(LevelTool::Run({"build", source.string(), output.string()}, out, err), 0) << err.str();
  const std::string built = ReadFile(output);
  EXPECT_NE(built.find("\"Wall_1\""), std::string::npos);

  std::ofstream(source) << "name Level_X\nlength 50\nwall 60\n";
  EXPECT_EQ(LevelTool::Run({"build", source.string(), output.string()}, out, err), 1);
  EXPECT_NE(err.str().find("Level_X.level:3"), std::string::npos) << err.str();
  // Still the bytes of the first run: the failed build must not have touched the output.
  EXPECT_EQ(ReadFile(output), built);
  EXPECT_EQ(LevelTool::Run({"build", (dir.Path() / "none.level").string(), output.string()}, out, err), 1);
  EXPECT_EQ(LevelTool::Run({"make", source.string()}, out, err), 2);
}

// Ids follow the order of the arguments, from 1; the "name" line fills the Path column and the
// length the Distance column. Commas inside a colour list stay as they are, since tabs part the
// columns.
TEST(LevelTool, TheTableOfTheDescriptionsIsTheLevelTableWithTheirThemes) {
  testsupport::TempDir dir;
  const std::filesystem::path a = dir.Path() / "A.level";
  const std::filesystem::path b = dir.Path() / "B.level";
  std::ofstream(a) << "name Level_A\nlength 300\ntheme 7cb342,558b2f bdbdbd,9e9e9e,757575 2e7d32\n";
  std::ofstream(b) << "name Level_B\nlength 420\ntheme ffffff eeeeee 123abc\nwall 100\n";
  const std::filesystem::path table = dir.Path() / "Level.txt";
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(LevelTool::Run({"table", table.string(), a.string(), b.string()}, out, err), 0) << err.str();
  EXPECT_EQ(ReadFile(table),
            "#Id\tPath\tGrassGradual\tTrackGradual\tDistance\tTreeColor\n"
            "1\tLevel_A\t7cb342,558b2f\tbdbdbd,9e9e9e,757575\t300\t2e7d32\n"
            "2\tLevel_B\tffffff\teeeeee\t420\t123abc\n");

  // A description without a theme, or with a length the table cannot hold, names the file and
  // leaves the table as it was.
  const std::string before = ReadFile(table);
  // The first description is still valid here, so one bad one is enough to refuse the whole table.
  std::ofstream(b) << "name Level_B\nlength 420\n";
  EXPECT_EQ(LevelTool::Run({"table", table.string(), a.string(), b.string()}, out, err), 1);
  EXPECT_NE(err.str().find("B.level: no \"theme\" line"), std::string::npos) << err.str();
  std::ofstream(b) << "name Level_B\nlength 420.5\ntheme ffffff eeeeee 123abc\n";
  EXPECT_EQ(LevelTool::Run({"table", table.string(), a.string(), b.string()}, out, err), 1);
  EXPECT_NE(err.str().find("B.level: the length must be a whole number"), std::string::npos) << err.str();
  EXPECT_EQ(ReadFile(table), before);
  // A table path with no descriptions is a wrong command line, not an empty table.
  EXPECT_EQ(LevelTool::Run({"table", table.string()}, out, err), 2);
}

// Keeps the stored assets in step with their sources: a changed description, or a change in what
// the tool writes, fails here until the templates and the table are rebuilt.
TEST(LevelTool, EveryLevelRowHasADescriptionAndItsTemplateIsAFreshBuild) {
  const std::string table = ReadFile(engine::Paths::AssetsDir() / "Project/DataTables/Level.txt");
  std::istringstream lines(table);
  std::string line;
  int rows = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    // With "1", a tab, "Level_A" and a tab, start is 2 and the next tab is at 9, so the 7
    // characters of the name are taken.
    const std::size_t start = line.find('\t') + 1;
    const std::string path = line.substr(start, line.find('\t', start) - start);
    SCOPED_TRACE(path);
    ++rows;
    const std::filesystem::path source = LevelSources / (path + ".level");
    ASSERT_TRUE(std::filesystem::exists(source)) << "no description for the level row";
    EXPECT_EQ(LevelTool::Build(ReadFile(source), source.string()),
              ReadFile(engine::Paths::AssetsDir() / "Project/Prefabs" / (path + ".prefab")))
        << "the template is not what its description builds; rebuild it with brindle-level";
  }
  // A fixed count, to be changed when levels are added or removed. It also catches a table without
  // rows, for which the loop checks nothing.
  EXPECT_EQ(rows, 20);
  // The table itself, themes included, is what the descriptions make.
  std::vector<std::string> sources;
  // Id 1 becomes "Level_01.level". The sources go in id order because the table numbers them by
  // position, so the stored rows must follow the same naming pattern.
  for (int id = 1; id <= rows; ++id) {
    char name[32];
    std::snprintf(name, sizeof name, "Level_%02d.level", id);
    sources.push_back((LevelSources / name).string());
  }
  EXPECT_EQ(LevelTool::Table(sources), table)
      << "Level.txt is not what the descriptions make; remake it with "
         "brindle-level table";
}

}  // namespace

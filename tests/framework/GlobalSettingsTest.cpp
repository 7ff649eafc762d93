#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/platform/Paths.h"
#include "framework/GlobalSettings.h"
#include "framework/SettingsFile.h"
#include "tests/framework/SettingsFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace TovikFrameWork {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr const char* DeletedText = "读取数据失败，删除旧配置";

Bytes ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every top-level field of a group as text (its name, then its whole content), independent of
// the settings file's own code, so that groups can be compared field by field.
class FieldDump final : public engine::FieldVisitor {
 public:
  std::vector<std::pair<std::string, std::string>> fields;

  void Visit(std::string_view name, bool& v) override { Put(name, v ? "true" : "false"); }
  void Visit(std::string_view name, std::int32_t& v) override { Put(name, std::to_string(v)); }
  void Visit(std::string_view name, std::int64_t& v) override { Put(name, std::to_string(v)); }
  void Visit(std::string_view name, float& v) override { Put(name, std::to_string(v)); }
  void Visit(std::string_view name, double& v) override { Put(name, std::to_string(v)); }
  void Visit(std::string_view name, std::string& v) override { Put(name, "'" + v + "'"); }
  void Visit(std::string_view name, engine::Vec2& v) override {
    Put(name, std::to_string(v.x) + "," + std::to_string(v.y));
  }
  void Visit(std::string_view name, engine::Vec3&) override { Put(name, "vec3"); }
  void Visit(std::string_view name, engine::Quat&) override { Put(name, "quat"); }
  void Visit(std::string_view name, engine::Color&) override { Put(name, "color"); }
  void Visit(std::string_view name, engine::Curve& v) override {
    Put(name, std::to_string(v.Keys().size()) + " keys");
  }
  void VisitRef(std::string_view name, engine::HandleBase&, const engine::RefKind&) override {
    Put(name, "ref");
  }
  bool BeginRecord(std::string_view name) override {
    Put(name, "{");
    ++m_depth;
    return true;
  }
  void EndRecord() override {
    --m_depth;
    fields.back().second += "}";
  }
  std::size_t BeginArray(std::string_view name, std::size_t count) override {
    Put(name, "[");
    ++m_depth;
    return count;
  }
  void EndArray() override {
    --m_depth;
    fields.back().second += "]";
  }

 private:
  void Put(std::string_view name, const std::string& text) {
    if (m_depth == 0) {
      fields.emplace_back(std::string(name), text);
    } else {
      fields.back().second += std::string(name) + "=" + text + ";";
    }
  }
  int m_depth = 0;
};

std::vector<std::pair<std::string, std::string>> Dump(GameSettings game) {
  FieldDump dump;
  game.Reflect(dump);
  return dump.fields;
}

// A group with every one of its fields away from the defaults.
GameSettings Changed() {
  GameSettings g;
  g.CurLeveId = 4;
  g.CurLevel = 12;
  g.MainSpeed = 12.5f;
  g.HorizontalSpeed = 8.0f;
  g.SausageHumanBackSpeed = 30.0f;
  g.SausageHumanRunSpeed = 7.0f;
  g.SausageHumanWarningSzie = 14.0f;
  g.InvincibleNum = 6;
  g.KillScore = {{1001, 20}, {1, -30}};
  g.DisplacementRatio = 0.6f;
  g.MaxUpSpeed = 9.0f;
  g.HumanHangInterval = 1.1f;
  g.PlaySpeedUpEffectNum = 4;
  g.AngleLevels = {52.0f, 54.0f, 56.0f, 58.0f};
  g.CameraLevels = {11.0f, 12.0f, 13.0f, 16.5f};
  g.BaseSpeedUp = 1.6f;
  g.PlayerBaseScore = 75.0f;
  g.SprintTotalTime = 2.5f;
  g.CameraXFollowSpeed = 8.0f;
  g.CameraShakeTime = 0.3f;
  g.KillHumanTips = {"Nice!", "ZZZZ", "第3关"};
  g.CameraAngleSpeed = 11.0f;
  g.AngleComebackSpeed = 12.0f;
  g.CameraZSpeed = 6.0f;
  g.RocketBuffTime = 4.0f;
  g.HumanRunDropInterval = 0.25f;
  g.HumanRunDropMaxNum = 3;
  g.SettleAngle = 25.0f;
  g.SettleWinShowTime = 1.5f;
  g.SettleFailShowTime = 2.0f;
  g.LocalBoolList = {{"FirstEnterMenu", true}, {"unable_vibrate", false}};
  g.LocalIntList = {{"GoldNum", 1550}};
  g.LocalStringList = {{"Name", "sausage"}, {"", ""}};
  return g;
}

class GlobalSettingsTest : public SettingsFixture {
 protected:
  static Bytes SavedBytes(const GameSettings& game) {
    Game() = game;
    GlobalSettings::Save();
    return ReadBytes(GlobalSettings::FilePath());
  }
};

TEST_F(GlobalSettingsTest, EveryFieldSurvivesSaveAndLoad) {
  const GameSettings saved = Changed();
  const auto defaults = Dump(GameSettings{});
  const auto changed = Dump(saved);
  ASSERT_EQ(changed.size(), 33u);
  for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_NE(changed[i], defaults[i]) << changed[i].first;

  Game() = saved;
  GlobalSettings::Save();
  // The asset now holds other tuning values: the file's replace them all.
  GameSettings asset;
  asset.MainSpeed = 99.0f;
  GlobalSettings::Instance()->SetGame(asset);
  engine::LogCapture log;
  GlobalSettings::Load();

  EXPECT_TRUE(log.Entries().empty());
  EXPECT_EQ(Dump(Game()), changed);
  EXPECT_EQ(Game().MainSpeed, 12.5f);
}

TEST_F(GlobalSettingsTest, MissingFileChangesNothingAndLogsNothing) {
  Game().MainSpeed = 42.0f;
  engine::LogCapture log;
  GlobalSettings::Load();
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_EQ(Game().MainSpeed, 42.0f);
}

TEST_F(GlobalSettingsTest, BytesAfterTheEndMarkerAndShorterRewritesStillLoad) {
  GameSettings longer = Changed();
  longer.KillHumanTips.assign(50, std::string(40, 'x'));
  SavedBytes(longer);
  const GameSettings shorter = Changed();
  Bytes bytes = SavedBytes(shorter);
  bytes.insert(bytes.end(), 64, 0xAB);
  WriteBytes(GlobalSettings::FilePath(), bytes);
  Game() = GameSettings{};

  engine::LogCapture log;
  GlobalSettings::Load();
  EXPECT_TRUE(log.Entries().empty());
  EXPECT_EQ(Dump(Game()), Dump(shorter));
}

// A group of another shape under the same name, as an older or newer build might have written.
class OtherShape : public SettingsGroup {
 public:
  std::int32_t CurLeveId = 3;
  void Reflect(engine::FieldVisitor& v) override { engine::Field(v, "CurLeveId", CurLeveId); }
};

struct DamagedCase {
  const char* name;
  std::function<void(Bytes&)> damage;
  const char* reason;  // part of the logged failure
};

std::size_t Find(const Bytes& bytes, std::string_view text) {
  const auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  return static_cast<std::size_t>(it - bytes.begin());
}

void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Loads over an asset whose MainSpeed marks it: the failure is logged with `reason` and the
// file's name, the file is cleared away, the asset's values stay and the next save writes a file.
void ExpectLoadReportsAndKeepsTheAsset(const char* reason) {
  GameSettings asset;
  asset.MainSpeed = 33.0f;
  GlobalSettings::Instance()->SetGame(asset);

  engine::LogCapture log;
  GlobalSettings::Load();

  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, reason));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GlobalSettings.asset"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, DeletedText));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(GlobalSettings::FilePath())));
  EXPECT_EQ(Dump(GlobalSettings::Instance()->Game()), Dump(asset));
  GlobalSettings::Save();  // the game goes on and can store again
  EXPECT_TRUE(std::filesystem::is_regular_file(GlobalSettings::FilePath()));
}

TEST_F(GlobalSettingsTest, UnusableFileIsReportedDeletedAndTheAssetValuesStay) {
  const std::vector<DamagedCase> cases = {
      {"bad header", [](Bytes& b) { b[0] = 'X'; }, "no settings header"},
      {"empty", [](Bytes& b) { b.clear(); }, "no settings header"},
      {"truncated", [](Bytes& b) { b.resize(b.size() / 2); }, "ends early"},
      {"end marker cut off", [](Bytes& b) { b.resize(b.size() - 2); }, "ends early"},
      {"end marker damaged", [](Bytes& b) { b.back() ^= 0xFF; }, "end marker"},
      {"absurd string length", [](Bytes& b) { PutU32(b, Find(b, "ZZZZ") - 4, 0x7FFFFFFF); }, "does not fit"},
      // KillHumanTips holds three strings: "Nice!" (4 + 5 bytes) comes first, then "ZZZZ".
      {"absurd element count", [](Bytes& b) { PutU32(b, Find(b, "ZZZZ") - 4 - 9 - 4, 0xFFFFFFF0); },
       "does not fit"},
      {"another shape",
       [](Bytes& b) {
         OtherShape other;
         b = SettingsFile::Encode(other, SettingsFile::ShapeOf<OtherShape>("GameSettings"), "GameSettings");
       },
       "another field layout"},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = SavedBytes(Changed());
    c.damage(bytes);
    WriteBytes(GlobalSettings::FilePath(), bytes);
    ExpectLoadReportsAndKeepsTheAsset(c.reason);
  }
}

TEST_F(GlobalSettingsTest, SomethingElseInTheFilesPlaceIsClearedLikeADamagedFile) {
  namespace fs = std::filesystem;
  const fs::path file = GlobalSettings::FilePath();
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* reason;
    bool setAside;  // what cannot be deleted is moved out of the way, keeping what it holds
  };
  const std::vector<Case> cases = {
      {"empty folder", [&] { fs::create_directory(file); }, "a folder", false},
      {"folder with something in it", [&] { fs::create_directories(file / "kept"); }, "a folder", true},
      // Opening a pipe to read would wait for a writer for ever.
      {"named pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }, "a named pipe", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    ExpectLoadReportsAndKeepsTheAsset(c.reason);
    EXPECT_EQ(fs::is_directory(file.string() + ".bad/kept"), c.setAside);
    fs::remove(file);
    fs::remove_all(file.string() + ".bad");
  }
}

// Everything in the data folder besides the settings file: what a failed save left behind.
std::vector<std::string> LeftBeside() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(GlobalSettings::FilePath().parent_path())) {
    if (entry.path() != GlobalSettings::FilePath()) names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST_F(GlobalSettingsTest, FailedSaveThrowsAndKeepsTheStoredFile) {
  // A write cut short part-way, and one that cannot write a single byte (a full disk).
  for (const rlim_t limit : {rlim_t{16}, rlim_t{0}}) {
    SCOPED_TRACE(limit);
    const Bytes stored = SavedBytes(Changed());
    Game().SetInt("GoldNum", 1);  // what is on disk now
    const Bytes before = ReadBytes(GlobalSettings::FilePath());
    ASSERT_NE(before, stored);

    bool threw = false;
    {
      const testsupport::FileSizeLimit full(limit);
      try {
        Game().SetInt("GoldNum", 2);
      } catch (const std::system_error& error) {
        threw = true;
        EXPECT_NE(std::string(error.what()).find("GlobalSettings.asset"), std::string::npos) << error.what();
      }
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(ReadBytes(GlobalSettings::FilePath()), before);
    EXPECT_EQ(LeftBeside(), std::vector<std::string>{}) << "the temporary file is removed";
    Game() = GameSettings{};
    GlobalSettings::Load();
    EXPECT_EQ(Game().GetInt("GoldNum"), 1);
  }
}

class GlobalSettingsAssetTest : public GlobalSettingsTest {
 protected:
  void SetUp() override {
    GlobalSettingsTest::SetUp();
    GlobalSettings::SetInstance(nullptr);
    engine::Paths::SetAssetsDir(std::filesystem::path(BRINDLE_FIXTURES_DIR) / "framework/settings");
  }
};

TEST_F(GlobalSettingsAssetTest, InstanceLoadsTheBuiltinAssetOnFirstUse) {
  ASSERT_TRUE(GlobalSettings::RequireLoaded());
  const auto& settings = GlobalSettings::Instance();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings.get(), GlobalSettings::Instance().get());

  const GameSettings& game = settings->Game();
  EXPECT_EQ(game.MainSpeed, 12.0f);
  EXPECT_EQ(game.HorizontalSpeed, 5.0f);  // not in the asset: the default
  EXPECT_EQ(game.AngleLevels, (std::vector<float>{52.0f, 54.0f}));
  EXPECT_EQ(game.GetSorce(1001), 20);
  EXPECT_EQ(game.GetInt("GoldNum"), 7);

  const UnSerializableSettings& fixed = settings->UnSerializable();
  EXPECT_EQ(fixed.HorizontalSize, (engine::Vec2{-4.5f, 4.5f}));
  EXPECT_FLOAT_EQ(fixed.SettleSprintAngleCurve.Evaluate(1.0f), 2.0f);
  EXPECT_FLOAT_EQ(fixed.SettleSprintUpPosCurve.Evaluate(0.5f), 0.5f);  // default straight line
}

TEST_F(GlobalSettingsAssetTest, StartUpTakesGameFromTheFileAndTheRestFromTheAsset) {
  GlobalSettings::Instance()->Game().CurLevel = 5;
  GlobalSettings::Instance()->UnSerializable().HorizontalSize = {-1.0f, 1.0f};
  GlobalSettings::Save();

  GlobalSettings::SetInstance(nullptr);  // as a new process starts
  GlobalSettings::Load();

  EXPECT_EQ(GlobalSettings::Instance()->Game().CurLevel, 5);
  EXPECT_EQ(GlobalSettings::Instance()->UnSerializable().HorizontalSize, (engine::Vec2{-4.5f, 4.5f}));
}

TEST_F(GlobalSettingsAssetTest, MissingAssetLeavesInstanceEmptyAndStopsTheStart) {
  testsupport::TempDir emptyAssets;
  engine::Paths::SetAssetsDir(emptyAssets.Path());
  engine::LogCapture log;

  EXPECT_EQ(GlobalSettings::Instance(), nullptr);
  EXPECT_FALSE(GlobalSettings::RequireLoaded());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"GlobalSettings\""));
  GlobalSettings::Save();
  GlobalSettings::Load();
  EXPECT_FALSE(std::filesystem::exists(GlobalSettings::FilePath()));
}

}  // namespace
}  // namespace TovikFrameWork

/*
 * Builds small packages in memory, spoils chosen bytes and checks where the result is refused: at
 * PackFile::Open for header and index faults, at Read for contents that fail their checksum. The
 * PackFileTest cases work on bytes from GoodPack written to a temporary folder, and one of them
 * puts a PackAssetSource over loose files. The PackageModeTest cases install a package in a
 * running ResourceComponent, where SetPackagePath comes before InitResources and results arrive
 * while frames are pumped.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "appfw/resource/PackFile.h"
#include "appfw/resource/ResourceComponent.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/FileReplace.h"
#include "engine/scene/TemplateLibrary.h"
#include "tests/appfw/resource/ResourceFixture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using appfw::PackFile;

// Packs A.txt (5 bytes) and B.txt (6 bytes), the entries that the offsets in these tests count on.
// A gtest ASSERT needs a void function, so a failed build is recorded with EXPECT and gives an
// empty string.
std::string GoodPack() {
  std::string error;
  auto bytes = PackFile::Build({{"Project/Texts/A.txt", "alpha"}, {"Project/Texts/B.txt", "bravo!"}}, error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or(std::string());
}

// Overwrites four bytes in place, low byte first: 1000 is 0x3E8 and becomes E8 03 00 00. The range
// is not checked, so at + 4 must not exceed the size of bytes.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xffu);
}

// One way to spoil a good package: apply edits the bytes in place, and fragment is text that the
// error must contain, so a case refused for a different reason still fails.
struct Damage {
  const char* name;
  std::function<void(std::string&)> apply;
  const char* fragment;
};

class PackFileTest : public ::testing::Test {
 protected:
  fs::path Write(const std::string& bytes) {
    fs::path file = m_dir.Path() / "Resources.pack";
    EXPECT_TRUE(engine::ReplaceFile(file, bytes));
    return file;
  }
  testsupport::TempDir m_dir;
};

TEST_F(PackFileTest, DamagedHeaderOrIndexIsRefusedBeforeUse) {
  const std::string good = GoodPack();
  // The first entry's index record starts at 16: path length (2), path (19), offset (8), size (8).
  const std::size_t firstOffset = PackFile::HeaderSize + 2 + 19;
  // The header edits aim at byte 4 for the format version, 8 for the entry count and 12 for the
  // index size. The offset field is little-endian, so 0x10 in its byte 6 adds 2^52, far beyond the
  // file, while zeroing its low four bytes points the entry at the header. A count of 3 runs out
  // of index on the third record. The climbing path swaps eight characters for eight others, so
  // the fields after it stay where they were.
  const std::vector<Damage> cases = {
      {"bad magic", [](std::string& b) { b[0] = 'X'; }, "bad magic"},
      {"short header", [](std::string& b) { b.resize(10); }, "too short"},
      {"other version", [](std::string& b) { PutU32(b, 4, 7); }, "format version 7"},
      {"index past the end", [](std::string& b) { PutU32(b, 12, 1u << 30); }, "past the end"},
      {"truncated index", [](std::string& b) { b.resize(PackFile::HeaderSize + 30); }, "past the end"},
      {"entry cut short inside the index", [](std::string& b) { PutU32(b, 8, 3); }, "truncated"},
      {"more entries than the index holds", [](std::string& b) { PutU32(b, 8, 1000); }, "cannot fit"},
      {"entry outside the data", [&](std::string& b) { b[firstOffset + 6] = 0x10; },
       "outside the file's data"},
      {"entry before the data", [&](std::string& b) { PutU32(b, firstOffset, 0); },
       "outside the file's data"},
      {"entry path climbing out", [](std::string& b) { b.replace(PackFile::HeaderSize + 2, 8, "../xxxx/"); },
       "'..'"},
  };
  for (const Damage& d : cases) {
    std::string bytes = good;
    d.apply(bytes);
    const fs::path file = Write(bytes);
    std::string error;
    EXPECT_EQ(PackFile::Open(file, error), nullptr) << d.name;
    EXPECT_NE(error.find(d.fragment), std::string::npos) << d.name << ": " << error;
    EXPECT_NE(error.find("Resources.pack"), std::string::npos) << d.name << ": " << error;
  }
  std::string error;
  // A missing file ends like a damaged one: a null package and an error naming the file.
  EXPECT_EQ(PackFile::Open(m_dir.Path() / "none.pack", error), nullptr);
  EXPECT_NE(error.find("none.pack"), std::string::npos);
}

TEST_F(PackFileTest, CrcMismatchFailsThatEntryOnly) {
  std::string bytes = GoodPack();
  bytes[bytes.size() - 1] ^= 0x01;  // the last byte of B.txt
  const fs::path file = Write(bytes);
  std::string error;
  // Opening succeeds because the damaged byte lies in an entry's contents, which are checked when
  // that entry is read.
  const auto pack = PackFile::Open(file, error);
  ASSERT_NE(pack, nullptr) << error;
  EXPECT_FALSE(pack->Read("Project/Texts/B.txt", error));
  EXPECT_NE(error.find("'Project/Texts/B.txt'"), std::string::npos) << error;
  EXPECT_NE(error.find("CRC"), std::string::npos) << error;
  // The neighbouring entry still reads, and a path that was never packed gives no value instead of
  // empty text.
  EXPECT_EQ(pack->Read("Project/Texts/A.txt", error).value_or(""), "alpha");
  EXPECT_FALSE(pack->Read("Project/Texts/C.txt", error));
}

TEST_F(PackFileTest, BuildRefusesPathsThatCannotNameAnEntry) {
  for (const char* bad : {"", "/abs/x", "a//b", "a/../b", "a\\b", "./a"}) {
    std::string error;
    EXPECT_FALSE(PackFile::Build({{bad, "x"}}, error)) << bad;
  }
  std::string error;
  EXPECT_FALSE(PackFile::Build({{"Project/a", "x"}, {"Project/a", "y"}}, error));
  auto empty = PackFile::Build({}, error);
  ASSERT_TRUE(empty);
  EXPECT_NE(PackFile::Open(Write(*empty), error), nullptr) << error;
}

TEST_F(PackFileTest, SourceServesProjectFromThePackageAndTheRestLoose) {
  const fs::path assets = m_dir.Path() / "assets";
  fs::create_directories(assets / "Project" / "Texts");
  fs::create_directories(assets / "Resources");
  ASSERT_TRUE(engine::ReplaceFile(assets / "Project" / "Texts" / "A.txt", "loose alpha"));
  ASSERT_TRUE(engine::ReplaceFile(assets / "Project" / "Texts" / "Loose.txt", "only loose"));
  ASSERT_TRUE(engine::ReplaceFile(assets / "Resources" / "Build.json", "{}"));
  std::string error;
  auto pack = PackFile::Open(Write(GoodPack()), error);
  ASSERT_NE(pack, nullptr) << error;
  appfw::PackAssetSource source(assets, pack);

  EXPECT_EQ(source.Read(assets / "Project/Texts/A.txt", error).value_or(""), "alpha");
  // The path is normalised before the lookup, so this finds the entry Project/Texts/B.txt although
  // no folder Sub exists.
  EXPECT_EQ(source.Read(assets / "Project/Sub/../Texts/B.txt", error).value_or(""), "bravo!");
  // Under Project the package alone answers. Loose.txt is on disk but not packed, so it counts as
  // missing and there is no fallback to the folder.
  EXPECT_FALSE(source.Exists(assets / "Project/Texts/Loose.txt"));
  EXPECT_FALSE(source.Read(assets / "Project/Texts/Loose.txt", error));
  EXPECT_NE(error.find("Loose.txt"), std::string::npos);
  EXPECT_TRUE(source.Exists(assets / "Resources/Build.json"));
  EXPECT_EQ(source.Read(assets / "Resources/Build.json", error).value_or(""), "{}");
}

class PackageModeTest : public restest::ResourceWorld {};

TEST_F(PackageModeTest, MissingOrDamagedPackageIsLoggedAndNeverCompletes) {
  testsupport::TempDir dir;
  const fs::path bad = dir.Path() / "Bad.pack";
  ASSERT_TRUE(engine::ReplaceFile(bad, "not a package at all"));
  for (const fs::path& file : {dir.Path() / "Missing.pack", bad}) {
    engine::LogCapture log;
    m_resource->SetPackagePath(file.string());
    bool ready = false;
    m_resource->InitResources([&ready] { ready = true; });
    // A flag that must stay false cannot be waited for, so a fixed number of frames gives a wrong
    // completion its chance to show.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(ready);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, file.filename().string())) << file;
    EXPECT_EQ(engine::GetAssetSource(), nullptr);
  }
}

// The reader may be in the middle of a loose read when the package is installed: every load
// still completes exactly once, and those asked for afterwards come from the package.
TEST_F(PackageModeTest, LoadsInFlightWhenThePackageArrivesEachCompleteOnce) {
  testsupport::TempDir dir;
  std::string error;
  const auto bytes = PackFile::Build({{"Project/Texts/Hello.txt", "from the package"}}, error);
  ASSERT_TRUE(bytes) << error;
  const fs::path file = dir.Path() / "Resources.pack";
  ASSERT_TRUE(engine::ReplaceFile(file, *bytes));
  m_resource->SetPackagePath(file.string());

  constexpr int PerSide = 30;
  // One slot per load: indices 0 to 29 are asked for before InitResources and 30 to 59 after it.
  std::vector<int> calls(std::size_t{2} * PerSide, 0);
  std::vector<std::string> texts(std::size_t{2} * PerSide);
  const auto load = [&](int index) {
    appfw::LoadAssetCallbacks callbacks;
    // index is captured by value because it is a parameter of load, gone by the time the callback
    // runs; calls and texts outlive the pumping.
    callbacks.success = [&, index](const std::string&, const appfw::Asset& asset, float,
                                   const appfw::UserData&) {
      ++calls[static_cast<std::size_t>(index)];
      texts[static_cast<std::size_t>(index)] = *asset.bytes;
    };
    callbacks.failure = [&, index](const std::string&, appfw::LoadResourceStatus, const std::string& m,
                                   const appfw::UserData&) {
      ++calls[static_cast<std::size_t>(index)];
      texts[static_cast<std::size_t>(index)] = "failed: " + m;
    };
    m_resource->LoadAsset("Assets/Project/Texts/Hello.txt", 0, callbacks);
  };
  for (int i = 0; i < PerSide; ++i) load(i);
  bool ready = false;
  m_resource->InitResources([&ready] { ready = true; });
  for (int i = PerSide; i < 2 * PerSide; ++i) load(i);
  ASSERT_TRUE(PumpUntil([&] { return ready && m_resource->LoadingCount() == 0; }));

  for (int i = 0; i < 2 * PerSide; ++i) {
    const auto at = static_cast<std::size_t>(i);
    EXPECT_EQ(calls[at], 1) << "load " << i;
    if (i < PerSide) {
      // An early load may be read before or after the package is installed, so either text is
      // right.
      EXPECT_TRUE(texts[at] == "from the package" || texts[at] == "hello from the assets folder\n")
          << "load " << i << ": " << texts[at];
    } else {
      EXPECT_EQ(texts[at], "from the package") << "load " << i;
    }
  }
}

TEST_F(PackageModeTest, DamagedEntryFailsTheLoadWithTheEntryNamed) {
  testsupport::TempDir dir;
  std::string error;
  auto bytes = PackFile::Build({{"Project/Prefabs/Coin.prefab", R"({"name": "Coin"})"}}, error);
  ASSERT_TRUE(bytes);
  (*bytes)[bytes->size() - 3] ^= 0x20;
  // The byte just changed was the n of Coin, now N (0x6E ^ 0x20 = 0x4E). The JSON is still well
  // formed, so only the checksum can tell that the entry changed.
  const fs::path file = dir.Path() / "Resources.pack";
  ASSERT_TRUE(engine::ReplaceFile(file, *bytes));
  m_resource->SetPackagePath(file.string());
  bool ready = false;
  m_resource->InitResources([&ready] { ready = true; });
  ASSERT_TRUE(PumpUntil([&] { return ready; }));

  std::string message;
  appfw::LoadAssetCallbacks callbacks;
  callbacks.success = [&](const std::string&, const appfw::Asset&, float, const appfw::UserData&) {
    message = "loaded";
  };
  callbacks.failure = [&](const std::string&, appfw::LoadResourceStatus, const std::string& m,
                          const appfw::UserData&) { message = m; };
  m_resource->LoadAsset("Assets/Project/Prefabs/Coin.prefab", 0, callbacks);
  // Both callbacks leave a non-empty message, so the wait ends on either outcome and a wrong
  // success shows up as "loaded" in the checks below.
  ASSERT_TRUE(PumpUntil([&] { return !message.empty(); }));
  EXPECT_NE(message.find("'Project/Prefabs/Coin.prefab'"), std::string::npos) << message;
  EXPECT_NE(message.find("CRC"), std::string::npos) << message;
  EXPECT_FALSE(m_resource->Templates().IsLoaded("Assets/Project/Prefabs/Coin.prefab"));
}

}  // namespace

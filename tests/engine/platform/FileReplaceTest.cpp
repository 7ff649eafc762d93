#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/platform/FileReplace.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

TEST(FileReplace, ASaveIsNotBlockedByWhatAnotherSaveLeftAtTheOldTemporaryName) {
  testsupport::TempDir dir;
  const fs::path file = dir.Path() / "GlobalSettings.asset";
  // Another game on the same folder is in the middle of its save, or was killed in it.
  fs::create_directories(dir.Path() / "GlobalSettings.asset.tmp" / "busy");
  ASSERT_TRUE(ReplaceFile(file, "first"));
  ASSERT_TRUE(ReplaceFile(file, "second"));
  EXPECT_EQ(ReadText(file), "second");
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"GlobalSettings.asset", "GlobalSettings.asset.tmp"}))
      << "no temporary of its own is left behind";
}

TEST(FileReplace, StaleTemporariesGoAtStartAndThoseOfRunningSavesStay) {
  testsupport::TempDir dir;
  const auto make = [&](const std::string& name) { std::ofstream(dir.Path() / name) << "partial"; };
  // Process 1 always runs; a pid above the kernel's limit never does.
  make("GlobalSettings.asset.tmp-1-3");         // a save of a running process
  make("GlobalSettings.asset.tmp-99999999-1");  // its process is gone
  make("preferences.json.tmp");                 // left by an older build
  make("notes.tmp-x-1");                        // not one of ours
  make("GlobalSettings.asset");
  fs::create_directory(dir.Path() / "Settings.json.tmp");  // not a file: not ours to delete

  EXPECT_EQ(RemoveStaleTemporaries(dir.Path()), 2u);
  EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"GlobalSettings.asset", "GlobalSettings.asset.tmp-1-3",
                                                      "notes.tmp-x-1", "Settings.json.tmp"}));
  EXPECT_EQ(RemoveStaleTemporaries(dir.Path() / "missing"), 0u) << "a folder that is not there holds none";
}

}  // namespace
}  // namespace engine

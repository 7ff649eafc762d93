/*
 * Checks the key-value store that Preferences keeps in memory and writes to preferences.json in
 * the data folder. The store is shared by the whole process and reads its file at the first
 * access, not when it is discarded. Tests therefore write or save a file, call Reload to drop what
 * is in memory, and let the next getter load from disk. A LogCapture has to be in place before
 * that getter, or the messages of the load are missed. The fixture gives each test an empty folder
 * of its own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Preferences.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, so the file is flushed and closed before the function returns and the
// store can read it.
void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

class PreferencesTest : public testing::Test {
 protected:
  void SetUp() override { Paths::SetPersistentDataDir(m_dir.Path()); }
  void TearDown() override {
    // Drops values a test set but did not save, so they cannot reach the next test.
    Preferences::Discard();
    Paths::SetPersistentDataDir(std::nullopt);
  }
  fs::path File() const { return m_dir.Path() / "preferences.json"; }
  // Reads the store back from disk, as the next run would.
  void Reload() { Preferences::Discard(); }

  testsupport::TempDir m_dir;
};

// The values are picked to strain the format: a negative number, a float that has no exact binary
// form, and text with quotes and characters beyond ASCII.
TEST_F(PreferencesTest, ValuesSurviveSaveAndReload) {
  Preferences::SetInt("first_start", 1);
  Preferences::SetInt("negative", -7);
  Preferences::SetFloat("volume", 0.1f);
  Preferences::SetString("name", "第1关 \"quoted\"");
  ASSERT_TRUE(Preferences::Save());
  Reload();
  EXPECT_TRUE(Preferences::HasKey("first_start"));
  EXPECT_EQ(Preferences::GetInt("first_start"), 1);
  EXPECT_EQ(Preferences::GetInt("negative"), -7);
  EXPECT_EQ(Preferences::GetFloat("volume"), 0.1f);  // exactly the float that was stored
  EXPECT_EQ(Preferences::GetString("name"), "第1关 \"quoted\"");
}

// Kinds are not converted: the text "5" does not read as an integer, nor the integer 3 as a float
// or as text. Without a fallback argument a missing key gives 0 or an empty string.
TEST_F(PreferencesTest, MissingKeysAndOtherKindsGiveTheFallback) {
  Preferences::SetString("text", "5");
  Preferences::SetInt("count", 3);
  EXPECT_FALSE(Preferences::HasKey("PassTest"));
  EXPECT_EQ(Preferences::GetInt("PassTest", -1), -1);
  EXPECT_EQ(Preferences::GetInt("PassTest"), 0);
  EXPECT_EQ(Preferences::GetString("PassTest"), "");
  EXPECT_EQ(Preferences::GetInt("text", -1), -1);
  EXPECT_EQ(Preferences::GetFloat("count", 2.5f), 2.5f);
  EXPECT_EQ(Preferences::GetString("count", "none"), "none");
  Preferences::SetFloat("count", 1.5f);  // a setter replaces a value of another kind
  EXPECT_EQ(Preferences::GetFloat("count"), 1.5f);
  EXPECT_EQ(Preferences::GetInt("count", -1), -1);
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAllAreSaved) {
  Preferences::SetInt("a", 1);
  Preferences::SetInt("b", 2);
  // Both keys are on disk from here on, so the deletions below only count if they reach the file
  // as well.
  Preferences::Save();
  Preferences::DeleteKey("a");
  // Deleting a key that does not exist does no harm.
  Preferences::DeleteKey("never-there");
  EXPECT_FALSE(Preferences::HasKey("a"));
  Preferences::Save();
  Reload();
  EXPECT_FALSE(Preferences::HasKey("a"));
  EXPECT_EQ(Preferences::GetInt("b"), 2);
  Preferences::DeleteAll();
  Preferences::Save();
  Reload();
  EXPECT_FALSE(Preferences::HasKey("b"));
}

TEST_F(PreferencesTest, ChangingTheDataDirReadsTheNewFolder) {
  Preferences::SetInt("level", 4);
  Preferences::Save();

  testsupport::TempDir other;
  WriteText(other.Path() / "preferences.json", R"({"level": 9})");
  // No Reload is needed: the store notices the new folder at the next access.
  Paths::SetPersistentDataDir(other.Path());
  EXPECT_EQ(Preferences::GetInt("level"), 9);

  Preferences::SetInt("level", 10);  // never saved: dropped with the other folder
  Paths::SetPersistentDataDir(m_dir.Path());
  EXPECT_EQ(Preferences::GetInt("level"), 4);
  EXPECT_EQ(ReadText(other.Path() / "preferences.json"), R"({"level": 9})");
}

// Reading, deleting and saving with nothing stored create no file, and such a save still reports
// success.
TEST_F(PreferencesTest, NothingIsWrittenWithoutAStore) {
  EXPECT_FALSE(Preferences::HasKey("first_start"));
  EXPECT_EQ(Preferences::GetString("x"), "");
  Preferences::DeleteKey("x");
  Preferences::DeleteAll();
  EXPECT_TRUE(Preferences::Save());
  EXPECT_TRUE(fs::is_empty(m_dir.Path()));

  Preferences::SetInt("x", 1);  // set but not saved: still nothing on disk
  EXPECT_TRUE(fs::is_empty(m_dir.Path()));
  Preferences::Save();
  EXPECT_TRUE(fs::exists(File()));
}

TEST_F(PreferencesTest, DamagedFileIsReportedAndSetAside) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Nested this deep, the file would load, and its next indented save would write 200 MB.
  const std::string deep = R"({"a": )" + std::string(10000, '[') + std::string(10000, ']') + "}";
  // Each round starts by overwriting the sound file that the round before it saved. The number
  // 1e400 is valid JSON but lies beyond the largest double, about 1.8e308.
  for (const Case& c :
       {Case{"truncated", R"({"first_start": 1)"}, Case{"not an object", "[1, 2]"}, Case{"empty", ""},
        Case{"number beyond a double", R"({"gold": 1e400})"}, Case{"nested ten thousand deep", deep}}) {
    SCOPED_TRACE(c.name);
    WriteText(File(), c.text);
    Reload();
    LogCapture log;
    EXPECT_FALSE(Preferences::HasKey("first_start"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, File().string()));
    EXPECT_FALSE(fs::exists(File()));
    // The damaged text is kept byte for byte, and it replaces the file set aside in the round
    // before.
    EXPECT_EQ(ReadText(m_dir.Path() / "preferences.json.bad"), c.text);

    // The store works on from empty and saves a sound file.
    Preferences::SetInt("first_start", 1);
    ASSERT_TRUE(Preferences::Save());
    Reload();
    EXPECT_EQ(Preferences::GetInt("first_start"), 1);
    // The one error comes from loading the damaged file; the save and the second load add none.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  }
}

TEST_F(PreferencesTest, APipeOrAFolderInTheFilesPlaceIsSetAsideWithoutWaiting) {
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "named pipe" : "folder");
    // The first round leaves a pipe under this name, and a folder cannot be renamed over it.
    fs::remove_all(m_dir.Path() / "preferences.json.bad");
    if (pipe) {
      ASSERT_EQ(mkfifo(File().c_str(), 0644), 0);  // opening it to read would wait for a writer
    } else {
      // The entry inside means the folder is not empty, so it has to be moved aside with its
      // content.
      fs::create_directories(File() / "kept");
    }
    Reload();
    LogCapture log;
    EXPECT_FALSE(Preferences::HasKey("gold"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, pipe ? "a named pipe" : "a folder"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "it is set aside as preferences.json.bad"));
    Preferences::SetInt("gold", 1);
    EXPECT_TRUE(Preferences::Save());
    // By now this is the ordinary file just saved; the next round needs the name free for its
    // folder.
    fs::remove(File());
  }
}

TEST_F(PreferencesTest, ADamagedFileThatCannotBeSetAsideIsReportedAsSuch) {
  WriteText(File(), "{");
  // A folder with something in it holds the name, so the damaged file cannot be renamed to it.
  fs::create_directories(m_dir.Path() / "preferences.json.bad" / "occupied");
  Reload();
  LogCapture log;
  EXPECT_FALSE(Preferences::HasKey("gold"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "it cannot be set aside"));
  EXPECT_FALSE(log.Contains(LogLevel::Error, "it is set aside")) << "only what happened is logged";
}

TEST_F(PreferencesTest, FailedSaveKeepsTheOldFileAndTheChanges) {
  Preferences::SetInt("gold", 100);
  ASSERT_TRUE(Preferences::Save());
  const std::string saved = ReadText(File());

  Preferences::SetInt("gold", 200);
  {
    // The limit ends with this block, which is what lets the later save succeed.
    const testsupport::FileSizeLimit full(0);  // the disk is full
    LogCapture log;
    EXPECT_FALSE(Preferences::Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, File().string()));
  }
  EXPECT_EQ(ReadText(File()), saved);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator()), 1)
      << "the temporary file is removed";

  // The change is still pending and goes out with the next save that can write.
  ASSERT_TRUE(Preferences::Save());
  Reload();
  EXPECT_EQ(Preferences::GetInt("gold"), 200);
}

// 4294967296 is 2 to the power 32: cut down to 32 bits, it and its negative would both read as 0,
// which the fallback of -1 tells apart from a refusal.
TEST_F(PreferencesTest, OutOfRangeIntegersFromTheFileGiveTheFallback) {
  WriteText(File(), R"({"big": 4294967296, "huge": 18446744073709551615, "small": -4294967296, "ok": 7})");
  Reload();
  EXPECT_EQ(Preferences::GetInt("big", -1), -1);
  EXPECT_EQ(Preferences::GetInt("huge", -1), -1);
  EXPECT_EQ(Preferences::GetInt("small", -1), -1);
  EXPECT_EQ(Preferences::GetInt("ok", -1), 7);
}

// 1e300 fits a double but not a float, whose largest value is about 3.4e38. The key called tiny is
// a large negative number, not one near zero.
TEST_F(PreferencesTest, FloatsBeyondTheFloatRangeFromTheFileGiveTheFallback) {
  WriteText(File(), R"({"huge": 1e300, "tiny": -1e300, "ok": 0.5})");
  Reload();
  LogCapture log;
  EXPECT_EQ(Preferences::GetFloat("huge", -1.0f), -1.0f);
  EXPECT_EQ(Preferences::GetFloat("tiny", -1.0f), -1.0f);
  EXPECT_EQ(Preferences::GetFloat("ok", -1.0f), 0.5f);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "huge"));
}

}  // namespace
}  // namespace engine

/*
 * Checks which folder Paths chooses for saved data and for assets, by taking away the
 * highest-ranking source and asking again. Explicit folders and environment variables both belong
 * to the whole process, so each test has to leave them as it found them: ScopedEnv restores the
 * variables and TearDown clears the explicit folders. Folders that the tests name lie under a
 * temporary directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/platform/Paths.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
 public:
  // The old value is copied before the variable changes, because the pointer from getenv may not
  // survive setenv. A variable that was not set leaves m_old empty, so the destructor unsets it
  // again.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    Apply(value);
  }
  ~ScopedEnv() { Apply(m_old); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // No value and an empty string differ here: the first removes the variable, the second leaves it
  // set to nothing.
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      setenv(m_name, value->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }
  // Borrowed, not copied: the name must outlive this object, as a string literal does.
  const char* m_name;
  std::optional<std::string> m_old;
};

class PathsTest : public testing::Test {
 protected:
  void TearDown() override {
    Paths::SetPersistentDataDir(std::nullopt);
    Paths::SetAssetsDir(std::nullopt);
  }
  testsupport::TempDir m_temp;
};

TEST_F(PathsTest, DataDirPrecedenceExplicitThenEnvThenXdgThenHome) {
  const fs::path root = m_temp.Path();
  // HOME is redirected too, so the last fallback never reaches the real user's folder.
  ScopedEnv home("HOME", (root / "home").string());
  ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").string());
  ScopedEnv env("BRINDLE_DATA_DIR", (root / "env").string());

  Paths::SetPersistentDataDir(root / "explicit");
  EXPECT_EQ(Paths::PersistentDataDir(), root / "explicit");
  Paths::SetPersistentDataDir(std::nullopt);
  EXPECT_EQ(Paths::PersistentDataDir(), root / "env");
  // Unsetting by hand is fine while the guard lives, since it still restores the value it saved at
  // the start. The two fallbacks that follow append a folder of the game's own; BRINDLE_DATA_DIR
  // is taken as it stands.
  unsetenv("BRINDLE_DATA_DIR");
  EXPECT_EQ(Paths::PersistentDataDir(), root / "xdg" / "brindle");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(Paths::PersistentDataDir(), root / "home" / ".local" / "share" / "brindle");
}

// The empty BRINDLE_DATA_DIR and the relative XDG_DATA_HOME are both passed over, which leaves
// HOME.
TEST_F(PathsTest, EmptyOrRelativeVariablesAreSkipped) {
  const fs::path root = m_temp.Path();
  ScopedEnv home("HOME", (root / "home").string());
  ScopedEnv env("BRINDLE_DATA_DIR", std::string());
  ScopedEnv xdg("XDG_DATA_HOME", std::string("relative/xdg"));
  EXPECT_EQ(Paths::PersistentDataDir(), root / "home" / ".local" / "share" / "brindle");
}

TEST_F(PathsTest, DataDirIsCreatedOnUse) {
  const fs::path dir = m_temp.Path() / "a" / "b";
  Paths::SetPersistentDataDir(dir);
  EXPECT_EQ(Paths::PersistentDataDir(), dir);
  EXPECT_TRUE(fs::is_directory(dir));
  // Removed behind our back and set again: made again.
  fs::remove_all(dir);
  // Setting the same path again is enough to have the next call create the folder once more.
  Paths::SetPersistentDataDir(dir);
  Paths::PersistentDataDir();
  EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(PathsTest, AssetsDirPrecedenceExplicitThenEnvThenInstalledOrSource) {
  const fs::path root = m_temp.Path();
  ScopedEnv env("BRINDLE_ASSETS_DIR", (root / "env").string());
  Paths::SetAssetsDir(root / "explicit");
  EXPECT_EQ(Paths::AssetsDir(), root / "explicit");
  EXPECT_EQ(Paths::BuiltinResourcesDir(), root / "explicit" / "Resources");
  Paths::SetAssetsDir(std::nullopt);
  EXPECT_EQ(Paths::AssetsDir(), root / "env");
  unsetenv("BRINDLE_ASSETS_DIR");
  // Without either, the shipped content is found: the test program has no assets beside it, so
  // this is the source tree's folder.
  EXPECT_TRUE(fs::is_directory(Paths::AssetsDir())) << Paths::AssetsDir();
  EXPECT_EQ(Paths::AssetsDir().filename(), "assets");
}

}  // namespace
}  // namespace engine

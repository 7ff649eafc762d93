/*
 * Checks which values of the three display variables make Brindle::DisplayAvailable answer yes. A
 * table gives each case its values and the expected answer; the loop writes the variables into the
 * process environment, asks, and names a failing case by its index. DisplayEnvironment holds the
 * earlier values for the length of the test, since the environment is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/GameRunner.h"

namespace {

// Sets the three variables for the test and puts the process's own back afterwards.
class DisplayEnvironment {
 public:
  DisplayEnvironment() {
    for (int i = 0; i < 3; ++i) {
      const char* value = std::getenv(Names[i]);
      // An unset variable stays an empty optional, not an empty string, so the destructor unsets
      // it again instead of leaving it set to nothing.
      if (value != nullptr) m_saved[i] = value;
    }
  }
  ~DisplayEnvironment() {
    for (int i = 0; i < 3; ++i) Set(Names[i], m_saved[i]);
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  static constexpr const char* Names[3] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

 private:
  std::optional<std::string> m_saved[3];
};

TEST(GameRunner, ADisplayIsThereOnlyWhereAPlayerCouldSeeTheWindow) {
  DisplayEnvironment restore;
  struct Case {
    std::optional<std::string> display, wayland, driver;
    bool available{};
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, false},
      {"", "", std::nullopt, false},
      {":0", std::nullopt, std::nullopt, true},
      {std::nullopt, "wayland-0", std::nullopt, true},
      // The test and CI drivers draw nowhere, whatever display the machine has.
      {":0", std::nullopt, "offscreen", false},
      {":0", std::nullopt, "dummy", false},
      {":0", std::nullopt, "x11", true},
      {std::nullopt, std::nullopt, "x11", false},
      {std::nullopt, std::nullopt, "kmsdrm", true},  // a console display needs no variable
  };
  int index = 0;
  for (const Case& c : cases) {
    // All three are written in each case, so a value from the case before cannot leak in.
    DisplayEnvironment::Set("DISPLAY", c.display);
    DisplayEnvironment::Set("WAYLAND_DISPLAY", c.wayland);
    DisplayEnvironment::Set("SDL_VIDEODRIVER", c.driver);
    EXPECT_EQ(Brindle::DisplayAvailable(), c.available) << "case " << index;
    ++index;
  }
}

}  // namespace

/*
 * Parses input scripts from JSON and replays them through an input system, either directly from
 * text or from a file. An event is due at a frame number or at a time in seconds, and the replay
 * test mixes both in one script run by a world. Malformed scripts must throw an error that names
 * the file and, where one entry is to blame, its index. The replay works on static input state, so
 * the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/World.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Input;
using engine::InputScript;
using engine::InputScriptError;

// Input is static and shared by the tests of this process. Resetting it on both sides keeps a
// pointer left down by one test from showing up in another.
class InputScriptTest : public ::testing::Test {
 protected:
  InputScriptTest() { Input::Reset(); }
  ~InputScriptTest() override { Input::Reset(); }
};

TEST_F(InputScriptTest, ReplaysEventsByFrameAndByTime) {
  const char* json = R"({
    "_": "a drag to the right",
    "events": [
      { "frame": 2, "event": "down", "x": 100, "y": 400 },
      { "time": 0.5, "event": "move", "x": 300, "y": 400 },
      { "frame": 40, "event": "up", "x": 300, "y": 400 },
      { "frame": 2, "event": "move", "x": 120, "y": 400 }
    ]})";
  engine::World world;
  engine::InputSystem system;
  // The system takes ownership of the script, which is why it is read back through the system
  // further down.
  system.SetScript(std::make_unique<InputScript>(InputScript::Parse(json, "drag.json")));
  world.AddSystem(system);

  std::vector<int> pressedFrames;
  std::vector<int> releasedFrames;
  float xAtFrame29 = 0;
  float xAtFrame30 = 0;
  // Runs past frame 40, the last event's frame, so that the script can report itself finished.
  for (int frame = 0; frame < 45; ++frame) {
    world.RunFrame(1.0f / 60.0f);
    if (Input::PressedThisFrame()) pressedFrames.push_back(frame);
    if (Input::ReleasedThisFrame()) releasedFrames.push_back(frame);
    if (frame == 29) xAtFrame29 = Input::Position().x;
    // At 60 frames a second, 0.5 s is 30 frames. Frame 0 stands at time 0, so the move must show
    // at frame 30 and not yet at frame 29.
    if (frame == 30) xAtFrame30 = Input::Position().x;
  }
  EXPECT_EQ(pressedFrames, std::vector<int>{2});
  EXPECT_EQ(releasedFrames, std::vector<int>{40});
  EXPECT_EQ(xAtFrame29, 120.0f);  // the two events of frame 2 in file order
  EXPECT_EQ(xAtFrame30, 300.0f);  // 0.5 s after the first replayed frame
  EXPECT_TRUE(system.Script()->Finished());
  // The system was declared after the world and is destroyed first, so it is taken out while both
  // still exist.
  world.RemoveSystem(system);
}

TEST_F(InputScriptTest, BadEntriesAreErrorsNamingTheFileAndTheEntry) {
  struct Case {
    const char* json;
    // Matched as a substring of the message, so a case may leave out the file name or the end of
    // the sentence.
    const char* fragment;
  };
  // The root may be a bare list or an object with "events", and both forms appear here. Indexes
  // count from 0, so the second entry is events[1]. The number 1e400 is too large for a double and
  // is turned down as invalid JSON, before any check of the field itself.
  const Case cases[] = {
      {R"({"events": [{"frame": 1, "event": "down", "x": 1, "y": 1}, {"event": "up", "x": 1, "y": 1}]})",
       "bad.json: events[1]: an event needs exactly one of \"frame\" and \"time\""},
      {R"([{"frame": 1, "time": 2, "event": "up", "x": 1, "y": 1}])",
       "events[0]: an event needs exactly one"},
      {R"([{"frame": -1, "event": "up", "x": 1, "y": 1}])", "events[0]: \"frame\" must not be negative"},
      {R"([{"frame": 1.5, "event": "up", "x": 1, "y": 1}])", "events[0]: \"frame\" must be a whole number"},
      {R"([{"time": -0.5, "event": "up", "x": 1, "y": 1}])", "events[0]: \"time\" must be a finite number"},
      {R"([{"frame": 1, "event": "tap", "x": 1, "y": 1}])", "events[0]: unknown event \"tap\""},
      {R"([{"frame": 1, "x": 1, "y": 1}])", "events[0]: \"event\" is missing"},
      {R"([{"frame": 1, "event": "down", "y": 1}])", "events[0]: \"x\" is missing"},
      {R"([{"frame": 1, "event": "down", "x": "left", "y": 1}])", "events[0]: \"x\" must be a number"},
      {R"([{"frame": 1, "event": "down", "x": 1, "y": 1, "z": 0}])", "events[0]: unknown key \"z\""},
      {R"([3])", "events[0]: an event must be an object"},
      {R"({"events": {}})", "bad.json: \"events\" must be a list"},
      {R"({"steps": []})", "bad.json: unknown key \"steps\""},
      {R"({})", "bad.json: \"events\" is missing"},
      {R"({"events": [)", "bad.json: not valid JSON"},
      {R"([{"frame": 1, "event": "down", "x": 1e400, "y": 1}])", "bad.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    try {
      InputScript::Parse(c.json, "bad.json");
      // Reached only if nothing was thrown. The failure is noted without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const InputScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

TEST_F(InputScriptTest, LoadsAFileAndNamesAMissingOne) {
  testsupport::TempDir dir;
  const auto file = dir.Path() / "tap.json";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(file)
      << R"([{"frame": 0, "event": "down", "x": 5, "y": 6}, {"frame": 1, "event": "up", "x": 5, "y": 6}])";
  const InputScript script = InputScript::Load(file);
  // Stops the test on a wrong count, since the next lines index into the list.
  ASSERT_EQ(script.Events().size(), 2u);
  EXPECT_EQ(script.Events()[1].kind, engine::PointerEventKind::Up);
  EXPECT_EQ(script.Events()[0].position.y, 6.0f);

  const auto missing = dir.Path() / "none.json";
  try {
    InputScript::Load(missing);
    ADD_FAILURE() << "a missing file loaded";
  } catch (const InputScriptError& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
}

}  // namespace

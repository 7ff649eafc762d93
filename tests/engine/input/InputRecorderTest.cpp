/*
 * Records pointer input frame by frame, turns the recording into JSON and reads it back as a
 * script, which must reproduce the same events on the same frames. Input is injected into static
 * state and sampled by an input system, which passes it to the attached recorder. The script is
 * then replayed through a second system after a reset. Writing to disk is checked for both failure
 * and success.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/input/Input.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Input;
using engine::PointerEventKind;

TEST(InputRecorder, WhatAFrameSampledReplaysInTheSameFrameWithTheExactPositions) {
  Input::Reset();
  engine::InputSystem system;
  engine::InputRecorder recorder;
  system.SetRecorder(&recorder);
  // Positions that a short decimal would round: the replay must land on the same pixels.
  const engine::Vec2 a{540.123456f, 384.0f / 3.0f};
  const engine::Vec2 b{1.0f / 3.0f, 1919.999f};
  system.BeginFrame();  // frame 0: nothing
  Input::InjectPointerDown(a);
  Input::InjectPointerMove(b);
  system.BeginFrame();  // frame 1
  // A second finger and a move of a finger that is not down are not samples: not recorded.
  Input::InjectPointerDown(a, 7);
  // Nothing is recorded for this frame, yet it still counts, which is why the expected frames jump
  // from 1 to 3.
  system.BeginFrame();  // frame 2
  Input::InjectPointerUp(b);
  system.BeginFrame();  // frame 3

  const engine::InputScript script = engine::InputScript::Parse(recorder.ToJson(), "recorded");
  const auto& events = script.Events();
  ASSERT_EQ(events.size(), 3u);
  const struct {
    std::int64_t frame;
    PointerEventKind kind;
    engine::Vec2 at;
  } expected[] = {
      {1, PointerEventKind::Down, a}, {1, PointerEventKind::Move, b}, {3, PointerEventKind::Up, b}};
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(events[i].byTime);
    EXPECT_EQ(events[i].frame, expected[i].frame);
    EXPECT_EQ(events[i].kind, expected[i].kind);
    // Exact equality after a trip through text needs enough digits: nine significant ones identify
    // any float.
    EXPECT_EQ(events[i].position.x, expected[i].at.x);
    EXPECT_EQ(events[i].position.y, expected[i].at.y);
  }

  // Replayed, the script samples what the recorded frames sampled.
  Input::Reset();
  engine::InputSystem replay;
  replay.SetScript(std::make_unique<engine::InputScript>(script));
  // The new system counts from frame 0, which was empty in the recording, so the press arrives
  // with the second call.
  replay.BeginFrame();
  EXPECT_FALSE(Input::IsHeld());
  replay.BeginFrame();
  EXPECT_TRUE(Input::PressedThisFrame());
  EXPECT_EQ(Input::Position().x, b.x);
  replay.BeginFrame();
  replay.BeginFrame();
  EXPECT_TRUE(Input::ReleasedThisFrame());
  // The recorder was declared after the system and is destroyed first, so it is detached before
  // the system could be left with a dangling pointer.
  system.SetRecorder(nullptr);
  Input::Reset();
}

TEST(InputRecorder, AFailedWriteNamesTheFileAndAGoodOneLoadsBack) {
  testsupport::TempDir dir;
  engine::InputRecorder recorder;
  std::string error;
  const auto missing = dir.Path() / "no-such-folder" / "run.json";
  EXPECT_FALSE(recorder.Write(missing, error));
  EXPECT_NE(error.find(missing.string()), std::string::npos) << error;

  const auto file = dir.Path() / "run.json";
  ASSERT_TRUE(recorder.Write(file, error)) << error;
  // A recorder that never saw a frame still writes a valid script, with an empty event list.
  EXPECT_TRUE(engine::InputScript::Load(file).Events().empty());
}

}  // namespace

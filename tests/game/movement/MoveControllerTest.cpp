#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneObject.h"
#include "framework/GlobalSettings.h"
#include "game/entities/BaseEntity.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/movement/BattleCamera.h"
#include "game/movement/MoveController.h"
#include "shell/GameEntry.h"
#include "tests/game/entities/GameWorld.h"
#include "tests/support/AllocCounter.h"

namespace {

using Brindle::EnumMoveMode;
using Brindle::MoveController;
using engine::Input;
using engine::Rigidbody;
using engine::SceneObject;
using engine::Vec3;

constexpr float Step = 0.02f;  // the fixed step

// A component that counts the fixed steps of the world, to tell which frames ran one.
class StepCounter : public engine::Component {
 public:
  int steps = 0;
  void FixedTick() override { ++steps; }
};

class MoveControllerTest : public gametest::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    Input::Reset();
    // Round numbers: a drag of d pixels asks for 0.3 × d world units before smoothing.
    Input::SetScreenSize(1000, 2000);
    auto& settings = *TovikFrameWork::GlobalSettings::Instance();
    settings.UnSerializable().HorizontalSize = {-7.0f, 7.0f};
    settings.Game().HorizontalSpeed = 5.0f;
  }
  void TearDown() override {
    GameWorld::TearDown();
    Input::Reset();
  }

  // An entity of kind T with a body that only code moves (no gravity), bound to its controller.
  template <class T = Brindle::Entity_Player>
  T& MakeEntity(const std::string& name, Vec3 position = {}) {
    SceneObject& object = m_battle->CreateObject(name);
    object.GetTransform().SetPosition(position);
    object.AddComponent<Rigidbody>().SetUseGravity(false);
    T& entity = object.AddComponent<T>();
    entity.moveController.Initial(&entity);
    return entity;
  }

  // The player of the entity manager, ticked while the state is Runing.
  Brindle::Entity_Player& RunningPlayer() {
    Brindle::Entity_Player& player = MakeEntity("Player");
    Brindle::EntityManager::Instance()->SetPlayer(&player);
    SetState(Brindle::EnumGameState::Runing);
    // The player's own ticks steer only once its run has started.
    player.StartGame();
    return player;
  }

  // Presses at x = 0 and drags so that the controller's offset becomes `offset`.
  static void DragTo(MoveController& move, float offset) {
    Input::InjectPointerDown({0, 100});
    Input::BeginFrame();
    move.OnUpdate();
    // One frame's drag of d pixels gives 0.3 × (0.3 × d).
    Input::InjectPointerMove({offset / 0.09f, 100});
    Input::BeginFrame();
    move.OnUpdate();
    ASSERT_NEAR(move.MouseX(), offset, 1e-4f);
  }
};

TEST_F(MoveControllerTest, PerFrameSteeringFollowsTheDragAndLetsGoAtTheBounds) {
  Brindle::Entity_Player& player = MakeEntity("Player");
  MoveController& move = player.moveController;
  enum class Pointer { None, Down, Move, Up };
  struct Case {
    const char* what;
    Pointer pointer;
    float x;        // where the pointer goes (pixels)
    float lateral;  // the player's local x before the frame
    bool sprint;
    float mouseX;     // the offset after the frame
    float preMouseX;  // the pointer x remembered after the frame
  };
  const std::vector<Case> cases = {
      {"press", Pointer::Down, 500, 0, false, 0.0f, 500},
      {"drag right", Pointer::Move, 520, 0, false, 1.8f, 520},  // lerp(0, 6, 0.3)
      {"hold still decays by 0.3", Pointer::None, 0, 0, false, 1.26f, 520},
      {"release zeroes at once", Pointer::Up, 520, 0, false, 0.0f, 520},
      {"idle", Pointer::None, 0, 0, false, 0.0f, 520},
      {"a new press measures from itself", Pointer::Down, 300, 0, false, 0.0f, 300},
      {"a whole screen in one frame is clamped", Pointer::Move, 1300, 0, false, 7.0f, 1300},
      {"outward at the right bound decays by 0.15", Pointer::Move, 1400, 7, false, 5.95f, 1400},
      {"still at the right bound decays by 0.15", Pointer::None, 0, 7, false, 5.0575f, 1400},
      {"inward at the right bound follows", Pointer::Move, 1390, 7, false, 2.6403f, 1390},  // wanted -3
      {"outward at the left bound decays by 0.15", Pointer::Move, 1380, -7, false, 2.2442f, 1380},
      {"still at the left bound decays by 0.15", Pointer::None, 0, -7, false, 1.9076f, 1380},
      {"inward at the left bound follows", Pointer::Move, 1400, -7, false, 3.1353f, 1400},  // wanted 6
      {"the sprint keeps everything", Pointer::Move, 100, 0, true, 3.1353f, 1400},
      {"the sprint ignores a release", Pointer::Up, 100, 0, true, 3.1353f, 1400},
  };
  for (const Case& c : cases) {
    switch (c.pointer) {
      case Pointer::Down:
        Input::InjectPointerDown({c.x, 100});
        break;
      case Pointer::Move:
        Input::InjectPointerMove({c.x, 100});
        break;
      case Pointer::Up:
        Input::InjectPointerUp({c.x, 100});
        break;
      case Pointer::None:
        break;
    }
    Input::BeginFrame();
    player.GetTransform().SetLocalPosition({c.lateral, 0, 0});
    player.m_isSprint = c.sprint;
    move.OnUpdate();
    EXPECT_NEAR(move.MouseX(), c.mouseX, 1e-3f) << c.what;
    EXPECT_FLOAT_EQ(move.PreMouseX(), c.preMouseX) << c.what;
  }
}

TEST_F(MoveControllerTest, OnlyThePlayerSteers) {
  // Another entity, even one whose template gives it the player's type code but no player class.
  auto& human = MakeEntity<Brindle::BaseEntity>("Human");
  auto& coded = MakeEntity<Brindle::BaseEntity>("Coded");
  coded.EntityType = Brindle::EnumEntityObject::Player;
  Input::InjectPointerDown({0, 100});
  Input::BeginFrame();
  human.moveController.OnUpdate();
  coded.moveController.OnUpdate();
  Input::InjectPointerMove({20, 100});
  Input::BeginFrame();
  human.moveController.OnUpdate();
  coded.moveController.OnUpdate();
  EXPECT_FLOAT_EQ(human.moveController.MouseX(), 0.0f);
  EXPECT_FLOAT_EQ(coded.moveController.MouseX(), 1.8f);
}

TEST_F(MoveControllerTest, TheFixedStepEasesTheBodyTowardTheOffsetInsideTheBounds) {
  struct Case {
    float start;
    float offset;
    float horizontalSpeed;
    float expected;
  };
  const std::vector<Case> cases = {
      {0.0f, 4.0f, 5.0f, 0.4f},     // blend 0.02 × 5 = 0.1 of the offset
      {1.0f, -3.0f, 5.0f, 0.7f},    // to the left
      {6.8f, 5.0f, 5.0f, 7.0f},     // past the right bound: held at it
      {-6.9f, -4.0f, 5.0f, -7.0f},  // past the left bound
      {0.0f, 2.0f, 100.0f, 2.0f},   // a blend above 1 is taken as 1
  };
  for (const Case& c : cases) {
    Brindle::Entity_Player& player = MakeEntity("Player", {c.start, 1.0f, 5.0f});
    TovikFrameWork::GlobalSettings::Instance()->Game().HorizontalSpeed = c.horizontalSpeed;
    DragTo(player.moveController, c.offset);
    player.moveController.OnFixedUpdate();
    const Vec3 p = player.moveController.Body()->Position();
    EXPECT_NEAR(p.x, c.expected, 1e-4f) << "from " << c.start << " toward +" << c.offset;
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 5.0f);
    Input::Reset();
    Input::SetScreenSize(1000, 2000);
  }

  // No steering in the sprint.
  Brindle::Entity_Player& sprinter = MakeEntity("Sprinter", {1.0f, 0, 0});
  DragTo(sprinter.moveController, 3.0f);
  sprinter.m_isSprint = true;
  sprinter.moveController.OnFixedUpdate();
  EXPECT_FLOAT_EQ(sprinter.moveController.Body()->Position().x, 1.0f);
}

TEST_F(MoveControllerTest, TravelMovesTheTransformAndArrivesOnce) {
  struct Case {
    const char* what;
    Vec3 target;
    float speed;
    int steps;
    int arrivals;
    float z;  // where it ends
  };
  // From the origin toward +z; at 10 units per second a step is 0.2, arrival within 0.22.
  const std::vector<Case> cases = {
      {"a target where it stands gives no direction", {0, 0, 0.000005f}, 10.0f, 10, 0, 0.0f},
      {"no speed never moves", {0, 0, 1}, 0.0f, 10, 0, 0.0f},
      {"a negative speed never moves", {0, 0, 1}, -1.0f, 10, 0, 0.0f},
      {"arrives once, a step short", {0, 0, 1}, 10.0f, 20, 1, 0.8f},
  };
  for (const Case& c : cases) {
    auto& human = MakeEntity<Brindle::BaseEntity>(c.what);
    MoveController& move = human.moveController;
    int arrivals = 0;
    move.m_curSpeed = c.speed;
    move.SetTarget(c.target, false, [&arrivals] { ++arrivals; });
    for (int i = 0; i < c.steps; ++i) move.OnFixedUpdate();
    EXPECT_EQ(arrivals, c.arrivals) << c.what;
    EXPECT_NEAR(human.GetTransform().Position().z, c.z, 1e-5f) << c.what;
    EXPECT_EQ(move.IsArrivalsTarget(), c.arrivals > 0) << c.what;
  }

  // A new target re-arms the travel and the callback; an empty callback only sets the flag.
  auto& human = MakeEntity<Brindle::BaseEntity>("Again");
  MoveController& move = human.moveController;
  int arrivals = 0;
  move.m_curSpeed = 10.0f;
  move.SetTarget({0, 0, 1}, false, [&arrivals] { ++arrivals; });
  for (int i = 0; i < 10; ++i) move.OnFixedUpdate();
  move.SetTarget({0, 0, -1}, false, [&arrivals] { arrivals += 10; });
  EXPECT_FALSE(move.IsArrivalsTarget());
  EXPECT_EQ(move.MoveMode(), EnumMoveMode::ToTarget);
  for (int i = 0; i < 20; ++i) move.OnFixedUpdate();
  EXPECT_EQ(arrivals, 11);
  EXPECT_LT(human.GetTransform().Position().z, -0.7f);
  move.SetTarget({0, 0, 0}, false, nullptr);
  for (int i = 0; i < 20; ++i) move.OnFixedUpdate();
  EXPECT_TRUE(move.IsArrivalsTarget());
}

TEST_F(MoveControllerTest, AnArrivalCallbackMayAimTheTravelAtTheNextTarget) {
  // A patrol: each arrival sets the next target with a new callback, which replaces the running
  // one while it runs; the running one still reads its own captures afterwards.
  auto& human = MakeEntity<Brindle::BaseEntity>("Patrol");
  MoveController& move = human.moveController;
  move.m_curSpeed = 10.0f;
  std::vector<std::string> legs;
  std::function<void(float)> aim = [&](float z) {
    move.SetTarget({0, 0, z}, false, [&, z, name = std::string(z > 0 ? "far end of the track" : "near end")] {
      if (legs.size() < 3) aim(-z);
      legs.push_back(name);
    });
  };
  aim(1.0f);
  for (int i = 0; i < 60; ++i) move.OnFixedUpdate();
  const std::vector<std::string> expected = {"far end of the track", "near end", "far end of the track",
                                             "near end"};
  EXPECT_EQ(legs, expected);
}

TEST_F(MoveControllerTest, DirectionTravelTakesTheDirectionAsGivenAndNeverArrives) {
  auto& human = MakeEntity<Brindle::BaseEntity>("Runner", {1, 0, 0});
  MoveController& move = human.moveController;
  move.SetTarget({5, 0, 0}, false, nullptr);
  move.m_curSpeed = 5.0f;
  move.SetDTargetByDir({0, 0, 2}, false);  // not normalised: twice the speed
  EXPECT_EQ(move.Target(), (Vec3{5, 0, 0})) << "the target stays";
  for (int i = 0; i < 50; ++i) move.OnFixedUpdate();
  EXPECT_NEAR(human.GetTransform().Position().z, 50 * 2 * 5 * Step, 1e-3f);
  EXPECT_FLOAT_EQ(human.GetTransform().Position().x, 1.0f);
  EXPECT_FALSE(move.IsArrivalsTarget());

  // A zero direction stops it.
  move.SetDTargetByDir({0, 0, 0}, false);
  const float z = human.GetTransform().Position().z;
  move.OnFixedUpdate();
  EXPECT_FLOAT_EQ(human.GetTransform().Position().z, z);
}

TEST_F(MoveControllerTest, LocalTravelFollowsAMovingParent) {
  // A human carried to its place on the player's back: the target is in the parent's space.
  SceneObject& carrier = m_battle->CreateObject("Carrier");
  auto& human = MakeEntity<Brindle::BaseEntity>("Human");
  human.Owner().SetParent(&carrier);
  MoveController& move = human.moveController;
  int arrivals = 0;
  move.m_curSpeed = 10.0f;
  move.SetTarget({0, 1, 0}, true, [&arrivals] { ++arrivals; });
  for (int i = 0; i < 10; ++i) {
    carrier.GetTransform().SetPosition({0, 0, 3.0f * static_cast<float>(i + 1)});
    move.OnFixedUpdate();
  }
  EXPECT_EQ(arrivals, 1);
  EXPECT_NEAR(human.GetTransform().LocalPosition().y, 0.8f, 1e-5f);
  EXPECT_NEAR(human.GetTransform().LocalPosition().z, 0.0f, 1e-5f);
  EXPECT_NEAR(human.GetTransform().Position().z, 30.0f, 1e-4f) << "carried along by its parent";
}

TEST_F(MoveControllerTest, VelocityIsReimposedEveryFrameAndTheTwoSetSpeedsDiffer) {
  Brindle::Entity_Player& player = MakeEntity("Player");
  MoveController& move = player.moveController;
  Rigidbody& body = *move.Body();

  move.SetSpeed(3.5f);
  EXPECT_FLOAT_EQ(move.m_curSpeed, 3.5f);
  EXPECT_EQ(body.Velocity(), (Vec3{0, 0, 0})) << "the float form is the travel speed only";

  body.SetVelocity({2, 9, 9});
  move.SetSpeed(Vec3{7, 1, 12});
  EXPECT_EQ(body.Velocity(), (Vec3{2, 1, 12})) << "the body keeps its lateral velocity";
  EXPECT_EQ(move.velocity, (Vec3{7, 1, 12})) << "the stored one takes all three";

  body.SetVelocity({-1, 0, 0});
  move.OnUpdate();
  EXPECT_EQ(body.Velocity(), (Vec3{-1, 1, 12}));

  // A reset keeps the stored velocity; the next tick imposes it again until Stop.
  move.OnReset();
  EXPECT_EQ(body.Velocity(), (Vec3{0, 0, 0}));
  move.OnUpdate();
  EXPECT_EQ(body.Velocity(), (Vec3{0, 1, 12}));
  move.StopHorizontalSpeed();
  EXPECT_EQ(body.Velocity(), (Vec3{0, 1, 12}));
  move.Stop();
  EXPECT_EQ(body.Velocity(), (Vec3{0, 0, 0}));
  EXPECT_EQ(move.velocity, (Vec3{0, 0, 0}));

  // The start of a run: a velocity change whatever the mass.
  body.SetMass(40.0f);
  move.AddForce(Vec3{0, 0, 12});
  EXPECT_EQ(move.velocity, (Vec3{0, 0, 12}));
  EXPECT_NEAR(body.Velocity().z, 12.0f, 1e-4f);
}

TEST_F(MoveControllerTest, PositionHelpersMoveTheOwnerAndTheNudgeStaysInBounds) {
  SceneObject& parent = m_battle->CreateObject("Parent");
  parent.GetTransform().SetPosition({0, 0, 10});
  Brindle::Entity_Player& player = MakeEntity("Player");
  player.Owner().SetParent(&parent);
  MoveController& move = player.moveController;

  move.SetPosition({1, 2, 3}, true);
  EXPECT_EQ(player.GetTransform().Position(), (Vec3{1, 2, 3}));
  move.SetPosition({1, 2, 3}, false);
  EXPECT_EQ(player.GetTransform().Position(), (Vec3{1, 2, 13}));
  move.SetUpYAxis(6.5f);
  EXPECT_EQ(player.GetTransform().Position(), (Vec3{1, 6.5f, 13}));

  move.HorizontalMove({4, 9, 9});  // halfway to 5
  EXPECT_NEAR(move.Body()->Position().x, 3.0f, 1e-5f);
  move.HorizontalMove({20, 0, 0});  // halfway to the bound 7
  EXPECT_NEAR(move.Body()->Position().x, 5.0f, 1e-5f);
  EXPECT_NEAR(move.Body()->Position().y, 6.5f, 1e-5f);

  // Without a body the nudge, the velocity and the steering do nothing (and do not crash).
  SceneObject& bare = m_battle->CreateObject("Bare");
  auto& ghost = bare.AddComponent<Brindle::Entity_Player>();
  ghost.moveController.Initial(&ghost);
  ghost.moveController.HorizontalMove({1, 0, 0});
  ghost.moveController.SetSpeed(Vec3{0, 0, 5});
  ghost.moveController.OnUpdate();
  ghost.moveController.OnFixedUpdate();
  EXPECT_EQ(bare.GetTransform().Position(), (Vec3{0, 0, 0}));
}

TEST_F(MoveControllerTest, SetClickMeasuresTheFirstDragFromTheFingerAtTheStart) {
  Brindle::Entity_Player& player = RunningPlayer();
  // The finger went down on the start button in an earlier frame, outside any run.
  Input::InjectPointerDown({200, 100});
  Input::BeginFrame();
  Input::InjectPointerMove({600, 100});
  Input::BeginFrame();
  player.moveController.SetClick();
  EXPECT_FLOAT_EQ(player.moveController.PreMouseX(), 600.0f);
  player.moveController.OnUpdate();
  EXPECT_FLOAT_EQ(player.moveController.MouseX(), 0.0f) << "no jump from where the finger was pressed";
}

// Plays frames of a world ticked as in a run, with the player registered and the state Runing.
class SteeringRunTest : public MoveControllerTest {
 protected:
  struct Frame {
    int steps;     // fixed steps the frame ran
    float x;       // the body's lateral position after it
    float mouseX;  // the steering offset after it
  };

  void SetUp() override {
    MoveControllerTest::SetUp();
    m_player = &RunningPlayer();
    m_counter = &m_player->Owner().AddComponent<StepCounter>();
    GameWorld::Frame();  // the counter starts
    // The player opens its input form when it starts; it is in place before anything is measured.
    ASSERT_TRUE(PumpUntil([] {
      return Brindle::GameEntry::UI()->HasUiForm("Assets/Project/UI/UIPrefabs/Root/PlayerInputView.prefab");
    }));
    m_world->AddSystem(m_input);
  }
  void TearDown() override {
    m_world->RemoveSystem(m_input);
    MoveControllerTest::TearDown();
  }

  // Replays `scriptJson` from the next frame on (its frame 0) for `frames` frames; `beforeFrame`
  // runs before each of them with its index.
  std::vector<Frame> Play(const std::string& scriptJson, int frames,
                          const std::function<void(int)>& beforeFrame = nullptr) {
    m_input.SetScript(scriptJson.empty() ? nullptr
                                         : std::make_unique<engine::InputScript>(
                                               engine::InputScript::Parse(scriptJson, "steer.json")));
    std::vector<Frame> out;
    for (int i = 0; i < frames; ++i) {
      if (beforeFrame) beforeFrame(i);
      const int before = m_counter->steps;
      GameWorld::Frame();
      out.push_back({m_counter->steps - before, m_player->moveController.Body()->Position().x,
                     m_player->moveController.MouseX()});
    }
    return out;
  }

  engine::InputSystem m_input;
  Brindle::Entity_Player* m_player = nullptr;
  StepCounter* m_counter = nullptr;
};

TEST_F(SteeringRunTest, TheBodyMovesAtTheFirstFixedStepAfterTheFirstMovedFrame) {
  // Pressed in replayed frame 0, moved in frame 3, held to the end.
  const std::vector<Frame> frames = Play(R"({"events": [
      {"frame": 0, "event": "down", "x": 500, "y": 100},
      {"frame": 3, "event": "move", "x": 560, "y": 100}]})",
                                         10);
  for (int i = 0; i <= 3; ++i) EXPECT_FLOAT_EQ(frames[i].x, 0.0f) << "frame " << i;
  EXPECT_GT(frames[3].mouseX, 0.0f) << "the moved frame did not read the drag";
  // The moved frame read the drag in its update, after its own fixed steps: the next frame that
  // runs a fixed step moves the body.
  std::size_t first = 4;
  while (first < frames.size() && frames[first].steps == 0) {
    EXPECT_FLOAT_EQ(frames[first].x, 0.0f) << "frame " << first << " ran no fixed step";
    ++first;
  }
  ASSERT_LT(first, frames.size());
  EXPECT_GT(frames[first].x, 0.0f) << "frame " << first << " ran a fixed step and did not steer";
}

TEST_F(SteeringRunTest, AHeldKeySteersAsASteadyDragAndItsReleaseAsALiftedFinger) {
  // Bounds out of reach, so the offset depends on the input alone.
  TovikFrameWork::GlobalSettings::Instance()->UnSerializable().HorizontalSize = {-100.0f, 100.0f};
  // A steady drag across the 1000-pixel screen in 0.6 s, in frames of 1/60 s, then a release.
  std::string drag = R"({"events": [{"frame": 0, "event": "down", "x": 0, "y": 100})";
  for (int i = 1; i < 30; ++i) {
    drag += ", {\"frame\": " + std::to_string(i) +
            ", \"event\": \"move\", \"x\": " + std::to_string(1000.0 * i / 36.0) + ", \"y\": 100}";
  }
  drag += R"(, {"frame": 30, "event": "up", "x": 900, "y": 100}]})";
  const std::vector<Frame> finger = Play(drag, 40);

  m_player->moveController.Body()->SetPosition({0, 0, 0});
  // The key goes down where the finger first moved and up where it was lifted.
  const std::vector<Frame> keys = Play("", 40, [](int frame) {
    if (frame == 1) Input::InjectKeyDown(engine::Key::Right);
    if (frame == 30) Input::InjectKeyUp(engine::Key::Right);
  });
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_NEAR(keys[i].mouseX, finger[i].mouseX, 1e-4f) << "frame " << i << " feels different";
  EXPECT_GT(finger[29].mouseX, 2.0f) << "the finger did not steer";
  EXPECT_FLOAT_EQ(keys[30].mouseX, 0.0f) << "a released key steers on";
  EXPECT_GT(keys.back().x, 3.0f) << "the key did not move the body";

  // The other side steers the other way.
  const std::vector<Frame> left = Play("", 20, [](int frame) {
    if (frame == 0) Input::InjectKeyDown(engine::Key::A);
  });
  EXPECT_LT(left.back().mouseX, -2.0f);
  EXPECT_LT(left.back().x, keys.back().x - 1.0f);
}

TEST_F(SteeringRunTest, WarmFramesOfSteeringTravelAndTheCameraAllocateNothing) {
  // The camera rig following the player, a human running ahead and one carried toward a place
  // it does not reach while measured.
  auto* camera = Place("Assets/Project/Prefabs/CameraRig.prefab").GetComponent<Brindle::BattleCamera>();
  ASSERT_NE(camera, nullptr);
  camera->Target = &m_player->Owner();
  m_player->moveController.AddForce(Vec3{0, 0, 12});
  auto& runner = MakeEntity<Brindle::BaseEntity>("Runner", {2, 0, 20});
  runner.moveController.m_curSpeed = 7.0f;
  runner.moveController.SetDTargetByDir({0, 0, 1}, false);
  auto& carried = MakeEntity<Brindle::BaseEntity>("Carried", {0, 0, 5});
  carried.moveController.m_curSpeed = 0.5f;
  int arrivals = 0;
  carried.moveController.SetTarget({0, 400, 5}, false, [&arrivals] { ++arrivals; });

  // A finger dragging back and forth, then a steering key, as a run would see them.
  auto frame = [&](int i) {
    if (i % 200 < 100) {
      if (i % 200 == 0) Input::InjectPointerDown({500, 100});
      Input::InjectPointerMove({500.0f + static_cast<float>(i % 40) * 10.0f, 100});
      if (i % 200 == 99) Input::InjectPointerUp({500, 100});
    } else {
      if (i % 200 == 100) Input::InjectKeyDown(engine::Key::Left);
      if (i % 200 == 199) Input::InjectKeyUp(engine::Key::Left);
    }
    if (i % 50 == 0) camera->Shake(i % 100 == 0);
    if (i % 70 == 0) camera->AngleRotation(i % 4, 0.0f, false);
    GameWorld::Frame();
  };
  for (int i = 0; i < 400; ++i) frame(i);
  testsupport::AllocationScope scope;
  for (int i = 0; i < 400; ++i) frame(i);
  EXPECT_EQ(scope.Count(), 0u);
  EXPECT_GT(m_player->GetTransform().Position().z, 50.0f) << "the player did not run";
  EXPECT_GT(camera->GetTransform().Position().z, 50.0f) << "the camera did not follow";
  EXPECT_EQ(arrivals, 0);
}

}  // namespace

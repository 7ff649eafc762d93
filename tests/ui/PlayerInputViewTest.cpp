/*
 * Injected pointer and key events drive the shipped input form, and the tests check what arrives
 * at the player: drag reports through HorizontalMove, and the body's velocity after a release. The
 * fixture loads the start-up scene, registers a ReportedPlayer and opens the form on it, so an
 * event goes from Input through a world frame to the form and ends in the player's list or body.
 * Presses and releases take effect in a frame without a fixed step, while drag reports need a
 * step, so the choice of frame helper matters. Managers, settings, input and the data folder are
 * process-wide and are reset around each test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/GameTypes.h"
#include "appfw/procedure/ProcedureComponent.h"
#include "appfw/ui/UiComponent.h"
#include "appfw/ui/UiFormHandle.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "shell/GameEntry.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/PumpFrames.h"
#include "tests/support/TempDir.h"
#include "ui/PlayerInputView.h"
#include "ui/UIExtension.h"

namespace {

using engine::Input;
using engine::Vec3;

// A player that counts the drag reports the input form sends it.
class ReportedPlayer : public Brindle::Entity_Player {
 public:
  // Holds the x of each report in call order. The override does not call the base, so a report
  // changes nothing but this list.
  std::vector<float> reports;
  void HorizontalMove(const Vec3& horizonPos) override { reports.push_back(horizonPos.x); }
};

// The shipped start-up scene with the input and UI systems, a registered player with a body,
// and the shipped input form opened by it as the player opens it. HorizontalSpeed is 8.
class PlayerInputViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Brindle::RegisterGameTypes();
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    Input::Reset();
    engine::Paths::SetPersistentDataDir(m_data.Path());
    m_world.emplace();
    // Both systems join the world before the scene is loaded, so its components find input and UI
    // in place from their first frame.
    m_world->AddSystem(m_input);
    m_world->AddSystem(m_ui);
    m_ui.SetDrawing(false);
    ASSERT_NE(
        engine::LoadSceneDocument(*m_world, engine::Paths::AssetsDir() / "Project/Scenes/Launcher.scene"),
        nullptr);
    // The start-up scene alone: the boot would bring the battle scene and its own player.
    engine::SceneObject* entry = m_world->Find("GameEntry");
    ASSERT_NE(entry, nullptr);
    // Switched off before the first frame below, so the procedure gets no frame in which to start
    // the boot.
    entry->GetComponent<appfw::ProcedureComponent>()->SetEnabled(false);
    Frame();
    ASSERT_TRUE(Brindle::GameEntry::Started());

    engine::SceneObject& object = m_world->CreateScene("Main").CreateObject("Player");
    object.AddComponent<engine::Rigidbody>().SetUseGravity(false);
    m_player = &object.AddComponent<ReportedPlayer>();
    // Body() reads the body through moveController, so the controller is bound once the Rigidbody
    // and the player are both on the object.
    m_player->moveController.Initial(m_player);
    Brindle::EntityManager::Instance()->SetPlayer(m_player);

    const std::optional<int> serialId =
        Brindle::UIExtension::OpenUI(Brindle::GameEntry::UI(), "Root/PlayerInputView", "Root", false, false,
                                     appfw::UserData(static_cast<Brindle::Entity_Player*>(m_player)));
    ASSERT_TRUE(serialId.has_value());
    // The serial id is returned before the form has finished loading, so the world is pumped until
    // it has; only then is the form looked up.
    ASSERT_TRUE(testsupport::PumpUntil(
        *m_world, [&] { return !Brindle::GameEntry::UI()->IsLoadingUiForm(*serialId); }));
    appfw::UiFormHandle* form = Brindle::GameEntry::UI()->GetUiForm(*serialId);
    ASSERT_NE(form, nullptr);
    m_form = dynamic_cast<Brindle::PlayerInputView*>(form->Logic());
    ASSERT_NE(m_form, nullptr);
    // Thirty frames of 1/60 s give the fade half a second.
    for (int i = 0; i < 30; ++i) Frame();  // faded in
  }
  void TearDown() override {
    // The world goes first, so its components are destroyed while the managers and settings they
    // may use still exist. m_player and m_form dangle from here on.
    m_world.reset();
    TovikFrameWork::IManager<>::ResetForTesting();
    TovikFrameWork::GlobalSettings::SetInstance(nullptr);
    Input::Reset();
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  void Frame(float seconds = 1.0f / 60.0f) { m_world->RunFrame(seconds); }
  // A frame that runs no fixed step (the accumulator always holds less than a step after one).
  void FrameWithoutStep() { Frame(0.0f); }
  // A frame that runs exactly one fixed step.
  void FrameWithStep() { Frame(0.02f); }
  engine::Rigidbody& Body() const { return *m_player->moveController.Body(); }

  testsupport::TempDir m_data;
  // The systems are declared before m_world, so they outlive the world that was given them.
  engine::InputSystem m_input;
  engine::UiSystem m_ui;
  std::optional<engine::World> m_world;
  ReportedPlayer* m_player = nullptr;
  Brindle::PlayerInputView* m_form = nullptr;
};

TEST_F(PlayerInputViewTest, TheShippedFormCatchesAPressAnywhereOnTheScreen) {
  EXPECT_NE(m_form->InputButton(), nullptr);
  EXPECT_TRUE(Brindle::UIExtension::HasUIForm(Brindle::GameEntry::UI(), "Root/PlayerInputView", "Root"));
  const float w = static_cast<float>(Input::ScreenWidth());
  const float h = static_cast<float>(Input::ScreenHeight());
  // Two units inside each corner, plus the centre. Each round ends with a release, so the next
  // press starts from a form that is not moving.
  for (const engine::Vec2 at : {engine::Vec2{2, 2}, engine::Vec2{w - 2, h - 2}, engine::Vec2{w / 2, h / 2},
                                engine::Vec2{2, h - 2}, engine::Vec2{w - 2, 2}}) {
    Input::InjectPointerDown(at);
    FrameWithoutStep();
    EXPECT_TRUE(m_form->IsMoving()) << "a press at " << at.x << ", " << at.y << " was not caught";
    EXPECT_FLOAT_EQ(m_form->ListTouchPoint(), at.x);
    Input::InjectPointerUp(at);
    FrameWithoutStep();
    EXPECT_FALSE(m_form->IsMoving());
  }
}

TEST_F(PlayerInputViewTest, APressAndReleaseBetweenTwoFixedStepsReportsNothingButStopsTheDrift) {
  // Controller and body get the same forward speed of 12, so z must still be 12 after the release
  // and the step, while the body's sideways 3 must become 0.
  m_player->moveController.velocity = {0, 0, 12};
  Body().SetVelocity({3, 0, 12});
  Input::InjectPointerDown({400, 500});
  FrameWithoutStep();
  // Had a step seen this drag, it would have reported (700 - 400) * 8 = 2400.
  Input::InjectPointerUp({700, 500});
  FrameWithoutStep();
  FrameWithStep();
  EXPECT_TRUE(m_player->reports.empty());
  EXPECT_FLOAT_EQ(Body().Velocity().x, 0.0f) << "the release left the lateral drift";
  EXPECT_FLOAT_EQ(Body().Velocity().z, 12.0f);
  EXPECT_FLOAT_EQ(m_form->ListTouchPoint(), 0.0f);
}

TEST_F(PlayerInputViewTest, OneReportPerFixedStepOnlyWhileTheFingerMoves) {
  Input::InjectPointerDown({400, 500});
  FrameWithoutStep();
  FrameWithStep();
  FrameWithStep();
  EXPECT_TRUE(m_player->reports.empty()) << "a finger held still was reported";

  Input::InjectPointerMove({420, 500});
  // The first step reports 420 - 400 = 20 units, times 8 = 160. The second finds the finger where
  // the last report left it and adds nothing.
  FrameWithStep();
  FrameWithStep();
  Input::InjectPointerMove({410, 500});
  Frame(0.04f);  // two steps: the move is reported once
  // Fatal on a wrong count, because the next lines index the list. The second value is (410 - 420)
  // * 8 = -80, measured from the last reported point and not from the press.
  ASSERT_EQ(m_player->reports.size(), 2u);
  EXPECT_FLOAT_EQ(m_player->reports[0], 20.0f * 8.0f);
  EXPECT_FLOAT_EQ(m_player->reports[1], -10.0f * 8.0f);

  // Switched off, nothing is reported.
  m_form->m_isCanMove = false;
  // This move is 90 units from the last point and would add a report of 720 if movement were still
  // on.
  Input::InjectPointerMove({500, 500});
  FrameWithStep();
  EXPECT_EQ(m_player->reports.size(), 2u);
}

TEST_F(PlayerInputViewTest, APressAfterAReleaseStartsFromTheNewPoint) {
  Input::InjectPointerDown({100, 500});
  FrameWithoutStep();
  Input::InjectPointerUp({100, 500});
  FrameWithStep();
  EXPECT_FLOAT_EQ(m_form->ListTouchPoint(), 0.0f);
  // Measured from the old press at 100, this one would report (900 - 100) * 8 = 6400; the form
  // must take 900 as its new start instead.
  Input::InjectPointerDown({900, 500});
  FrameWithoutStep();
  EXPECT_FLOAT_EQ(m_form->ListTouchPoint(), 900.0f);
  FrameWithStep();
  EXPECT_TRUE(m_player->reports.empty()) << "the press after the release jumped";
}

TEST_F(PlayerInputViewTest, LettingGoOfASteeringKeyStopsTheDriftAsALiftedFingerDoes) {
  m_player->moveController.velocity = {0, 0, 12};
  Input::InjectKeyDown(engine::Key::Left);
  Frame();
  // The drift is set by hand after the form has seen the key go down, so the next frame shows
  // whether holding the key leaves it alone.
  Body().SetVelocity({-4, 0, 12});
  Frame();
  EXPECT_FLOAT_EQ(Body().Velocity().x, -4.0f) << "a held key stopped the drift";
  Input::InjectKeyUp(engine::Key::Left);
  // No fixed step runs here, so the zero comes from handling the key release and not from a
  // physics step.
  FrameWithoutStep();
  EXPECT_FLOAT_EQ(Body().Velocity().x, 0.0f);
  EXPECT_FLOAT_EQ(Body().Velocity().z, 12.0f);
}

TEST_F(PlayerInputViewTest, WithoutAPlayerOrAnInputAreaNothingIsTouchedAndTheFaultIsNamed) {
  engine::LogCapture log;
  // Only the registration is removed; the player object stays in the scene, so its reports can
  // still be read.
  Brindle::EntityManager::Instance()->SetPlayer(nullptr);
  Input::InjectPointerDown({300, 500});
  FrameWithoutStep();
  Input::InjectPointerMove({350, 500});
  FrameWithStep();
  Input::InjectPointerUp({350, 500});
  FrameWithStep();
  EXPECT_TRUE(m_player->reports.empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no player")) << "the release was not named";

  // A form whose template forgot the input area says so when it is made.
  engine::SceneObject& bare = m_world->CreateScene("Bare").CreateObject("BareInputView");
  // No frame is run afterwards: adding the component is enough to log the error, which carries the
  // object's name.
  bare.AddComponent<Brindle::PlayerInputView>();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "BareInputView"));
}

TEST_F(PlayerInputViewTest, WarmFramesOfPressesDragsAndReleasesAllocateNothing) {
  // Room for the recorder itself, whose push_back would otherwise allocate and be counted.
  m_player->reports.reserve(1000);
  // One cycle is 30 frames: press at 0, drag 7 units a frame, lift at 20, then hold D from 22 to
  // 26.
  auto frame = [&](int i) {
    if (i % 30 == 0) Input::InjectPointerDown({300, 500});
    Input::InjectPointerMove({300.0f + static_cast<float>(i % 30) * 7.0f, 500});
    if (i % 30 == 20) Input::InjectPointerUp({400, 500});
    if (i % 30 == 22) Input::InjectKeyDown(engine::Key::D);
    if (i % 30 == 26) Input::InjectKeyUp(engine::Key::D);
    Frame();
  };
  for (int i = 0; i < 120; ++i) frame(i);
  // Clearing keeps the reserved capacity. The four warm-up cycles have already let buffers grow to
  // their working size.
  m_player->reports.clear();
  testsupport::AllocationScope scope;
  for (int i = 0; i < 240; ++i) frame(i);
  EXPECT_EQ(scope.Count(), 0u);
  // Guards against an empty pass: eight cycles without reports would also allocate nothing.
  EXPECT_GT(m_player->reports.size(), 50u) << "the drags were not reported";
}

}  // namespace

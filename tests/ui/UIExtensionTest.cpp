/*
 * Exercises the UIExtension helpers against the live scene and form manager that UiTestWorld
 * builds. OpenUI hands back a serial id at once, but the form itself exists only after frames have
 * run, so the tests open, call Settle and then look. The fade and slider tests instead start a
 * helper's routine on a plain component and read the value it drives.
 */
#include <gtest/gtest.h>

#include <string>

#include "appfw/ui/UiFormHandle.h"
#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "tests/ui/UiTestWorld.h"
#include "ui/UIExtension.h"
#include "ui/UiForm.h"

namespace {

using Brindle::UIExtension;

class UIExtensionTest : public ::testing::Test {
 protected:
  // Runs frames until no open request is still loading. It gives false when the frame limit runs
  // out first, so callers assert on it before they look for forms.
  bool Settle() {
    return w.PumpUntil([&] { return w.ui->GetAllLoadingUiFormSerialIds().empty(); });
  }
  uitest::UiTestWorld w;
};

TEST_F(UIExtensionTest, SingleInstanceOpensNothingWhileLoadingOrOpen) {
  const auto first = UIExtension::OpenUI(w.ui, "Test/PlainForm", "Default");
  ASSERT_TRUE(first.has_value());
  // No frame has run since the first call, so this refusal covers a request that is still loading,
  // not an open form.
  EXPECT_FALSE(UIExtension::OpenUI(w.ui, "Test/PlainForm", "Default").has_value()) << "still loading";
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(w.ui->HasUiForm(*first));
  EXPECT_FALSE(UIExtension::OpenUI(w.ui, "Test/PlainForm", "Root").has_value()) << "open in another group";
  // Gives a wrongly accepted second request time to finish loading, so that the count below would
  // show it.
  ASSERT_TRUE(Settle());
  EXPECT_EQ(w.ui->GetUiForms("Assets/Project/UI/UIPrefabs/Test/PlainForm.prefab").size(), 1u);
}

TEST_F(UIExtensionTest, SeveralInstancesAllowedAlwaysOpensAnother) {
  const auto first = UIExtension::OpenUI(w.ui, "Test/PlainForm", "Default", true);
  // The fourth argument allows several instances. This call meets a first form that is still
  // loading, while the third one below meets two that are open.
  const auto second = UIExtension::OpenUI(w.ui, "Test/PlainForm", "Default", true);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*first, *second);
  ASSERT_TRUE(Settle());
  const auto third = UIExtension::OpenUI(w.ui, "Test/PlainForm", "Default", true);
  ASSERT_TRUE(third.has_value());
  ASSERT_TRUE(Settle());
  EXPECT_EQ(w.ui->GetUiForms("Assets/Project/UI/UIPrefabs/Test/PlainForm.prefab").size(), 3u);
}

TEST_F(UIExtensionTest, LookupsSearchOneGroupOrAll) {
  ASSERT_TRUE(UIExtension::OpenUI(w.ui, "Test/PlainForm", "Default").has_value());
  ASSERT_TRUE(Settle());
  struct Case {
    const char* form;
    const char* group;
    bool found;
  };
  // Only PlainForm is open, in "Default". An empty group name searches all groups, and an unknown
  // group counts as not found.
  const Case cases[] = {
      {"Test/PlainForm", "", true},      {"Test/PlainForm", "Default", true},
      {"Test/PlainForm", "Root", false}, {"Test/PlainForm", "NoSuchGroup", false},
      {"Test/LayeredForm", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " in '" + c.group + "'");
    EXPECT_EQ(UIExtension::HasUIForm(w.ui, c.form, c.group), c.found);
    Brindle::UiForm* form = UIExtension::GetUIForm(w.ui, c.form, c.group);
    EXPECT_EQ(form != nullptr, c.found);
    if (form != nullptr) {
      EXPECT_EQ(form->UiFormHandle()->UiFormAssetName(), "Assets/Project/UI/UIPrefabs/Test/PlainForm.prefab");
    }
  }
}

TEST_F(UIExtensionTest, PopupOpensOnceInThePopupGroup) {
  const auto serialId = UIExtension::OpenPopup(w.ui, "Notice");
  ASSERT_TRUE(serialId.has_value());
  EXPECT_FALSE(UIExtension::OpenPopup(w.ui, "Notice").has_value());
  ASSERT_TRUE(Settle());
  // OpenPopup was given only "Notice": the "Popup/" prefix and the group are its own doing.
  EXPECT_TRUE(UIExtension::HasUIForm(w.ui, "Popup/Notice", "Popup"));
  EXPECT_FALSE(w.ui->GetUiForm(*serialId)->PauseCoveredUiForm());
}

TEST_F(UIExtensionTest, CloseUIFormClosesThatForm) {
  const auto serialId = UIExtension::OpenUI(w.ui, "Test/PlainForm", "Default");
  ASSERT_TRUE(serialId.has_value());
  ASSERT_TRUE(Settle());
  // The check follows without a frame in between, so the form must be gone when the call returns.
  UIExtension::CloseUIForm(w.ui, UIExtension::GetUIForm(w.ui, "Test/PlainForm"));
  EXPECT_FALSE(w.ui->HasUiForm(*serialId));
}

TEST_F(UIExtensionTest, MissingFormManagerIsWarnedAndDoesNothing) {
  engine::LogCapture log;
  EXPECT_FALSE(UIExtension::OpenUI(nullptr, "Test/PlainForm", "Default").has_value());
  EXPECT_FALSE(UIExtension::HasUIForm(nullptr, "Test/PlainForm"));
  EXPECT_EQ(UIExtension::GetUIForm(nullptr, "Test/PlainForm"), nullptr);
  UIExtension::CloseUIForm(w.ui, nullptr);
  // One warning for each call above: three without a manager, one without a form.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 4u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Test/PlainForm"));
}

TEST_F(UIExtensionTest, FadeWithoutDurationSetsTheTargetAtOnce) {
  engine::SceneObject& object = w.world->Scenes().front()->CreateObject("Fading");
  auto& group = object.AddComponent<engine::CanvasGroup>();
  auto& host = object.AddComponent<engine::Component>();
  for (const float duration : {0.0f, -1.0f}) {
    // Starts each pass away from the target, so the second cannot pass on the alpha left by the
    // first.
    group.SetAlpha(1.0f);
    const engine::RoutineId id = host.StartRoutine(UIExtension::FadeToAlpha(group, 0.25f, duration));
    EXPECT_EQ(group.Alpha(), 0.25f) << duration;
    EXPECT_FALSE(host.IsRoutineRunning(id)) << duration;
  }
}

TEST_F(UIExtensionTest, SmoothValueMovesASliderLinearlyAndEndsOnTheTarget) {
  engine::SceneObject& object = w.world->Scenes().front()->CreateObject("Bar");
  auto& slider = object.AddComponent<engine::Slider>();
  auto& host = object.AddComponent<engine::Component>();
  slider.SetValue(0.0f);
  const engine::RoutineId id = host.StartRoutine(UIExtension::SmoothValue(slider, 1.0f, 0.5f));
  w.RunFor(0.25f);
  // Half of the 0.5 seconds gives 0.5. One frame moves the slider by about 0.033, so the tolerance
  // allows about two frames.
  EXPECT_NEAR(slider.Value(), 0.5f, 0.08f);
  w.RunFor(0.3f);
  // By now at least 0.55 seconds have run. The exact comparison needs the routine to finish on the
  // target itself, not on a sum of steps.
  EXPECT_EQ(slider.Value(), 1.0f);
  EXPECT_FALSE(host.IsRoutineRunning(id));
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "appfw/ui/UiFormHandle.h"
#include "appfw/ui/UiGroup.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "tests/ui/UiTestWorld.h"
#include "ui/UIExtension.h"
#include "ui/UiForm.h"
#include "ui/UiGroupHelper.h"

namespace {

using Brindle::UIExtension;
using Brindle::UiForm;

class UiFormTest : public ::testing::Test {
 protected:
  // Opens a fixture form by short name and waits until it is open.
  UiForm* Open(const std::string& name, std::string_view group = "Default", bool pauseCovered = false) {
    const auto serialId = UIExtension::OpenUI(w.ui, name, group, true, pauseCovered);
    EXPECT_TRUE(serialId.has_value());
    if (!serialId) return nullptr;
    EXPECT_TRUE(w.PumpUntil([&] { return !w.ui->IsLoadingUiForm(*serialId); })) << name << " kept loading";
    appfw::UiFormHandle* form = w.ui->GetUiForm(*serialId);
    EXPECT_NE(form, nullptr) << name << " did not open";
    return form != nullptr ? dynamic_cast<UiForm*>(form->Logic()) : nullptr;
  }
  static float Alpha(const UiForm* form) { return form->CanvasGroup()->Alpha(); }
  bool IsOpen(const UiForm* form) const {
    return form->UiFormHandle() != nullptr && form->UiFormHandle()->IsOpen();
  }

  uitest::UiTestWorld w;
};

TEST_F(UiFormTest, InitGivesTheFormCanvasGroupRaycasterAndAFullRectangle) {
  UiForm* form = Open("Test/PlainForm");
  ASSERT_NE(form, nullptr);
  engine::SceneObject& object = form->Owner();
  ASSERT_NE(form->CachedCanvas(), nullptr);
  EXPECT_EQ(object.GetComponent<engine::Canvas>(), form->CachedCanvas());
  EXPECT_TRUE(form->CachedCanvas()->OverrideSorting());
  EXPECT_EQ(object.GetComponent<engine::CanvasGroup>(), form->CanvasGroup());
  EXPECT_NE(object.GetComponent<engine::GraphicRaycaster>(), nullptr);
  auto* rect = object.GetComponent<engine::RectTransform>();
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->AnchorMin().x, 0.0f);
  EXPECT_EQ(rect->AnchorMin().y, 0.0f);
  EXPECT_EQ(rect->AnchorMax().x, 1.0f);
  EXPECT_EQ(rect->AnchorMax().y, 1.0f);
  EXPECT_EQ(rect->SizeDelta().x, 0.0f);
  EXPECT_EQ(rect->SizeDelta().y, 0.0f);
  EXPECT_EQ(rect->AnchoredPosition().x, 0.0f);
  EXPECT_EQ(rect->AnchoredPosition().y, 0.0f);
}

TEST_F(UiFormTest, CanvasesFollowTheFormsPlaceInItsGroup) {
  UiForm* below = Open("Test/PlainForm");
  UiForm* form = Open("Test/LayeredForm");
  ASSERT_NE(below, nullptr);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->OriginalDepth(), 5);
  // Group "Default" sits at depth 3 and the form is second from the bottom.
  EXPECT_EQ(form->Depth(), 3 + 200 + 5);
  engine::SceneObject* nested = form->Owner().FindChild("Nested");
  engine::SceneObject* hidden = form->Owner().FindChild("Hidden");
  ASSERT_NE(nested, nullptr);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(nested->GetComponent<engine::Canvas>()->SortingOrder(), 210);
  // Inactive canvases move too, so they are in place when they are shown.
  EXPECT_EQ(hidden->GetComponent<engine::Canvas>()->SortingOrder(), 204);
  EXPECT_EQ(below->Depth(), 3 + 100);

  // Closing the lower form moves the layered one down a position, keeping the offsets.
  below->Close(true);
  EXPECT_EQ(form->Depth(), 3 + 100 + 5);
  EXPECT_EQ(nested->GetComponent<engine::Canvas>()->SortingOrder(), 110);

  // The group's own canvas draws at the group's depth.
  auto* helper = dynamic_cast<Brindle::UiGroupHelper*>(w.ui->GetUiGroup("Default")->Helper());
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->CachedCanvas()->SortingOrder(), 3);
  EXPECT_TRUE(helper->CachedCanvas()->OverrideSorting());
  EXPECT_NE(helper->Owner().GetComponent<engine::GraphicRaycaster>(), nullptr);

  // A new group depth moves the group's canvas and every form in it.
  w.ui->GetUiGroup("Default")->SetDepth(50);
  EXPECT_EQ(helper->CachedCanvas()->SortingOrder(), 50);
  EXPECT_EQ(form->Depth(), 50 + 100 + 5);
  EXPECT_EQ(nested->GetComponent<engine::Canvas>()->SortingOrder(), 157);
}

TEST_F(UiFormTest, OpenFadesInFromZeroOverAThirdOfASecond) {
  UiForm* form = Open("Test/PlainForm");
  ASSERT_NE(form, nullptr);
  const float early = Alpha(form);
  EXPECT_GT(early, 0.0f);
  EXPECT_LT(early, 0.5f);
  w.RunFor(0.1f);
  const float middle = Alpha(form);
  EXPECT_GT(middle, early);
  EXPECT_LT(middle, 1.0f);
  w.RunFor(0.25f);
  EXPECT_EQ(Alpha(form), 1.0f);
}

TEST_F(UiFormTest, CloseFadesOutWhileOpenThenCloses) {
  UiForm* form = Open("Test/PlainForm");
  ASSERT_NE(form, nullptr);
  w.RunFor(0.4f);
  form->Close();
  w.RunFor(0.15f);
  EXPECT_TRUE(IsOpen(form)) << "the form stays open during its fade-out";
  EXPECT_GT(Alpha(form), 0.0f);
  EXPECT_LT(Alpha(form), 1.0f);
  w.RunFor(0.25f);
  EXPECT_FALSE(IsOpen(form));
  EXPECT_FALSE(UIExtension::HasUIForm(w.ui, "Test/PlainForm"));
}

TEST_F(UiFormTest, CloseIgnoringTheFadeClosesAtOnce) {
  UiForm* form = Open("Test/PlainForm");
  ASSERT_NE(form, nullptr);
  form->Close(true);
  EXPECT_FALSE(IsOpen(form));
  EXPECT_FALSE(UIExtension::HasUIForm(w.ui, "Test/PlainForm"));
}

TEST_F(UiFormTest, ResumeDuringTheClosingFadeCancelsTheClose) {
  UiForm* form = Open("Test/PlainForm");
  ASSERT_NE(form, nullptr);
  w.RunFor(0.4f);
  // A form that pauses covered forms goes on top; the lower form starts closing meanwhile.
  UiForm* cover = Open("Test/LayeredForm", "Default", true);
  ASSERT_NE(cover, nullptr);
  form->Close();
  w.RunFor(0.1f);
  const float fading = Alpha(form);
  EXPECT_LT(fading, 1.0f);
  cover->Close(true);  // resumes the lower form
  // The fade-in restarts from 0 and has taken its first step of one frame.
  EXPECT_LT(Alpha(form), 0.1f);
  w.RunFor(0.6f);
  EXPECT_TRUE(IsOpen(form)) << "the resume cancelled the close";
  EXPECT_EQ(Alpha(form), 1.0f);
}

TEST_F(UiFormTest, FormDestroyedDuringItsFadesRunsNothingMore) {
  UiForm* closing = Open("Test/PlainForm");
  UiForm* opening = Open("Test/LayeredForm");
  ASSERT_NE(closing, nullptr);
  ASSERT_NE(opening, nullptr);
  w.RunFor(0.4f);
  closing->Close();
  w.RunFor(0.1f);
  ASSERT_TRUE(IsOpen(closing));
  // One form goes in the middle of its closing fade, the other in the middle of its fade-in.
  opening->OnResume();
  w.RunFor(0.1f);
  engine::LogCapture log;
  w.world->Destroy(closing->Owner());
  w.world->Destroy(opening->Owner());
  w.RunFor(0.6f);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << "nothing tried to close a form that is gone";
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);
  EXPECT_FALSE(UIExtension::HasUIForm(w.ui, "Test/PlainForm"));
  EXPECT_FALSE(UIExtension::HasUIForm(w.ui, "Test/LayeredForm"));
}

}  // namespace

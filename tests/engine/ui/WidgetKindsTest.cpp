/*
 * Turns JSON layouts into widget templates and checks what arrives in the components. The first
 * test loads a form, instantiates it under a canvas, runs a frame and then reads back fields,
 * references and values derived from them. The second loads a layout whose reference has the wrong
 * component type and expects an error list in place of a template.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Clone.h"
#include "engine/scene/Document.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/WidgetKinds.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::SceneObject;

// The inherited constructor registers the widget components before a test body runs, ahead of the
// layouts that name them by kind.
class WidgetKindsTest : public uitest::UiFixture {};

// A form layout as the editor writes it: widgets, their fields and the slider's fill reference.
constexpr const char* FormLayout = R"({
  "name": "Form",
  "components": [
    { "kind": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
    { "kind": "Canvas", "sortingOrder": 3, "overrideSorting": true },
    { "kind": "CanvasGroup", "alpha": 0.5, "interactable": false },
    { "kind": "GraphicRaycaster" }
  ],
  "children": [
    { "name": "Bar",
      "components": [
        { "kind": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0],
          "anchoredPosition": [0, 100], "sizeDelta": [-100, 40] },
        { "kind": "Slider", "minValue": 0, "maxValue": 4, "wholeNumbers": true, "value": 1,
          "fillRect": { "ref": "Bar/Fill", "component": "RectTransform" } } ],
      "children": [
        { "name": "Fill",
          "components": [
            { "kind": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
            { "kind": "UiImage", "color": "#00FF00", "type": 1, "fillMethod": 2, "fillAmount": 3,
              "sprite": { "path": "Assets/Project/UI/bar.png", "rect": { "x": 0, "y": 0, "width": 8, "height": 4 } } } ] } ] },
    { "name": "Caption",
      "components": [ { "kind": "Text", "text": "第{0}关", "fontSize": 60, "alignment": 4, "raycastTarget": false } ] },
    { "name": "Start",
      "components": [
        { "kind": "UiImage" },
        { "kind": "Button", "transition": 1, "targetGraphic": { "ref": "Start", "component": "UiImage" } },
        { "kind": "EventTrigger" } ] }
  ]
})";

TEST_F(WidgetKindsTest, LayoutsAuthorEveryWidgetAndCopiesPointAtTheirOwnParts) {
  std::vector<engine::FieldError> errors;
  auto prototype = engine::LoadTemplateText("Form.prefab", FormLayout, errors);
  // Stops the test here, since the template is dereferenced below; the collected field errors
  // become the failure text.
  ASSERT_NE(prototype, nullptr) << engine::FormatFieldErrors(errors);

  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& form = engine::Instantiate(*prototype, canvas);
  // One frame runs on the copy before derived values such as the sorting order, the fill anchors
  // and the screen rectangle are read.
  Frame();

  auto* formCanvas = form.GetComponent<engine::Canvas>();
  ASSERT_NE(formCanvas, nullptr);
  // The form sits inside a canvas of order 0, yet keeps its own 3 because the layout sets
  // overrideSorting.
  EXPECT_EQ(formCanvas->EffectiveSortingOrder(), 3);
  EXPECT_FALSE(formCanvas->IsRootCanvas());
  // MakeCanvas adds no group, so the form's own group is the only one on the way up and its 0.5
  // comes through unchanged.
  EXPECT_FLOAT_EQ(engine::CanvasGroup::Combined(form).alpha, 0.5f);
  EXPECT_FALSE(engine::CanvasGroup::Combined(form).interactable);

  SceneObject* bar = form.FindChild("Bar");
  SceneObject* fill = form.FindChild("Bar/Fill");
  ASSERT_TRUE(bar != nullptr && fill != nullptr);
  auto* slider = bar->GetComponent<engine::Slider>();
  EXPECT_EQ(slider->FillRect().Get(), fill->GetComponent<engine::RectTransform>());  // the copy's own fill
  // The layout wrote 1 here; the slider replaced it with its position in the range, (1 - 0) / (4 -
  // 0) = 0.25.
  EXPECT_FLOAT_EQ(fill->GetComponent<engine::RectTransform>()->AnchorMax().x, 0.25f);
  // The screen matches the reference size, so units are pixels. The width is 1080 - 100 = 980,
  // centred by the 0.5 pivot: x = 540 - 490 = 50. The bottom anchor and zero pivot put y at the
  // offset, 100.
  uitest::ExpectRect(bar->GetComponent<engine::RectTransform>()->ScreenRect(), {50, 100, 980, 40}, "bar");

  auto* image = fill->GetComponent<engine::UiImage>();
  // Enum fields are written as numbers in the layout: type 1 is Filled and fillMethod 2 is
  // Radial360.
  EXPECT_EQ(image->GetType(), engine::UiImage::Type::Filled);
  EXPECT_EQ(image->GetFillMethod(), engine::UiImage::FillMethod::Radial360);
  EXPECT_EQ(image->FillAmount(), 1.0f);  // 3 was clamped
  // The colour was written without an alpha and comes out opaque.
  EXPECT_EQ(image->GetColor(), (engine::Color{0, 1, 0, 1}));
  EXPECT_EQ(image->GetSprite().path, "Assets/Project/UI/bar.png");
  EXPECT_EQ(image->GetSprite().rect.width, 8.0f);

  auto* text = form.FindChild("Caption")->GetComponent<engine::Text>();
  // The placeholder and the non-ASCII characters must survive loading unchanged.
  EXPECT_EQ(text->GetText(), "第{0}关");
  EXPECT_EQ(text->FontSize(), 60);
  EXPECT_EQ(text->Alignment(), engine::TextAlignment::MiddleCenter);
  EXPECT_FALSE(text->RaycastTarget());

  SceneObject* start = form.FindChild("Start");
  auto* button = start->GetComponent<engine::Button>();
  EXPECT_EQ(button->GetTransition(), engine::Button::Transition::ColorTint);
  // The reference names the button's own object, and in the copy it must lead to the copy's image.
  EXPECT_EQ(button->TargetGraphic().Get(), start->GetComponent<engine::UiImage>());
  EXPECT_NE(start->GetComponent<engine::EventTrigger>(), nullptr);
}

TEST_F(WidgetKindsTest, AReferenceOfTheWrongKindIsALoadErrorNamingTheField) {
  // The reference does find something, as Bar has a UiImage. What fails is the type: fillRect
  // takes a RectTransform.
  const char* layout = R"({ "name": "Form", "children": [
      { "name": "Bar", "components": [ { "kind": "UiImage" },
        { "kind": "Slider", "fillRect": { "ref": "Bar", "component": "UiImage" } } ] } ] })";
  std::vector<engine::FieldError> errors;
  EXPECT_EQ(engine::LoadTemplateText("Bad.prefab", layout, errors), nullptr);
  ASSERT_FALSE(errors.empty());
  const std::string message = engine::FormatFieldErrors(errors);
  // Only the file and field names are looked for, which leaves the rest of the message free to
  // change.
  EXPECT_NE(message.find("Bad.prefab"), std::string::npos) << message;
  EXPECT_NE(message.find("fillRect"), std::string::npos) << message;
}

}  // namespace

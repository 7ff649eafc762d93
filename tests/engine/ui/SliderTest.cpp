/*
 * Drives a Slider through its setters and checks the kept value, the normalized value, the
 * notifications and the anchors of its fill and handle. Any setter that touches the range may move
 * the value too, and listeners hear about it when it really changes. The range tests need no
 * scene, while the fill and handle tests lay out real rectangles, since the slider expresses its
 * value through their anchors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Slider.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::SceneObject;

using engine::RectTransform;
using engine::Slider;

TEST(Slider, ValueStaysWithinItsRange) {
  struct Case {
    const char* name;
    float min;
    float max;
    bool whole;
    float given;
    float kept;
  };
  // Rounding must respect the ends: in 0.5 to 2.5, 2.49 becomes 2 and 0.6 becomes 1. A range given
  // upside down, such as min 1 and max 0, acts as 0 to 1.
  const Case cases[] = {
      {"inside", 0, 1, false, 0.3f, 0.3f},
      {"above", 0, 1, false, 1.5f, 1.0f},
      {"below", 0, 1, false, -2.0f, 0.0f},
      {"whole numbers round", 0, 10, true, 3.6f, 4.0f},
      {"whole numbers keep a fractional end", 0.5f, 2.5f, true, 2.49f, 2.0f},
      {"rounding does not leave the range", 0.5f, 2.5f, true, 0.6f, 1.0f},
      {"max below min", 1, 0, false, 2.0f, 1.0f},
      {"max below min, low side", 1, 0, false, -1.0f, 0.0f},
      {"empty range", 3, 3, false, 7.0f, 3.0f},
  };
  for (const Case& c : cases) {
    Slider slider;
    // For the row 3 to 3, min passes the default max of 1 first, so the setters must cope with a
    // range that is upside down for a moment.
    slider.SetMinValue(c.min);
    slider.SetMaxValue(c.max);
    slider.SetWholeNumbers(c.whole);
    slider.SetValue(c.given);
    EXPECT_FLOAT_EQ(slider.Value(), c.kept) << c.name;
    EXPECT_GE(slider.NormalizedValue(), 0.0f) << c.name;
    EXPECT_LE(slider.NormalizedValue(), 1.0f) << c.name;
  }
  Slider slider;
  slider.SetValue(0.4f);
  // NaN has no place in the range, so the call is ignored and the old value stays.
  slider.SetValue(std::nanf(""));
  EXPECT_FLOAT_EQ(slider.Value(), 0.4f);
}

TEST(Slider, ListenersHearChangesOnly) {
  Slider slider;
  std::vector<float> heard;
  slider.OnValueChanged().AddListener([&](float v) { heard.push_back(v); });
  slider.SetValue(0.5f);
  slider.SetValue(0.5f);  // unchanged
  slider.SetValue(3.0f);  // clamped to 1
  slider.SetValueWithoutNotify(0.2f);
  slider.SetMaxValue(0.1f);  // the range shrinks below the value: it follows, and says so
  // The repeated 0.5 and the silent 0.2 are absent; the last entry is 0.2 pulled down to the new
  // maximum.
  const std::vector<float> expected = {0.5f, 1.0f, 0.1f};
  EXPECT_EQ(heard, expected);
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 1.0f);
  slider.SetMinValue(0.1f);
  EXPECT_EQ(slider.NormalizedValue(), 0.0f);  // no range: no division by zero
}

TEST(Slider, AListenerThatThrowsIsLoggedAndTheOthersStillHear) {
  Slider slider;
  std::vector<float> heard;
  // Added before the recording listener, so an exception that escaped would keep the second one
  // from hearing anything.
  slider.OnValueChanged().AddListener([](float) { throw std::runtime_error("volume not stored"); });
  slider.OnValueChanged().AddListener([&](float v) { heard.push_back(v); });
  engine::LogCapture log;
  slider.SetValue(0.5f);
  slider.SetValue(0.25f);
  EXPECT_EQ(heard, (std::vector<float>{0.5f, 0.25f}));
  // One error per SetValue: the listener that threw stays subscribed and is called again.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "listener threw: volume not stored"));
}

class SliderFillTest : public uitest::UiFixture {};

TEST_F(SliderFillTest, FillAndHandleAnchorsFollowTheValue) {
  SceneObject& canvas = MakeCanvas("Canvas");
  SceneObject& bar = MakeRect(canvas, "Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40});
  SceneObject& fill = MakeRect(bar, "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  SceneObject& handle = MakeRect(bar, "Handle", {0, 0}, {1, 1}, {0, 0}, {20, 0});
  auto& slider = bar.AddComponent<Slider>();
  auto* fillRect = fill.GetComponent<RectTransform>();
  auto* handleRect = handle.GetComponent<RectTransform>();
  slider.SetFillRect(fillRect);
  slider.SetHandleRect(handleRect);
  slider.SetMinValue(10);
  slider.SetMaxValue(20);
  slider.SetValue(12.5f);
  // (12.5 - 10) / (20 - 10) = 0.25. The fill stretches from 0 to that point, while both of the
  // handle's anchors sit on it.
  EXPECT_NEAR(fillRect->AnchorMax().x, 0.25f, 1e-6f);
  EXPECT_EQ(fillRect->AnchorMin().x, 0.0f);
  EXPECT_NEAR(handleRect->AnchorMin().x, 0.25f, 1e-6f);
  EXPECT_NEAR(handleRect->AnchorMax().x, 0.25f, 1e-6f);
  engine::Canvas::UpdateAllLayouts();
  // The bar starts at x = 540 - 200 = 340, and a quarter of its 400 units is 100.
  uitest::ExpectRect(fillRect->ScreenRect(), {340, 940, 100, 40}, "fill up to a quarter");

  // The fill now grows from the right, so its free end is at 1 - 0.25 = 0.75 and its far end
  // returns to 1.
  slider.SetDirection(Slider::Direction::RightToLeft);
  EXPECT_NEAR(fillRect->AnchorMin().x, 0.75f, 1e-6f);
  EXPECT_EQ(fillRect->AnchorMax().x, 1.0f);
  slider.SetDirection(Slider::Direction::BottomToTop);
  EXPECT_NEAR(fillRect->AnchorMax().y, 0.25f, 1e-6f);
  // The horizontal axis must be stretched fully again, or the vertical fill would keep a narrowed
  // width.
  EXPECT_EQ(fillRect->AnchorMax().x, 1.0f);
}

}  // namespace

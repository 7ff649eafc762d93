// Canvases drawn through the renderer's overlay onto an offscreen 540 × 960 frame and read back.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color;
using engine::Image;
using engine::SceneObject;
using engine::UiImage;
using engine::Vec2;
using rendertest::At;
using rendertest::Describe;
using rendertest::Near;
using rendertest::Rgba;

// Top-left pixel rectangle of the frame.
struct PixelBox {
  // With exclusive ends a width is simply x1 - x0, and boxes that share an edge have no pixel in
  // common.
  int x0, y0, x1, y1;  // x1, y1 exclusive
};

// Tests build a scene, call Frame() to render it and compare pixels of the returned image. Canvas
// units are halved on the way to pixels, and y turns over: scene positions grow upwards, image
// rows downwards. A point (x, y) from the canvas centre is therefore at pixel (270 + x / 2, 480 -
// y / 2).
class UiDrawTest : public rendertest::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    engine::Input::Reset();
    // The 540 × 960 frame holds the 1080 × 1920 reference canvas at half size.
    engine::Input::SetScreenSize(Width, Height);
    // Made after the base fixture and the screen size are ready; TearDown undoes the steps in
    // reverse.
    ui = std::make_unique<engine::UiSystem>();
  }
  void TearDown() override {
    // The interface goes before the base fixture takes down what it was drawn with.
    ui.reset();
    engine::Input::Reset();
    RenderFixture::TearDown();
  }

  // The scaler keeps its default reference, so the factor is 0.5 for both width and height and the
  // match setting makes no difference. No raycaster is added, as these tests only look at pixels.
  SceneObject& MakeCanvas(const std::string& name, int order) {
    SceneObject& object = scene.CreateObject(name);
    object.AddComponent<engine::Canvas>().SetSortingOrder(order);
    object.AddComponent<engine::CanvasScaler>();
    return object;
  }
  static SceneObject& MakeRect(SceneObject& parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                               Vec2 position, Vec2 size) {
    SceneObject& object = parent.CreateChild(name);
    // The pivot is left at its default, the centre, so `position` moves the middle of the
    // rectangle.
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchorMin(anchorMin);
    rect.SetAnchorMax(anchorMax);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return object;
  }
  // A plain colour image of `size` canvas units centred `position` units from the parent's centre.
  static UiImage& MakeImage(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size,
                            Color color) {
    auto& image = MakeRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size).AddComponent<UiImage>();
    image.SetColor(color);
    return image;
  }

  // The frame is cleared to opaque black, so a widget drawn in plain black would pass for
  // background.
  static bool IsBackground(Rgba p) { return Near(p, {0, 0, 0, 255}); }
  // Pixels of `box` matching `pred`, and the share of the box they make up.
  template <class Pred>
  static int Count(const Image& frame, PixelBox box, Pred pred) {
    int n = 0;
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x) n += pred(At(frame, x, y)) ? 1 : 0;
    return n;
  }
  // Tests compare Count with this for equality when every pixel of a box has to match.
  static int Area(PixelBox b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }
  // Pixels anywhere outside `box` that are not the background.
  static int InkOutside(const Image& frame, PixelBox box) {
    // Looks over the whole frame, which also catches a widget drawn in a quite different place.
    int n = 0;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const bool inside = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
        if (!inside && !IsBackground(At(frame, x, y))) ++n;
      }
    }
    return n;
  }

  // Owned by the fixture and released explicitly in TearDown, since a member would otherwise
  // outlive the base's TearDown.
  std::unique_ptr<engine::UiSystem> ui;
};

const auto IsRed = [](Rgba p) { return Near(p, {255, 0, 0, 255}, 8); };
const auto IsGreen = [](Rgba p) { return Near(p, {0, 255, 0, 255}, 8); };

TEST_F(UiDrawTest, HorizontalFillOfAHalfDrawsTheLeftHalfOnly) {
  // 200 × 100 canvas units at the centre: 100 × 50 pixels from (220, 455).
  UiImage& image = MakeImage(MakeCanvas("Canvas", 0), "Bar", {0, 0}, {200, 100}, {1, 0, 0, 1});
  image.SetType(UiImage::Type::Filled);
  image.SetFillAmount(0.5f);
  const Image frame = Frame();
  // Both boxes stay 2 pixels away from the image's edges and from the split at x = 270, where a
  // pixel may be partly covered.
  const PixelBox left{222, 457, 268, 503};
  const PixelBox right{272, 457, 318, 503};
  EXPECT_EQ(Count(frame, left, IsRed), Area(left));
  EXPECT_EQ(Count(frame, right, IsBackground), Area(right))
      << "at (300, 480): " << Describe(At(frame, 300, 480));
  // The filled half ends at x = 270; one more column is allowed for rounding.
  EXPECT_EQ(InkOutside(frame, {220, 455, 271, 505}), 0);

  // A quarter pie from the top, clockwise: the upper right quadrant (y grows downwards here).
  image.SetFillMethod(UiImage::FillMethod::Radial360);
  // Origin 2 is the top. The direction is not set, so the test also relies on clockwise being the
  // default.
  image.SetFillOrigin(2);
  image.SetFillAmount(0.25f);
  const Image pie = Frame();
  const PixelBox upperRight{275, 460, 315, 476};  // clear of the diagonal's ends
  EXPECT_EQ(Count(pie, upperRight, IsRed), Area(upperRight));
  // The quadrant covers 270 to 320 by 455 to 480, with a pixel of slack on the right and at the
  // bottom.
  EXPECT_EQ(InkOutside(pie, {270, 455, 321, 481}), 0);
}

TEST_F(UiDrawTest, SliderShowsItsFillUpToItsValue) {
  SceneObject& canvas = MakeCanvas("Canvas", 0);
  // A 800 × 40 bar (400 × 20 pixels from (70, 470)); the fill stretches inside it.
  SceneObject& bar = MakeRect(canvas, "Slider", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 40});
  SceneObject& fill = MakeRect(bar, "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  fill.AddComponent<UiImage>().SetColor({0, 1, 0, 1});
  auto& slider = bar.AddComponent<engine::Slider>();
  slider.SetFillRect(fill.GetComponent<engine::RectTransform>());
  // The default range is 0 to 1, so 0.3 of the 400 pixels is filled, from x = 70 to 190. The boxes
  // below stop at 188 and start at 192 to keep clear of that edge.
  slider.SetValue(0.3f);  // 120 pixels
  const Image frame = Frame();
  const PixelBox filled{72, 472, 188, 488};
  const PixelBox empty{192, 472, 468, 488};
  EXPECT_EQ(Count(frame, filled, IsGreen), Area(filled));
  EXPECT_EQ(Count(frame, empty, IsBackground), Area(empty));
}

TEST_F(UiDrawTest, TextDrawsInsideItsRectangle) {
  SceneObject& canvas = MakeCanvas("Canvas", 0);
  // 400 × 120 canvas units: 200 × 60 pixels from (170, 450).
  SceneObject& caption = MakeRect(canvas, "Caption", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 120});
  auto& text = caption.AddComponent<engine::Text>();
  text.SetText("第12关");
  text.SetFontSize(80);
  text.SetAlignment(engine::TextAlignment::MiddleCenter);
  text.SetColor({1, 1, 1, 1});
  const Image frame = Frame();
  const PixelBox box{170, 450, 370, 510};
  // Counts faint edge pixels as ink too, since anything that is not background matches. The check
  // asks for 200 of the box's 12000 pixels, enough to tell real glyphs from a stray mark without
  // depending on the font.
  const int ink = Count(frame, box, [](Rgba p) { return !IsBackground(p); });
  EXPECT_GT(ink, 200) << "the caption drew almost nothing";
  EXPECT_EQ(InkOutside(frame, box), 0);
  // Centred: ink on both sides of the middle.
  EXPECT_GT(Count(frame, {170, 450, 270, 510}, [](Rgba p) { return !IsBackground(p); }), 50);
  EXPECT_GT(Count(frame, {270, 450, 370, 510}, [](Rgba p) { return !IsBackground(p); }), 50);
}

TEST_F(UiDrawTest, CanvasGroupAtAlphaZeroHidesItsWidgetsAndOrderDecidesWhatIsOnTop) {
  // The front canvas is created first, so going by the hierarchy alone would put it underneath;
  // its sorting order has to win.
  SceneObject& front = MakeCanvas("Front", 2);
  SceneObject& back = MakeCanvas("Back", 1);
  MakeImage(front, "Green", {0, 0}, {200, 200}, {0, 1, 0, 1});
  MakeImage(back, "Red", {0, 0}, {400, 400}, {1, 0, 0, 1});
  Image frame = Frame();
  // The centre is covered by both images. Green spans x = 220 to 320 and red 170 to 370, so x =
  // 190 shows red alone.
  EXPECT_TRUE(IsGreen(At(frame, 270, 480))) << Describe(At(frame, 270, 480));
  EXPECT_TRUE(IsRed(At(frame, 190, 480))) << Describe(At(frame, 190, 480));

  auto& group = front.AddComponent<engine::CanvasGroup>();
  group.SetAlpha(0.0f);
  frame = Frame();
  EXPECT_TRUE(IsRed(At(frame, 270, 480))) << Describe(At(frame, 270, 480));

  group.SetAlpha(0.5f);  // half over red: a blend of the two
  frame = Frame();
  const Rgba blended = At(frame, 270, 480);
  // Half of green over half of red gives 127.5 in both channels.
  EXPECT_TRUE(Near(blended, {128, 128, 0, 255}, 10)) << Describe(blended);

  // Stops the whole interface: the red image, which no group has faded, must vanish as well.
  ui->SetDrawing(false);
  frame = Frame();
  EXPECT_TRUE(IsBackground(At(frame, 270, 480)));
}

// Widgets keep their geometry between frames; each kind of change must still show in the very
// next frame, not a stale picture. Each step changes one thing on a warm widget.
TEST_F(UiDrawTest, AnImageChangeShowsInTheNextFrame) {
  SceneObject& canvas = MakeCanvas("Canvas", 0);
  // A parent without a size of its own, so the steps can move and scale the image from above.
  // Being 0 × 0 it does not cut the image off.
  SceneObject& holder = MakeRect(canvas, "Holder", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // 200 × 200 canvas units at the centre: 100 × 100 pixels from (220, 430).
  UiImage& image = MakeImage(holder, "Box", {0, 0}, {200, 200}, {1, 0, 0, 1});
  engine::RectTransform& rect = image.GetRectTransform();
  engine::Transform& moved = holder.GetTransform();
  // One entry of the table: a change to run and a single pixel to look at in the frame drawn right
  // after it.
  struct Step {
    const char* what;
    std::function<void()> change;
    int x, y;                      // a pixel that must now show
    std::function<bool(Rgba)> is;  // what it must show
  };
  const auto isBlue = [](Rgba p) { return Near(p, {0, 0, 255, 255}, 8); };
  const auto isDarkRed = [](Rgba p) { return Near(p, {128, 0, 0, 255}, 8); };
  // The steps build on each other, so their order matters and a new one has to start from what the
  // last one left. Where a change moves the image away, one step checks that the old place is
  // empty, and a step with no change then checks the new place.
  const Step steps[] = {
      {"colour",
       [&] {
         image.SetColor({0, 1, 0, 1});
       },
       270, 480, IsGreen},
      {"tint",
       [&] {
         // The tint multiplies the colour: green 255 * 0.5 is about 128.
         image.SetTint({0.5f, 0.5f, 0.5f, 1});
       },
       270, 480,
       [](Rgba p) {
         return Near(p, {0, 128, 0, 255}, 8);
       }},
      {"tint back and colour",
       [&] {
         // Both are set in one step, as a tint left at 0.5 would turn the blue into half blue.
         image.SetTint(Color::White());
         image.SetColor({0, 0, 1, 1});
       },
       270, 480, isBlue},
      {"size",
       [&] {
         // 400 units are 200 pixels, so the image now spans x = 170 to 370 and x = 180 is newly
         // covered.
         rect.SetSizeDelta({400, 200});
       },
       180, 480, isBlue},
      {"anchored position",
       [&] {
         // 300 units up are 150 pixels, which takes the centre from y = 480 to 330.
         rect.SetAnchoredPosition({0, 300});
       },
       270, 480, IsBackground},
      {"anchored position shows the new place", [] {}, 270, 330, isBlue},
      // 100 canvas units to the right: 50 pixels.
      {"parent's transform",
       [&] {
         // The image now spans x = 220 to 420, so x = 410 is covered only if the parent's move
         // reached it.
         moved.SetLocalPosition(moved.LocalPosition() + engine::Vec3{100, 0, 0});
       },
       410, 330, isBlue},
      {"parent's scale",
       [&] {
         // The holder's pivot is at pixel (320, 480). Half the scale halves the image's offset as
         // well as its size: its centre comes down to (320, 405), and it spans 270 to 370 by 380
         // to 430.
         moved.SetLocalScale({0.5f, 0.5f, 1});
       },
       410, 330, IsBackground},
      {"parent's scale shows the new size", [] {}, 350, 420, isBlue},
      {"parent's scale back",
       [&] {
         moved.SetLocalScale({1, 1, 1});
       },
       410, 330, isBlue},
      {"fill",
       [&] {
         // The default horizontal fill starts at the left, so half of it leaves x = 320 to 420
         // empty.
         image.SetType(UiImage::Type::Filled);
         image.SetFillAmount(0.5f);
       },
       410, 330, IsBackground},
      {"fill amount", [&] { image.SetFillAmount(1.0f); }, 410, 330, isBlue},
      {"fill method",
       [&] {
         // A vertical fill starts at the bottom by default. Half of it covers y = 330 to 380 and
         // leaves y = 300 empty, until origin 1 makes it start at the top.
         image.SetFillMethod(UiImage::FillMethod::Vertical);
         image.SetFillAmount(0.5f);
       },
       300, 300, IsBackground},
      {"fill origin", [&] { image.SetFillOrigin(1); }, 300, 300, isBlue},
      {"disabled", [&] { image.SetEnabled(false); }, 300, 300, IsBackground},
      {"enabled", [&] { image.SetEnabled(true); }, 300, 300, isBlue},
      {"inactive", [&] { image.Owner().SetActive(false); }, 300, 300, IsBackground},
      {"active", [&] { image.Owner().SetActive(true); }, 300, 300, isBlue},
      {"colour alpha",
       [&] {
         // Half blue over the black background gives about 128.
         image.SetColor({0, 0, 1, 0.5f});
       },
       300, 300,
       [](Rgba p) {
         return Near(p, {0, 0, 128, 255}, 8);
       }},
      {"colour alpha zero",
       [&] {
         // The hue changes while the image becomes invisible, so the next step would reveal a blue
         // kept from before.
         image.SetColor({1, 0, 0, 0});
       },
       300, 300, IsBackground},
      {"colour alpha back",
       [&] {
         image.SetColor({1, 0, 0, 0.5f});
       },
       300, 300, isDarkRed},
  };
  // The warm-up frame: from here on there is kept geometry that could go stale.
  Frame();
  for (const Step& step : steps) {
    step.change();
    const Image frame = Frame();
    EXPECT_TRUE(step.is(At(frame, step.x, step.y)))
        << "after a change of " << step.what << ", at (" << step.x << ", " << step.y
        << "): " << Describe(At(frame, step.x, step.y));
  }
}

TEST_F(UiDrawTest, ATextChangeShowsInTheNextFrame) {
  SceneObject& canvas = MakeCanvas("Canvas", 0);
  // 400 × 120 canvas units: 200 × 60 pixels from (170, 450).
  SceneObject& caption = MakeRect(canvas, "Caption", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 120});
  auto& text = caption.AddComponent<engine::Text>();
  text.SetText("12");
  text.SetFontSize(80);
  text.SetAlignment(engine::TextAlignment::MiddleLeft);
  const auto ink = [](const Image& frame, PixelBox box) {
    return Count(frame, box, [](Rgba p) { return !IsBackground(p); });
  };
  const PixelBox left{170, 440, 270, 520};
  const PixelBox right{270, 440, 370, 520};
  Image frame = Frame();
  // The later checks compare against this state, so without ink on the left there is nothing worth
  // comparing.
  ASSERT_GT(ink(frame, left), 50);
  EXPECT_EQ(ink(frame, right), 0);

  text.SetAlignment(engine::TextAlignment::MiddleRight);
  frame = Frame();
  EXPECT_EQ(ink(frame, left), 0) << "the text stayed where its old alignment put it";
  EXPECT_GT(ink(frame, right), 50);

  // Taken before the size changes. Going from 80 to 110 makes glyph area grow by about 1.375 *
  // 1.375 = 1.89, so 1.5 times the ink shows the growth with room for rounding.
  const int small = ink(frame, right);
  text.SetFontSize(110);
  frame = Frame();
  EXPECT_GT(ink(frame, right), small * 3 / 2) << "the text kept its old size";

  // Still aligned to the right, the longer text must now reach past the middle into the left half.
  text.SetText("12 12 12");
  frame = Frame();
  EXPECT_GT(ink(frame, left), 50) << "the text kept its old characters";

  text.SetColor({1, 0, 0, 1});
  frame = Frame();
  EXPECT_EQ(Count(frame, {170, 440, 370, 520}, IsRed) > 50, true) << "the text kept its old colour";

  // The canvas's scale changes the size glyphs are made at and where they go.
  canvas.GetComponent<engine::CanvasScaler>()->SetReferenceResolution({2160, 3840});
  frame = Frame();
  EXPECT_EQ(ink(frame, {0, 0, 540, 400}), 0);
  EXPECT_GT(ink(frame, {220, 465, 320, 495}), 20) << "the text did not follow the canvas's new scale";
  EXPECT_EQ(ink(frame, {325, 440, 380, 520}), 0) << "the text kept its size at the old canvas scale";

  text.SetText("");
  frame = Frame();
  EXPECT_EQ(ink(frame, {0, 0, Width, Height}), 0) << "an emptied text still shows";
}

TEST_F(UiDrawTest, ASortingOrderChangeShowsInTheNextFrame) {
  SceneObject& front = MakeCanvas("Front", 2);
  SceneObject& back = MakeCanvas("Back", 1);
  MakeImage(front, "Green", {0, 0}, {200, 200}, {0, 1, 0, 1});
  // Same place and size as the green image, so one hides the other completely and the centre pixel
  // tells which canvas is on top.
  MakeImage(back, "Red", {0, 0}, {200, 200}, {1, 0, 0, 1});
  EXPECT_TRUE(IsGreen(At(Frame(), 270, 480)));
  back.GetComponent<engine::Canvas>()->SetSortingOrder(3);
  EXPECT_TRUE(IsRed(At(Frame(), 270, 480))) << "the canvases kept their old order";
}

// The interface keeps its layout, rectangles and draw list while nothing changes; each change
// to the trees, the rectangles' inputs or a widget's own Transform shows in the very next frame.
TEST_F(UiDrawTest, AKeptInterfaceShowsEveryChangeOfItsTreesInTheNextFrame) {
  SceneObject& canvas = MakeCanvas("Canvas", 0);
  SceneObject& left = MakeRect(canvas, "Left", {0.5f, 0.5f}, {0.5f, 0.5f}, {-300, 0}, {200, 200});
  SceneObject& right = MakeRect(canvas, "Right", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 0}, {200, 200});
  // Stretched over its holder: it follows the holder's size.
  auto& image = MakeRect(left, "Box", {0, 0}, {1, 1}, {0, 0}, {0, 0}).AddComponent<UiImage>();
  image.SetColor({1, 0, 0, 1});
  auto& group = left.AddComponent<engine::CanvasGroup>();
  // Set by the step that creates the widget and used by the one that destroys it. It is not valid
  // after that, so later steps must not touch it.
  SceneObject* added = nullptr;
  // Canvas units (x, y) from the centre, on the 540 × 960 frame at half the reference size.
  const auto pixel = [](float x, float y) {
    return std::pair{270 + static_cast<int>(x / 2), 480 - static_cast<int>(y / 2)};
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::pair<int, int> at;
    std::function<bool(Rgba)> is;
  };
  // Steps add up, as in the image test above. The first changes nothing and draws the frame that
  // fills the kept state, so no separate warm-up is needed.
  const Step steps[] = {
      {"nothing yet", [] {}, pixel(-300, 0), IsRed},
      {"the widget's own Transform moved (a tween)",
       [&] {
         // The box leaves its holder's middle without any layout input being touched; only its
         // Transform knows.
         image.GetTransform().SetLocalPosition({0, 300, 0});
       },
       pixel(-300, 300), IsRed},
      {"and it left its old place", [] {}, pixel(-300, 0), IsBackground},
      {"its holder grew",
       [&] {
         // The holder now reaches from -600 to 0, and the stretched box with it. Before, the box
         // ended at -200, so x = -100 is new.
         left.GetComponent<engine::RectTransform>()->SetSizeDelta({600, 200});
       },
       pixel(-100, 300), IsRed},
      {"it moved to another holder", [&] { image.Owner().SetParent(&right, false); }, pixel(300, 300), IsRed},
      {"a new widget",
       [&] {
         // Goes to the middle of the left holder, which the box left empty when it moved away.
         added = &MakeImage(left, "New", {0, 0}, {100, 100}, {0, 1, 0, 1}).Owner();
       },
       pixel(-300, 0), IsGreen},
      {"its group faded out", [&] { group.SetAlpha(0); }, pixel(-300, 0), IsBackground},
      {"and in", [&] { group.SetAlpha(1); }, pixel(-300, 0), IsGreen},
      {"groups on the canvas and on a holder that ignores the groups above it",
       [&] {
         // Nothing looks different yet: this step prepares the next, where the canvas fades and
         // only the box under `right` may stay.
         canvas.AddComponent<engine::CanvasGroup>();
         right.AddComponent<engine::CanvasGroup>().SetIgnoreParentGroups(true);
       },
       pixel(300, 300), IsRed},
      {"the canvas faded out: the holder that ignores it stays",
       [&] { canvas.GetComponent<engine::CanvasGroup>()->SetAlpha(0); }, pixel(300, 300), IsRed},
      {"and the rest went with the canvas", [] {}, pixel(-300, 0), IsBackground},
      {"the canvas faded in", [&] { canvas.GetComponent<engine::CanvasGroup>()->SetAlpha(1); },
       pixel(-300, 0), IsGreen},
      {"the new widget destroyed",
       [&] {
         // Destroy only requests it. A frame with no time passing carries it out, so nothing else
         // moves.
         world->Destroy(*added);
         world->RunFrame(0.0f);  // destruction runs at the end of the frame
       },
       pixel(-300, 0), IsBackground},
      {"the canvas disabled", [&] { canvas.GetComponent<engine::Canvas>()->SetEnabled(false); },
       pixel(300, 300), IsBackground},
      {"and enabled", [&] { canvas.GetComponent<engine::Canvas>()->SetEnabled(true); }, pixel(300, 300),
       IsRed},
      // A reference twice as tall halves every canvas unit on this screen (matching the height).
      {"the scaler's reference",
       [&] {
         auto& scaler = *canvas.GetComponent<engine::CanvasScaler>();
         // The height has to decide: 960 / 3840 = 0.25, while the width would still give 540 /
         // 1080 = 0.5. At 0.25 the box's centre (300, 300) lands at pixel (345, 405).
         scaler.SetMatchWidthOrHeight(1);
         scaler.SetReferenceResolution({1080, 3840});
       },
       {270 + 150 / 2, 480 - 300 / 4},
       IsRed},
  };
  for (const Step& step : steps) {
    step.change();
    const Image frame = Frame();
    const Rgba seen = At(frame, step.at.first, step.at.second);
    EXPECT_TRUE(step.is(seen)) << step.what << ", at (" << step.at.first << ", " << step.at.second
                               << "): " << Describe(seen);
  }
}

// A warm interface of images and texts: drawing it again makes no allocation of our own.
TEST_F(UiDrawTest, WarmFramesOfAnInterfaceAllocateNothing) {
  SceneObject& canvas = MakeCanvas("Canvas", 0);
  for (int i = 0; i < 8; ++i) {
    // Rows run from -700 to 700 in steps of 200, so the 150-high panels neither touch each other
    // nor leave the canvas.
    const float y = -700.0f + 200.0f * static_cast<float>(i);
    MakeImage(canvas, "Panel", {0, y}, {600, 150}, {0.1f, 0.1f, 0.3f, 0.7f});
    SceneObject& caption = MakeRect(canvas, "Caption", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {600, 150});
    auto& text = caption.AddComponent<engine::Text>();
    // Each caption differs, so the eight texts have different glyphs to keep rather than one
    // shared result.
    text.SetText("第" + std::to_string(i + 1) + "关 " + std::to_string(100 * i));
    text.SetFontSize(60);
  }
  EXPECT_EQ(OwnAllocationsOfWarmFrames(), 0u);
  // Guards the check above, which would also hold if nothing at all were drawn.
  EXPECT_GT(renderer->DrawCalls(), 0);
}

}  // namespace

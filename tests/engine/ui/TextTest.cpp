/*
 * Gives a Text component content, alignment and font settings, then inspects the vertices that
 * BuildGeometry produces instead of drawn pixels. Positions are in the text box's own space around
 * its centre, so alignment shows in the bounds of those vertices. The remaining tests cover line
 * breaks, malformed UTF-8, empty content and a font that cannot be loaded, none of which may stop
 * the caller.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::SceneObject;
using engine::TextAlignment;
using engine::UiVertex;
using engine::Vec2;

class TextTest : public uitest::UiFixture {
 protected:
  // A 600 × 300 text box centred on the canvas: its own space spans -300..300 by -150..150.
  engine::Text& MakeText(const std::string& content) {
    SceneObject& object =
        MakeRect(MakeCanvas("Canvas"), "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 300});
    auto& text = object.AddComponent<engine::Text>();
    text.SetText(content);
    text.SetFontSize(40);
    return text;
  }
  struct Bounds {
    // Starts inside out, so the first vertex sets both corners. Text without vertices leaves lo
    // above hi, which callers can test for.
    Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec2 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  };
  static Bounds Measure(engine::Text& text) {
    std::vector<UiVertex> vertices;
    text.BuildGeometry(vertices);
    Bounds b;
    for (const UiVertex& v : vertices) {
      b.lo = {std::fmin(b.lo.x, v.position.x), std::fmin(b.lo.y, v.position.y)};
      b.hi = {std::fmax(b.hi.x, v.position.x), std::fmax(b.hi.y, v.position.y)};
    }
    return b;
  }
};

TEST_F(TextTest, AlignmentPlacesTheLinesInTheRectangle) {
  struct Case {
    TextAlignment alignment;
    int horizontal;  // -1 left, 0 centre, 1 right
    int vertical;    // 1 upper, 0 middle, -1 lower
  };
  const Case cases[] = {
      {TextAlignment::UpperLeft, -1, 1},   {TextAlignment::UpperRight, 1, 1},
      {TextAlignment::MiddleCenter, 0, 0}, {TextAlignment::LowerLeft, -1, -1},
      {TextAlignment::LowerCenter, 0, -1}, {TextAlignment::MiddleRight, 1, 0},
  };
  engine::Text& text = MakeText("Ag 第12关");
  for (const Case& c : cases) {
    text.SetAlignment(c.alignment);
    const Bounds b = Measure(text);
    const std::string what = "alignment " + std::to_string(static_cast<int>(c.alignment));
    // Without vertices the bounds are inside out and the checks below mean nothing, so the test
    // ends here.
    ASSERT_LT(b.lo.x, b.hi.x) << what;
    EXPECT_GE(b.lo.x, -302.0f) << what;  // a pixel of glyph rounding either way
    EXPECT_LE(b.hi.x, 302.0f) << what;
    EXPECT_GE(b.lo.y, -152.0f) << what;
    EXPECT_LE(b.hi.y, 152.0f) << what;
    const float centreX = (b.lo.x + b.hi.x) * 0.5f;
    const float centreY = (b.lo.y + b.hi.y) * 0.5f;
    if (c.horizontal < 0) {
      // Within 10 units of the box's edge. The vertical checks allow 30, as glyphs need not fill
      // their line up to the top or bottom.
      EXPECT_LT(b.lo.x, -290.0f) << what;
    }
    if (c.horizontal > 0) {
      EXPECT_GT(b.hi.x, 290.0f) << what;
    }
    if (c.horizontal == 0) {
      EXPECT_NEAR(centreX, 0.0f, 10.0f) << what;
    }
    if (c.vertical > 0) {
      EXPECT_GT(b.hi.y, 120.0f) << what;
    }
    if (c.vertical < 0) {
      EXPECT_LT(b.lo.y, -120.0f) << what;
    }
    if (c.vertical == 0) {
      // Looser than the horizontal tolerance, because the ink of a line need not be centred in its
      // height.
      EXPECT_NEAR(centreY, 0.0f, 15.0f) << what;
    }
  }
}

TEST_F(TextTest, LinesBreakAtNewlinesAndBadBytesDoNotStopTheText) {
  engine::Text& text = MakeText("12");
  const Bounds one = Measure(text);
  text.SetText("12\n34");
  const Bounds two = Measure(text);
  // The second line adds a whole line step to the height; 1.8 leaves some room below a doubling.
  EXPECT_GT(two.hi.y - two.lo.y, 1.8f * (one.hi.y - one.lo.y));
  EXPECT_NEAR(two.hi.x - two.lo.x, one.hi.x - one.lo.x, 8.0f);  // as wide as its widest line

  // The literal is split because a hex escape takes in every hex digit after it: "\xfe2" would be
  // read as one number.
  text.SetText(std::string("1\xff\xfe") + "2");
  std::vector<UiVertex> vertices;
  text.BuildGeometry(vertices);
  // A glyph is two triangles, so six vertices; the bad bytes may add glyphs of their own.
  EXPECT_GE(vertices.size(), 12u);  // both digits at least

  text.SetText("");
  vertices.clear();
  text.BuildGeometry(vertices);
  EXPECT_TRUE(vertices.empty());
}

TEST_F(TextTest, AFontThatCannotBeLoadedDrawsNothingAndSaysSo) {
  // Capturing starts before the bad path is set, so the warning is caught whenever the load is
  // tried.
  engine::LogCapture log;
  engine::Text& text = MakeText("12");
  text.SetFontPath("/nonexistent/font.ttf");
  std::vector<UiVertex> vertices;
  text.BuildGeometry(vertices);
  EXPECT_TRUE(vertices.empty());
  EXPECT_EQ(text.MainTexture(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "/nonexistent/font.ttf"));
}

}  // namespace

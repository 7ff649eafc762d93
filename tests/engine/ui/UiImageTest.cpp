/*
 * Measures the triangles a UiImage builds instead of comparing its vertices one by one, so the
 * checks hold however a fill is cut up. MakeFilled sets up an image on a fresh canvas,
 * BuildGeometry fills a vertex list, and Measure reduces that list to an area and a bounding box
 * to compare with hand-worked numbers. Fill amount clamping and sizing from a picture on disk are
 * checked separately, through the image's getter and its rectangle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/ui/UiImage.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TempDir.h"

namespace {

using engine::UiImage;
using engine::UiVertex;
using engine::Vec2;

class UiImageTest : public uitest::UiFixture {
 protected:
  // A 100 × 100 image (or `size`) centred on the canvas; its own space spans -50..50.
  UiImage& MakeFilled(UiImage::FillMethod method, int origin, float amount, bool clockwise = true,
                      Vec2 size = {100, 100}) {
    // Each call adds another root canvas to the fixture's world, so a loop over cases gets a new
    // image every time and no setting carries over from the case before.
    UiImage& image = MakeImage(MakeCanvas("Canvas"), "Image", {0, 0}, size);
    image.SetType(UiImage::Type::Filled);
    image.SetFillMethod(method);
    image.SetFillOrigin(origin);
    image.SetFillClockwise(clockwise);
    image.SetFillAmount(amount);
    return image;
  }
};

// The box starts inside out, so the first vertex replaces both corners. With no vertices it stays
// inverted and the area stays 0.
struct Shape {
  float area = 0;
  Vec2 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec2 hi{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
};

Shape Measure(const std::vector<UiVertex>& vertices) {
  Shape s;
  // This check doesn't stop the test, so the loop below tests i + 2 and skips an incomplete last
  // triangle instead of reading past the end.
  EXPECT_EQ(vertices.size() % 3, 0u);
  for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
    const Vec2 a = vertices[i].position;
    const Vec2 b = vertices[i + 1].position;
    const Vec2 c = vertices[i + 2].position;
    // Half the cross product, made positive so winding doesn't matter: (-50, -50), (0, -50), (0,
    // 50) gives 50 * 100 / 2 = 2500. Overlapping triangles count twice, so an overlap shows up as
    // too large an area.
    s.area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  for (const UiVertex& v : vertices) {
    s.lo = {std::fmin(s.lo.x, v.position.x), std::fmin(s.lo.y, v.position.y)};
    s.hi = {std::fmax(s.hi.x, v.position.x), std::fmax(s.hi.y, v.position.y)};
  }
  return s;
}

struct FillCase {
  const char* name{};
  UiImage::FillMethod method{};
  int origin{};
  float amount{};
  bool clockwise{};
  float area{};
  Vec2 lo;
  Vec2 hi;
};

TEST_F(UiImageTest, FillAmountCoversThePartFromTheOrigin) {
  using M = UiImage::FillMethod;
  // Y points up. Radial origins run 0 bottom, 1 right, 2 top, 3 left; a clockwise quarter from the
  // top is therefore the upper right, {0, 0} to {50, 50}. Three quarters has the same box as a
  // full fill, so only its area, 7500, tells them apart.
  const FillCase cases[] = {
      {"horizontal half from the left", M::Horizontal, 0, 0.5f, true, 5000, {-50, -50}, {0, 50}},
      {"horizontal quarter from the right", M::Horizontal, 1, 0.25f, true, 2500, {25, -50}, {50, 50}},
      {"vertical half from the top", M::Vertical, 1, 0.5f, true, 5000, {-50, 0}, {50, 50}},
      {"vertical full", M::Vertical, 0, 1.0f, true, 10000, {-50, -50}, {50, 50}},
      {"radial quarter from the top, clockwise", M::Radial360, 2, 0.25f, true, 2500, {0, 0}, {50, 50}},
      {"radial half from the bottom, counter-clockwise",
       M::Radial360,
       0,
       0.5f,
       false,
       5000,
       {0, -50},
       {50, 50}},
      {"radial three quarters from the left, clockwise",
       M::Radial360,
       3,
       0.75f,
       true,
       7500,
       {-50, -50},
       {50, 50}},
      {"radial full", M::Radial360, 0, 1.0f, true, 10000, {-50, -50}, {50, 50}},
      {"radial origin out of range starts at the bottom",
       M::Radial360,
       7,
       0.5f,
       false,
       5000,
       {0, -50},
       {50, 50}},
  };
  for (const FillCase& c : cases) {
    UiImage& image = MakeFilled(c.method, c.origin, c.amount, c.clockwise);
    std::vector<UiVertex> vertices;
    image.BuildGeometry(vertices);
    const Shape s = Measure(vertices);
    EXPECT_NEAR(s.area, c.area, 0.5f) << c.name;
    EXPECT_NEAR(s.lo.x, c.lo.x, 0.01f) << c.name;
    EXPECT_NEAR(s.lo.y, c.lo.y, 0.01f) << c.name;
    EXPECT_NEAR(s.hi.x, c.hi.x, 0.01f) << c.name;
    EXPECT_NEAR(s.hi.y, c.hi.y, 0.01f) << c.name;
  }
}

TEST_F(UiImageTest, RadialFillOfAWideRectangleTurnsAtItsCorners) {
  // 200 × 100 from the right edge, counter-clockwise, an eighth: 45° passes the corner at 26.6°.
  UiImage& image = MakeFilled(UiImage::FillMethod::Radial360, 1, 0.125f, false, {200, 100});
  std::vector<UiVertex> vertices;
  image.BuildGeometry(vertices);
  // The sweep covers (0, 0), (100, 0), (100, 50), which is 2500, then (0, 0), (100, 50), (50, 50),
  // which is 1250. A fill that cut straight across the corner would come out smaller.
  EXPECT_NEAR(Measure(vertices).area, 3750.0f, 0.5f);
}

TEST_F(UiImageTest, NothingIsFilledAtZeroAndTextureCoordinatesFollowTheFill) {
  UiImage& image = MakeFilled(UiImage::FillMethod::Horizontal, 0, 0.0f);
  std::vector<UiVertex> vertices;
  image.BuildGeometry(vertices);
  EXPECT_TRUE(vertices.empty());
  image.SetFillAmount(0.5f);
  image.BuildGeometry(vertices);
  float maxU = 0;
  for (const UiVertex& v : vertices) maxU = std::fmax(maxU, v.uv.x);
  // Half the width shows half the picture: u stops at 0.5 instead of squeezing the whole texture
  // into the filled part.
  EXPECT_NEAR(maxU, 0.5f, 1e-5f);
  // A simple image ignores the fill amount.
  image.SetType(UiImage::Type::Simple);
  // Emptied first, so the half fill's triangles can't add to the 10000 expected of the full
  // square.
  vertices.clear();
  image.BuildGeometry(vertices);
  EXPECT_NEAR(Measure(vertices).area, 10000.0f, 0.5f);
}

TEST(UiImage, FillAmountIsClamped) {
  UiImage image;
  // NaN compares false with both limits, so plain comparisons would let it through; it has to end
  // up as 0.
  const std::pair<float, float> cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}, {std::nanf(""), 0.0f}};
  for (const auto& [given, kept] : cases) {
    image.SetFillAmount(given);
    EXPECT_EQ(image.FillAmount(), kept) << given;
  }
}

TEST_F(UiImageTest, NativeSizeIsTheSpritesPixelSize) {
  testsupport::TempDir dir;
  engine::Image picture;
  picture.width = 64;
  picture.height = 32;
  picture.rgba.assign(std::size_t{64} * 32 * 4, 255);
  const auto file = dir.Path() / "tip.png";
  ASSERT_TRUE(engine::WritePng(file, picture));

  UiImage& image = MakeImage(MakeCanvas("Canvas"), "Tip", {0, 0}, {10, 10});
  auto& rect = image.GetRectTransform();
  image.SetNativeSize();  // no sprite: nothing changes
  EXPECT_EQ(rect.SizeDelta(), (Vec2{10, 10}));

  engine::Sprite sprite;
  sprite.path = file.string();
  image.SetSprite(sprite);
  image.SetNativeSize();
  EXPECT_EQ(rect.SizeDelta(), (Vec2{64, 32}));

  // The expected uv limits follow from the 64 × 32 picture: 16 / 64 and 8 / 32 are both 0.25.
  sprite.rect = {0, 0, 16, 8};  // a part of the picture
  image.SetSprite(sprite);
  image.SetNativeSize();
  EXPECT_EQ(rect.SizeDelta(), (Vec2{16, 8}));
  Vec2 uvMin;
  Vec2 uvMax;
  sprite.UvRange(uvMin, uvMax);
  EXPECT_NEAR(uvMax.x, 0.25f, 1e-6f);
  EXPECT_NEAR(uvMax.y, 0.25f, 1e-6f);

  engine::LogCapture log;
  sprite.path = (dir.Path() / "missing.png").string();
  // Emptied because the old 16 × 8 rectangle would give the same size as the one expected to be
  // kept, and the check would prove nothing.
  sprite.rect = {};
  image.SetSprite(sprite);
  image.SetNativeSize();  // an unreadable picture keeps the size
  EXPECT_EQ(rect.SizeDelta(), (Vec2{16, 8}));
}

}  // namespace

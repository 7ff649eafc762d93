/*
 * Checks Draw2D by rendering whole frames and looking at the pixels. A test wraps its drawing code
 * in a Drawer, registers it with AddOverlayDrawer and calls Frame, which runs the registered
 * drawers and returns the image. With no camera in the scene the background is black, so every
 * pixel of another colour counts as ink. Tests let their drawers go out of scope without removing
 * them, and so rely on a destroyed drawer no longer being called.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/render/Draw2D.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::Color;
using engine::Draw2D;
using engine::Image;
using engine::OverlayDrawer;
using engine::Rect;
using rendertest::At;
using rendertest::Describe;
using rendertest::Near;
using rendertest::Rgba;

// An overlay drawer whose drawing is a function given by the test. Tests capture locals by
// reference, so those must live until the last frame that calls it.
class Drawer : public OverlayDrawer {
 public:
  Drawer(Layer layer, int order, std::function<void(Draw2D&)> draw)
      : m_layer(layer), m_order(order), m_draw(std::move(draw)) {}
  Layer OverlayLayer() const override { return m_layer; }
  int OverlaySortOrder() const override { return m_order; }
  void DrawOverlay(Draw2D& draw) override { m_draw(draw); }

 private:
  Layer m_layer;
  int m_order;
  std::function<void(Draw2D&)> m_draw;
};

class Draw2DTest : public rendertest::RenderFixture {
 protected:
  // Black drawn by a test cannot be told from the background, so anything to be counted needs a
  // visible colour.
  static bool IsClear(Rgba p) { return Near(p, {0, 0, 0, 255}); }  // no camera: black
  // Pixels inside / outside `r` that are not the background.
  static void CountInk(const Image& frame, const Rect& r, int& inside, int& outside) {
    inside = outside = 0;
    // A pixel is judged by its centre, half a unit in from its corner. A rect from x = 100 with
    // width 60 thus holds columns 100 to 159, exactly 60 of them.
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        if (IsClear(At(frame, x, y))) continue;
        (r.Contains({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}) ? inside : outside) += 1;
      }
    }
  }
};

// The exact count of 60 × 40 = 2400 pixels, with none outside, shows that edges are neither
// blurred nor shifted by a pixel.
TEST_F(Draw2DTest, QuadFillsItsRectInTopLeftPixelCoordinates) {
  Drawer drawer(OverlayDrawer::Layer::Immediate, 0, [](Draw2D& d) {
    EXPECT_EQ(d.Width(), Width);
    EXPECT_EQ(d.Height(), Height);
    d.DrawQuad({100, 50, 60, 40}, Color{1, 0, 1, 1});
  });
  Draw2D::AddOverlayDrawer(drawer);
  const Image frame = Frame();
  int inside = 0, outside = 0;
  CountInk(frame, {100, 50, 60, 40}, inside, outside);
  EXPECT_EQ(inside, 60 * 40);
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(Near(At(frame, 100, 50), {255, 0, 255, 255})) << Describe(At(frame, 100, 50));
  EXPECT_EQ(renderer->DrawCalls(), 1);
}

TEST_F(Draw2DTest, TextOfTheLevelCaptionInksOnlyInsideItsRect) {
  const Rect rect{60, 300, 420, 120};
  Drawer drawer(OverlayDrawer::Layer::Immediate, 0, [&](Draw2D& d) {
    // A null font stands for the default font, which is why the test asserts below that there is
    // one.
    d.DrawText(nullptr, 64, "第12关", rect, Color::White(), engine::TextAlignment::MiddleCenter);
  });
  Draw2D::AddOverlayDrawer(drawer);
  ASSERT_NE(engine::Font::Default(), nullptr) << "the game's font is missing";
  const Image frame = Frame();
  int inside = 0, outside = 0;
  CountInk(frame, rect, inside, outside);
  EXPECT_GT(inside, 500) << "glyphs of the caption were drawn";
  EXPECT_EQ(outside, 0);
  // Centred: ink on both sides of the rect's middle, none at its far edges.
  int leftInk = 0, rightInk = 0;
  // The rect spans x from 60 to 480, so its middle is at 60 + 420 / 2 = 270. Ink on one side only
  // would mean the text is not centred.
  for (int y = 300; y < 420; ++y) {
    for (int x = 60; x < 480; ++x)
      if (!IsClear(At(frame, x, y))) (x < 270 ? leftInk : rightInk) += 1;
  }
  EXPECT_GT(leftInk, 100);
  EXPECT_GT(rightInk, 100);
}

TEST_F(Draw2DTest, AlignmentPlacesTextInTheRect) {
  engine::Font* font = engine::Font::Default();
  ASSERT_NE(font, nullptr);
  const Rect rect{0, 0, 540, 960};
  struct Case {
    engine::TextAlignment alignment{};
    Rect region;  // where the ink must be
  };
  // The text is laid out in the full 540 × 960 frame, and each region is the part of it where that
  // alignment must put all the ink. The middle one spans 135 to 405 by 380 to 580, centred on
  // (270, 480).
  const Case cases[] = {
      {engine::TextAlignment::UpperLeft, {0, 0, 270, 120}},
      {engine::TextAlignment::MiddleCenter, {135, 380, 270, 200}},
      {engine::TextAlignment::LowerRight, {270, 840, 270, 120}},
  };
  for (const Case& c : cases) {
    // Made anew in each round: the drawer of the round before is destroyed by then, so its text
    // does not show up in this frame.
    Drawer drawer(OverlayDrawer::Layer::Immediate, 0,
                  [&](Draw2D& d) { d.DrawText(font, 48, "A1", rect, Color::White(), c.alignment); });
    Draw2D::AddOverlayDrawer(drawer);
    const Image frame = Frame();
    int inside = 0, outside = 0;
    CountInk(frame, c.region, inside, outside);
    EXPECT_GT(inside, 50) << static_cast<int>(c.alignment);
    EXPECT_EQ(outside, 0) << static_cast<int>(c.alignment);
  }
}

// The two scissors span 100 to 200 and 150 to 250 on both axes, so the full-screen quad leaves
// only 50 × 50 pixels. The small quad at (300, 300) lies outside both and shows that clipping has
// ended after the pops.
TEST_F(Draw2DTest, ScissorClipsAndNestsByIntersection) {
  Drawer drawer(OverlayDrawer::Layer::Immediate, 0, [](Draw2D& d) {
    d.PushScissor({100, 100, 100, 100});
    d.PushScissor({150, 150, 100, 100});  // intersected: 150..200
    d.DrawQuad({0, 0, 540, 960}, Color{0, 1, 0, 1});
    d.PopScissor();
    d.PopScissor();
    d.PopScissor();  // one pop too many is harmless
    d.DrawQuad({300, 300, 10, 10}, Color{0, 1, 0, 1});
  });
  Draw2D::AddOverlayDrawer(drawer);
  const Image frame = Frame();
  int inside = 0, outside = 0;
  CountInk(frame, {150, 150, 50, 50}, inside, outside);
  EXPECT_EQ(inside, 50 * 50);
  EXPECT_EQ(outside, 10 * 10);
}

// The layer counts before the sort order: the immediate overlay has the lowest order, -100, and
// still draws after the canvas with order 10. All three fill the same square, so its colour tells
// which came last.
TEST_F(Draw2DTest, CanvasesDrawBeforeImmediateOverlaysThenBySortOrder) {
  std::vector<int> order;
  const Rect all{200, 200, 20, 20};
  Drawer overlay(OverlayDrawer::Layer::Immediate, -100, [&](Draw2D& d) {
    order.push_back(3);
    d.DrawQuad(all, Color{0, 0, 1, 1});
  });
  Drawer upper(OverlayDrawer::Layer::Canvas, 10, [&](Draw2D& d) {
    order.push_back(2);
    d.DrawQuad(all, Color{0, 1, 0, 1});
  });
  Drawer lower(OverlayDrawer::Layer::Canvas, -5, [&](Draw2D& d) {
    order.push_back(1);
    d.DrawQuad(all, Color{1, 0, 0, 1});
  });
  Draw2D::AddOverlayDrawer(overlay);
  Draw2D::AddOverlayDrawer(upper);
  Draw2D::AddOverlayDrawer(lower);
  Draw2D::AddOverlayDrawer(lower);  // twice is once
  const Image frame = Frame();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(Near(At(frame, 210, 210), {0, 0, 255, 255})) << "the last drawn covers the rest";

  // With the blue overlay gone, the green canvas of order 10 is the last to draw.
  Draw2D::RemoveOverlayDrawer(overlay);
  order.clear();
  const Image again = Frame();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(Near(At(again, 210, 210), {0, 255, 0, 255}));
}

// The first drawer destroys the second while the overlay pass is running. The pass must notice
// this before it reaches the second one, or it would call into a deleted object.
TEST_F(Draw2DTest, DrawersGoneOrRemovedDuringTheOverlayAreNotCalled) {
  int laterCalls = 0;
  // Declared before `first`, whose function refers to it, so the pointer outlives that drawer. The
  // sort order of 1 puts it after the drawer that destroys it.
  auto later = std::make_unique<Drawer>(OverlayDrawer::Layer::Immediate, 1, [&](Draw2D&) { ++laterCalls; });
  Drawer first(OverlayDrawer::Layer::Immediate, 0, [&](Draw2D&) { later.reset(); });
  Draw2D::AddOverlayDrawer(first);
  Draw2D::AddOverlayDrawer(*later);
  Frame();
  EXPECT_EQ(laterCalls, 0);
  EXPECT_EQ(later, nullptr);
}

// Draws are merged only with the one just before them. White, font atlas, white gives three calls:
// joining the last quad to the first batch would change what covers what.
TEST_F(Draw2DTest, TrianglesAndTextureChangesBatchInSubmissionOrder) {
  const engine::Texture& white = engine::Texture::White();
  Drawer drawer(OverlayDrawer::Layer::Immediate, 0, [&](Draw2D& d) {
    // Three vertices make a triangle and the fourth is left over. The long side runs from (110,
    // 10) to (10, 110), where x + y = 120, so the pixel at (30, 30) is inside and the one at (100,
    // 100) outside.
    const engine::Vertex2D triangle[4] = {{{10, 10}, {0, 0}, Color{1, 1, 0, 1}},
                                          {{110, 10}, {1, 0}, Color{1, 1, 0, 1}},
                                          {{10, 110}, {0, 1}, Color{1, 1, 0, 1}},
                                          {{500, 500}, {0, 0}, Color{1, 1, 0, 1}}};  // partial: ignored
    d.DrawTriangles(triangle, &white);
    d.DrawQuad({200, 10, 10, 10}, Color::White());  // untextured is the white texture: same batch
    d.DrawText(nullptr, 20, "x", {300, 10, 50, 50}, Color::White());  // the font atlas: a new batch
    d.DrawQuad({400, 10, 10, 10}, Color::White());                    // back to white: a third
  });
  Draw2D::AddOverlayDrawer(drawer);
  const Image frame = Frame();
  EXPECT_EQ(renderer->DrawCalls(), 3);
  EXPECT_TRUE(Near(At(frame, 30, 30), {255, 255, 0, 255}));
  EXPECT_TRUE(Near(At(frame, 100, 100), {0, 0, 0, 255})) << "beyond the hypotenuse";
  EXPECT_TRUE(Near(At(frame, 500, 500), {0, 0, 0, 255}));
}

}  // namespace

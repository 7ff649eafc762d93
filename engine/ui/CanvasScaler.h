#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiState.h"

namespace engine {

// Maps a reference resolution onto the screen for the root canvas on the same object. The scale
// factor (screen pixels per canvas unit) blends between fitting the width (matchWidthOrHeight 0)
// and fitting the height (1) in logarithmic space, so halving one and doubling the other cancel:
//   factor = 2 ^ lerp(log2(screen w / ref w), log2(screen h / ref h), match).
// With constant pixel size the factor is scaleFactor as set.
class CanvasScaler final : public Component {
 public:
  enum class ScaleMode : std::int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

  CanvasScaler() = default;

  ScaleMode Mode() const { return m_mode; }
  void SetMode(ScaleMode mode) {
    m_mode = mode;
    uistate::LayoutChanged();
  }
  // Reference resolution, pixels; components below 1 are taken as 1.
  Vec2 ReferenceResolution() const { return m_referenceResolution; }
  void SetReferenceResolution(Vec2 resolution) {
    m_referenceResolution = resolution;
    uistate::LayoutChanged();
  }
  // 0 fits the width, 1 the height; clamped to [0, 1].
  float MatchWidthOrHeight() const { return m_match; }
  void SetMatchWidthOrHeight(float match) {
    m_match = math::Clamp01(match);
    uistate::LayoutChanged();
  }
  // Factor for the constant pixel size mode; values ≤ 0 are taken as 1.
  float ConstantScaleFactor() const { return m_constantScale; }
  void SetConstantScaleFactor(float factor) {
    m_constantScale = factor;
    uistate::LayoutChanged();
  }

  // Screen pixels per canvas unit for a screen of this size (pixels); always > 0.
  float ScaleFactorFor(Vec2 screenSize) const;

  void Reflect(FieldVisitor& v) override;

 private:
  ScaleMode m_mode = ScaleMode::ScaleWithScreenSize;
  Vec2 m_referenceResolution{1080.0f, 1920.0f};
  float m_match = 0.0f;
  float m_constantScale = 1.0f;
  // The last screen-size factor and what it was worked out from: every widget's layout asks
  // for it, several times a frame, and the answer changes only with these.
  mutable Vec2 m_lastScreen{-1.0f, -1.0f};
  mutable Vec2 m_lastReference{};
  mutable float m_lastMatch = 0.0f;
  mutable float m_lastFactor = 1.0f;
};

}  // namespace engine

/*
 * Works out the root canvas's scale factor, either fixed or from the screen size, and keeps the
 * last screen-size result until one of its inputs changes.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

float CanvasScaler::ScaleFactorFor(Vec2 screenSize) const {
  float factor = 1.0f;
  if (m_mode == ScaleMode::ConstantPixelSize) {
    factor = m_constantScale;
  } else if (screenSize.x > 0.0f && screenSize.y > 0.0f) {
    // Compares the raw fields, not the clamped ones; a NaN match never equals itself, so it is
    // worked out anew each time.
    if (screenSize == m_lastScreen && m_referenceResolution == m_lastReference && m_match == m_lastMatch)
      return m_lastFactor;
    const float refWidth = std::max(m_referenceResolution.x, 1.0f);
    const float refHeight = std::max(m_referenceResolution.y, 1.0f);
    const float match = std::isnan(m_match) ? 0.0f : math::Clamp01(m_match);
    const float logWidth = std::log2(screenSize.x / refWidth);
    const float logHeight = std::log2(screenSize.y / refHeight);
    // With reference 1080x1920, screen 2160x1920 and match 0.5 the logs are 1 and 0, giving 2^0.5,
    // about 1.41.
    factor = std::exp2(logWidth + (logHeight - logWidth) * match);
    // Corrected before it is stored, since the early return above hands it out unchecked.
    factor = std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
    m_lastScreen = screenSize;
    m_lastReference = m_referenceResolution;
    m_lastMatch = m_match;
    m_lastFactor = factor;
  }
  // A factor of zero or one that is not a number would divide every size by nothing.
  return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

void CanvasScaler::Reflect(FieldVisitor& v) {
  uistate::LayoutChanged();  // a load writes the fields behind the setters' backs
  Field(v, "uiScaleMode", m_mode);
  Field(v, "referenceResolution", m_referenceResolution);
  Field(v, "matchWidthOrHeight", m_match);
  Field(v, "scaleFactor", m_constantScale);
  if (m_mode != ScaleMode::ConstantPixelSize) m_mode = ScaleMode::ScaleWithScreenSize;
}

}  // namespace engine

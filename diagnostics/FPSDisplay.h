#pragma once

// Draws the smoothed frame time and frame rate in the top-left corner of the screen, in green,
// over everything else (an immediate overlay of the renderer).

#include <array>
#include <string>

#include "engine/render/Draw2D.h"
#include "engine/scene/Component.h"

namespace Brindle {

class FPSDisplay : public engine::Component, public engine::OverlayDrawer {
 public:
  // Where and how large the label is drawn on a screen: a strip of the full width at the top.
  struct Layout {
    engine::Rect rect;
    int fontSize = 0;  // pixels; also the strip's height
  };

  // Smoothed unscaled frame time, seconds; starts at 0.
  float deltaTime = 0.0f;

  void Reflect(engine::FieldVisitor& visitor) override;
  // Moves deltaTime a tenth of the way to this frame's unscaled time.
  void Tick() override;
  // Registers / removes the overlay drawing while active and enabled.
  void OnEnabled() override;
  void OnDisabled() override;
  void DrawOverlay(engine::Draw2D& draw) override;

  // The label for a smoothed frame time in seconds: "16.7 ms (60 fps)"; a time of 0 or less
  // shows 0 fps instead of dividing by zero.
  static std::string FormatLabel(float deltaTimeSeconds);
  // Height and font size: 2 % of the screen height in whole pixels (21 on a 1080-pixel screen).
  static Layout LabelLayout(int screenWidth, int screenHeight);

 private:
  // The label drawn this frame, formatted in place so that drawing it allocates nothing.
  std::array<char, 64> m_label{};
};

}  // namespace Brindle

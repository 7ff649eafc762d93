/*
 * Blends two colours channel by channel and sets the result on each listed graphic whose handle
 * still resolves.
 */
#include "framework/UITweenColor.h"

#include "engine/ui/Graphic.h"

namespace TovikFrameWork {

void UITweenColor::OnRun(float progress) {
  const float a = curve.Evaluate(progress);
  const float k = 1.0f - a;
  // From 0 to 1, a curve value of 1.2 gives red 1.2 but alpha 1.
  ApplyColor({source.r * k + target.r * a, source.g * k + target.g * a, source.b * k + target.b * a,
              engine::math::Clamp(source.a * k + target.a * a, 0.0f, 1.0f)});
}

void UITweenColor::OnPlaying() {
  ApplyColor(IsReverse() ? target : source);
}

void UITweenColor::ApplyColor(const engine::Color& color) {
  for (const auto& entry : mListGraphic) {
    if (engine::Graphic* graphic = entry.Get()) graphic->SetColor(color);
  }
}

}  // namespace TovikFrameWork

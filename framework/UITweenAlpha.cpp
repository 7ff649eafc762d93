/*
 * Blends the source and target alpha by the curve value and writes the result to each listed
 * graphic whose handle still resolves.
 */
#include "framework/UITweenAlpha.h"

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"

namespace TovikFrameWork {

void UITweenAlpha::OnRun(float progress) {
  const float a = curve.Evaluate(progress);
  // From 0 to 1, a curve value of 1.2 blends to 1.2 and is written as 1.
  ApplyAlpha(engine::math::Clamp(a * target + source * (1.0f - a), 0.0f, 1.0f));
}

void UITweenAlpha::OnPlaying() {
  ApplyAlpha(IsReverse() ? target : source);
}

void UITweenAlpha::ApplyAlpha(float alpha) {
  for (const auto& entry : mListGraphic) {
    if (engine::Graphic* graphic = entry.Get()) {
      engine::Color c = graphic->GetColor();
      c.a = alpha;
      graphic->SetColor(c);
    }
  }
}

}  // namespace TovikFrameWork

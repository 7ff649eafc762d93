#pragma once

#include "framework/GraphicTween.h"

namespace TovikFrameWork {

// Tweens the alpha of a list of UI graphics, leaving their colour channels alone. The blended
// alpha is held to 0..1 (a curve that overshoots cannot push it out); the start value applied by
// a start is written as it stands. The list is gathered as GraphicTween says.
class UITweenAlpha : public GraphicTween<float> {
 public:
  UITweenAlpha() : GraphicTween(0.0f, 1.0f) {}

 protected:
  void OnRun(float progress) override;
  void OnPlaying() override;

 private:
  void ApplyAlpha(float alpha);
};

}  // namespace TovikFrameWork

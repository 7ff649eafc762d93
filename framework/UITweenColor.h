#pragma once

#include "engine/core/Math.h"
#include "framework/GraphicTween.h"

namespace TovikFrameWork {

// Tweens the whole colour of a list of UI graphics. The blended alpha is held to 0..1, red,
// green and blue are not; the start value applied by a start is written as it stands. The list
// is gathered as GraphicTween says.
class UITweenColor : public GraphicTween<engine::Color> {
 public:
  UITweenColor() : GraphicTween(engine::Color::White(), engine::Color::White()) {}

 protected:
  void OnRun(float progress) override;
  void OnPlaying() override;

 private:
  void ApplyColor(const engine::Color& color);
};

}  // namespace TovikFrameWork

/*
 * Writes progress to a slider and a label. UpdateProgress turns the fraction into text and goes
 * through SetProgress, which updates whichever widget exists and warns on each call while one is
 * missing.
 */
#include "ui/LoadingPage.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/scene/Reflect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Brindle {

void LoadingPage::Reflect(engine::FieldVisitor& v) {
  UiForm::Reflect(v);
  engine::Field(v, "progress", progress);
  engine::Field(v, "progressText", progressText);
}

engine::Slider* LoadingPage::Progress() const {
  return progress.Get();
}

engine::Text* LoadingPage::ProgressText() const {
  return progressText.Get();
}

void LoadingPage::SetProgress(float progressValue, std::string_view description) {
  // A page laid out without its bar or label still shows what it has.
  if (engine::Slider* bar = progress.Get()) bar->SetValue(progressValue);
  if (engine::Text* label = progressText.Get()) label->SetText(std::string(description));
  if (!progress || !progressText)
    engine::Log::Warning("LoadingPage: the progress bar or its label is not assigned");
}

void LoadingPage::UpdateProgress(float value) {
  char text[32];
  // The value is not clamped: 0.256 prints as 25.60% and 1.2 as 120.00%. Text longer than the
  // buffer is cut, not written past its end.
  std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(value) * 100.0);
  SetProgress(value, text);
}

}  // namespace Brindle

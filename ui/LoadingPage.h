#pragma once

#include <string_view>

#include "engine/scene/Handle.h"
#include "ui/UiForm.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine

namespace Brindle {

// The page a resource download shows its progress on: a bar and a line of text. The boot places
// it straight from its template (not through the form manager) and destroys it when the
// download is over. Main thread only.
class LoadingPage : public UiForm {
 public:
  // Editor fields: the bar (a slider from 0 to 1) and the label.
  void Reflect(engine::FieldVisitor& v) override;

  // The bar to `progressValue`, the label to exactly `description`.
  void SetProgress(float progressValue, std::string_view description);
  // The bar to `value`, the label to it as a percentage with two decimals ("50.00%").
  void UpdateProgress(float value);

  engine::Slider* Progress() const;
  engine::Text* ProgressText() const;

 private:
  // The game's own names, kept as they are.
  // NOLINTBEGIN(readability-identifier-naming)
  engine::Handle<engine::Slider> progress;
  engine::Handle<engine::Text> progressText;
  // NOLINTEND(readability-identifier-naming)
};

}  // namespace Brindle

#pragma once

namespace engine {

// Registers the UI widget kinds (rect transform, canvas, image, text, slider, button, ...).
// Safe to call more than once.
void RegisterWidgetComponents();

}  // namespace engine

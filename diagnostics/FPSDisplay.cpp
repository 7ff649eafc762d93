#include "diagnostics/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"

namespace Brindle {

namespace {

// Rounds half away from zero, as the label's number formats do.
double RoundTo(double value, double step) {
  return std::round(value / step) * step;
}

}  // namespace

void FPSDisplay::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "deltaTime", deltaTime);
}

void FPSDisplay::Tick() {
  deltaTime += (engine::Time::UnscaledDeltaTime() - deltaTime) * 0.1f;
}

void FPSDisplay::OnEnabled() {
  engine::Draw2D::AddOverlayDrawer(*this);
}

void FPSDisplay::OnDisabled() {
  engine::Draw2D::RemoveOverlayDrawer(*this);
}

void FPSDisplay::DrawOverlay(engine::Draw2D& draw) {
  const Layout layout = LabelLayout(static_cast<int>(draw.Width()), static_cast<int>(draw.Height()));
  draw.DrawText(nullptr, static_cast<float>(layout.fontSize), FormatLabel(deltaTime), layout.rect,
                engine::Color{0, 1, 0, 1}, engine::TextAlignment::UpperLeft);
}

std::string FPSDisplay::FormatLabel(float deltaTimeSeconds) {
  const double milliseconds = RoundTo(static_cast<double>(deltaTimeSeconds) * 1000.0, 0.1);
  // The first frames may not have advanced the smoothed time yet.
  const double fps = deltaTimeSeconds > 0.0f ? std::round(1.0 / static_cast<double>(deltaTimeSeconds)) : 0.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f ms (%.0f fps)", milliseconds, fps);
  return buffer;
}

FPSDisplay::Layout FPSDisplay::LabelLayout(int screenWidth, int screenHeight) {
  const int height = screenHeight * 2 / 100;
  Layout layout;
  layout.rect = engine::Rect{0, 0, static_cast<float>(screenWidth), static_cast<float>(height)};
  layout.fontSize = height;
  return layout;
}

}  // namespace Brindle

#include "diagnostics/FPSDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string_view>

#include "engine/core/Time.h"

namespace Brindle {

namespace {

// Rounds half away from zero, as the label's number formats do.
double RoundTo(double value, double step) {
  return std::round(value / step) * step;
}

// Writes the label for a smoothed frame time into `out` (cut short if it does not fit).
std::string_view WriteLabel(float deltaTimeSeconds, std::span<char> out) {
  const double milliseconds = RoundTo(static_cast<double>(deltaTimeSeconds) * 1000.0, 0.1);
  // The first frames may not have advanced the smoothed time yet.
  const double fps = deltaTimeSeconds > 0.0f ? std::round(1.0 / static_cast<double>(deltaTimeSeconds)) : 0.0;
  const int written = std::snprintf(out.data(), out.size(), "%.1f ms (%.0f fps)", milliseconds, fps);
  if (written <= 0) return {};
  return {out.data(), std::min(static_cast<std::size_t>(written), out.size() - 1)};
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
  draw.DrawText(nullptr, static_cast<float>(layout.fontSize), WriteLabel(deltaTime, m_label), layout.rect,
                engine::Color{0, 1, 0, 1}, engine::TextAlignment::UpperLeft);
}

std::string FPSDisplay::FormatLabel(float deltaTimeSeconds) {
  std::array<char, 64> buffer{};
  return std::string(WriteLabel(deltaTimeSeconds, buffer));
}

FPSDisplay::Layout FPSDisplay::LabelLayout(int screenWidth, int screenHeight) {
  const int height = screenHeight * 2 / 100;
  Layout layout;
  layout.rect = engine::Rect{0, 0, static_cast<float>(screenWidth), static_cast<float>(height)};
  layout.fontSize = height;
  return layout;
}

}  // namespace Brindle

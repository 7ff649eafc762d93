/*
 * Holds the fixed table of quality levels and one process-wide state: the chosen level and the
 * multisample count in force. SetQualityLevel pushes the particle density to the emitters; scale
 * and density getters read the table through the level, which must therefore stay a valid index.
 */
#include "engine/render/Quality.h"

#include <array>
#include <string>

#include "engine/core/Log.h"
#include "engine/visual/ParticleEmitter.h"

namespace engine {

namespace {
constexpr std::array<std::string_view, 6> Names = {"Fastest", "Fast",      "Simple",
                                                   "Good",    "Beautiful", "Fantastic"};
constexpr std::array<QualityLevel, 6> List = {{
    {"Fastest", 0.5f, 0, 0.25f},
    {"Fast", 0.625f, 0, 0.4f},
    {"Simple", 0.75f, 0, 0.6f},
    {"Good", 1.0f, 0, 0.8f},
    {"Beautiful", 1.0f, 2, 1.0f},
    {"Fantastic", 1.0f, 4, 1.0f},
}};

struct State {
  int level = 5;
  // Matches the starting level, so count and level agree before any call.
  int msaa = List[5].msaaSamples;
};
State& Current() {
  static State state;
  return state;
}
}  // namespace

std::span<const std::string_view> Quality::QualityNames() {
  return Names;
}

std::span<const QualityLevel> Quality::Levels() {
  return List;
}

void Quality::SetQualityLevel(int index, bool applyExpensiveChanges) {
  const int last = static_cast<int>(List.size()) - 1;
  if (index < 0 || index > last) {
    // With levels 0-5, -3 becomes 0 and 9 becomes 5.
    const int clamped = index < 0 ? 0 : last;
    Log::Warning("Quality: level " + std::to_string(index) + " is outside 0-" + std::to_string(last) +
                 "; using " + std::to_string(clamped));
    index = clamped;
  }
  State& state = Current();
  state.level = index;
  ParticleEmitter::SetDensityScale(List[static_cast<std::size_t>(index)].particleDensity);
  // Going from level 5 to 3 without the flag keeps 4 samples, while scale and density follow level
  // 3.
  if (applyExpensiveChanges) state.msaa = List[static_cast<std::size_t>(index)].msaaSamples;
}

int Quality::GetQualityLevel() {
  return Current().level;
}

float Quality::ResolutionScale() {
  return List[static_cast<std::size_t>(Current().level)].resolutionScale;
}

int Quality::MsaaSamples() {
  return Current().msaa;
}

float Quality::ParticleDensity() {
  return List[static_cast<std::size_t>(Current().level)].particleDensity;
}

}  // namespace engine

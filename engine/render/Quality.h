#pragma once

#include <span>
#include <string_view>

namespace engine {

// What one quality level sets.
struct QualityLevel {
  std::string_view name;
  float resolutionScale;  // 3D render target size relative to the drawable
  int msaaSamples;        // 0 = no multisampling
  float particleDensity;  // share of particles emitters spawn
};

// The quality list: "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic" (index 0-5).
class Quality {
 public:
  static std::span<const std::string_view> QualityNames();
  static std::span<const QualityLevel> Levels();
  // Applies a level (the particle density goes to ParticleEmitter::SetDensityScale at once); an
  // index outside 0-5 is clamped and logged. Without
  // `applyExpensiveChanges` the multisample count keeps its current value until a later call
  // applies it (changing it rebuilds render targets).
  static void SetQualityLevel(int index, bool applyExpensiveChanges);
  static int GetQualityLevel();
  // The settings in effect now (the multisample count may lag the level, see above).
  static float ResolutionScale();
  static int MsaaSamples();
  static float ParticleDensity();
};

}  // namespace engine

#pragma once

// Particle emitters: simulated here, drawn by the renderer from Particles().
//
// A template authors them:
//   {"kind": "ParticleEmitter", "duration": 0.5, "looping": false, "playOnAwake": false,
//    "rateOverTime": 0, "bursts": [{"time": 0, "count": 20}],
//    "startLifetime": {"min": 0.3, "max": 0.5}, "startSpeed": {"min": 2, "max": 4},
//    "startSize": {"min": 0.1, "max": 0.2}, "startColor": "#FFD040",
//    "sizeOverLifetime": [{"time": 0, "value": 1}, {"time": 1, "value": 0}],
//    "colorOverLifetime": [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 1, "color": [1, 1, 1, 0]}],
//    "gravityModifier": 1, "shape": "sphere", "shapeRadius": 0.2, "coneAngle": 25,
//    "maxParticles": 64, "simulationSpace": "world",
//    "subEmitters": [{"emitter": {"ref": "Sparks", "component": "ParticleEmitter"}, "trigger": "death"}]}
//
// Sub-emitters are other emitters (usually on child objects) tied to this one:
// - "play": started and stopped together with this one when the caller asks for the sub-emitters
//   too (Play(true), Stop(true), Clear(true));
// - "birth" / "death": emit `count` particles where each particle of this one is born / dies,
//   whatever their own emission is doing (such a sub-emitter usually has no rate and no bursts).
//
// An emission cycle lasts `duration` seconds; bursts fire when the cycle's clock passes their
// time; a looping emitter starts a new cycle at the end, one that does not loop stops emitting
// there while its particles live on. Particles live in a pool of `maxParticles` made when the
// emitter is enabled; a full pool drops new particles. A warm frame allocates nothing.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

// A value drawn uniformly from [min, max] for each particle.
struct FloatRange {
  float min = 0.0f;
  float max = 0.0f;

  float Draw() const;  // uses engine::Random
  void Reflect(FieldVisitor& v);
};

// A burst: `count` particles at once when the cycle's clock reaches `time` seconds.
struct ParticleBurst {
  float time = 0.0f;
  std::int32_t count = 0;

  void Reflect(FieldVisitor& v);
};

// One stop of a colour gradient, at a time in [0, 1] of a particle's life.
struct GradientKey {
  float time = 0.0f;
  Color color = Color::White();

  void Reflect(FieldVisitor& v);
};

// Colours over a particle's life: straight blends between stops sorted by time, the ends held;
// white when there are no stops.
struct ColorGradient {
  std::vector<GradientKey> keys;

  Color Evaluate(float t) const;
};

enum class ParticleShape : std::uint8_t {
  Point,   // from the emitter's origin in every direction
  Sphere,  // from anywhere inside `shapeRadius`, outward
  Cone,    // from a disc of `shapeRadius`, within `coneAngle` of the emitter's forward (+z)
};

enum class SimulationSpace : std::uint8_t {
  World,  // particles stay where they were born when the emitter moves
  Local,  // particles move with the emitter
};

enum class SubEmitterTrigger : std::uint8_t { Play, Birth, Death };

class ParticleEmitter;

struct SubEmitter {
  Handle<ParticleEmitter> emitter;
  SubEmitterTrigger trigger = SubEmitterTrigger::Play;
  std::int32_t count = 1;  // particles per birth or death

  void Reflect(FieldVisitor& v);
};

// What the renderer reads of one live particle.
struct Particle {
  Vec3 position;               // world units, world space
  float size = 0.0f;           // world units across
  Color color;                 // RGBA
  float remainingLife = 0.0f;  // seconds
};

class ParticleEmitter : public Component {
 public:
  // The cap on maxParticles, so a typo cannot ask for gigabytes.
  static constexpr std::int32_t MaxPoolSize = 100000;
  // World units per second² that a gravity modifier of 1 pulls downward.
  static constexpr float Gravity = 9.81f;

  ParticleEmitter();
  ~ParticleEmitter() override;

  // Authored fields.
  float duration = 1.0f;  // seconds of one emission cycle, > 0
  bool looping = true;
  bool playOnAwake = true;     // starts (alone) whenever it is enabled
  float rateOverTime = 10.0f;  // particles per second, ≥ 0
  std::vector<ParticleBurst> bursts;
  FloatRange startLifetime{1.0f, 1.0f};  // seconds, > 0
  FloatRange startSpeed{1.0f, 1.0f};     // world units per second
  FloatRange startSize{0.1f, 0.1f};      // world units, ≥ 0
  Color startColor = Color::White();
  Curve sizeOverLifetime = Curve::Constant(1.0f);  // size factor over life time 0..1
  ColorGradient colorOverLifetime;                 // colour factor over life time 0..1
  float gravityModifier = 0.0f;
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 0.0f;         // world units, ≥ 0
  float coneAngle = 25.0f;          // degrees from the forward axis, 0 to 90
  std::int32_t maxParticles = 100;  // 1 to MaxPoolSize
  SimulationSpace simulationSpace = SimulationSpace::World;
  std::vector<SubEmitter> subEmitters;

  // Starts a new emission cycle from 0 (restarting one under way); live particles stay. With
  // `withSubEmitters`, the "play" sub-emitters that are active and enabled start too, and theirs
  // in turn; inactive ones are neither started nor stopped.
  void Play(bool withSubEmitters = true);
  // Stops emission; live particles finish their lifetime. The same choice for sub-emitters.
  void Stop(bool withSubEmitters = true);
  // Removes every live particle at once (emission goes on if it was on).
  void Clear(bool withSubEmitters = true);
  // Emits `count` particles now, from `worldPosition` instead of the shape's origin (what a
  // parent's birth and death triggers call). Does not start emission.
  void EmitAt(const Vec3& worldPosition, int count);
  // Emits `count` particles from the shape now. Does not start emission.
  void Emit(int count);

  bool IsEmitting() const { return m_emitting; }
  // Emitting, or with live particles.
  bool IsAlive() const { return m_emitting || m_count > 0; }
  int ParticleCount() const { return static_cast<int>(m_count); }
  // Seconds into the current emission cycle.
  float CycleTime() const { return m_cycleTime; }

  // The live particles, valid until this emitter next changes; the emitter owns them.
  std::span<const Particle> Particles() const { return {m_particles.data(), m_count}; }

  // How much of the authored emission every emitter produces, 0 to 1 (quality levels set it);
  // rates and burst counts are scaled by it. Values outside are clamped; default 1.
  static void SetDensityScale(float scale);
  static float DensityScale();

  // Enabled emitters whose objects are active in a live scene, in no particular order. The scene
  // owns them; the list only refers to them and is valid until the next change to any of them.
  static std::span<ParticleEmitter* const> Active();

  void Reflect(FieldVisitor& v) override;
  void OnEnabled() override;
  void Tick() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  // The simulation's side of a particle, beside what the renderer reads.
  struct ParticleState {
    Vec3 position;  // in the simulation space
    Vec3 velocity;  // in the simulation space, world units per second
    float lifetime = 0.0f;
    float startSize = 0.0f;
    Color startColor;
  };

  static std::size_t& ActiveIndexOf(ParticleEmitter& emitter) { return emitter.m_activeIndex; }
  void EnsurePool();
  void Spawn(int count, const Vec3* worldOrigin);
  void Simulate(float dt);
  void Kill(std::size_t index);
  void FireSubEmitters(SubEmitterTrigger trigger, const Vec3& worldPosition);
  void PublishParticle(std::size_t index);
  int Scaled(float count);

  std::vector<Particle> m_particles;
  std::vector<ParticleState> m_states;
  std::size_t m_count = 0;
  bool m_emitting = false;
  bool m_visiting = false;  // inside a walk of the sub-emitters: a cycle of references ends here
  float m_cycleTime = 0.0f;
  float m_rateCarry = 0.0f;  // fractions of a particle owed by the rate so far
  std::size_t m_activeIndex = SIZE_MAX;
};

}  // namespace engine

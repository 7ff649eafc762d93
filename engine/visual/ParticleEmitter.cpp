/*
 * Runs a particle effect from a fixed-size pool. Two parallel arrays share their indices, one with
 * what is shown of a particle and one with its motion and starting values, and the live particles
 * fill the first m_count slots of both. Tick sizes the pool, ages and moves what is alive, then
 * emits for the stretch of the cycle the frame covered. Births and deaths can set off other
 * emitters at the same place, and m_visiting stops emitters that refer to each other in a ring
 * from recursing without end.
 */
#include "engine/visual/ParticleEmitter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/VisualFields.h"

namespace engine {

namespace {

visual::ActiveList<ParticleEmitter>& Emitters() {
  // Never freed, so an emitter destroyed during static destruction still finds it.
  static auto* list = new visual::ActiveList<ParticleEmitter>();
  return *list;
}

// One value shared by all emitters.
float& Density() {
  static float density = 1.0f;
  return density;
}

constexpr std::array<std::pair<ParticleShape, std::string_view>, 3> ShapeNames{{
    {ParticleShape::Point, "point"},
    {ParticleShape::Sphere, "sphere"},
    {ParticleShape::Cone, "cone"},
}};

constexpr std::array<std::pair<SimulationSpace, std::string_view>, 2> SpaceNames{{
    {SimulationSpace::World, "world"},
    {SimulationSpace::Local, "local"},
}};

constexpr std::array<std::pair<SubEmitterTrigger, std::string_view>, 3> TriggerNames{{
    {SubEmitterTrigger::Play, "play"},
    {SubEmitterTrigger::Birth, "birth"},
    {SubEmitterTrigger::Death, "death"},
}};

// A direction drawn uniformly over the unit sphere.
Vec3 RandomDirection() {
  // Equal steps in z cut equal areas from a sphere, so a uniform z with a uniform angle around it
  // spreads evenly; two uniform angles would crowd the poles.
  const float z = Random::Range(-1.0f, 1.0f);
  const float phi = Random::Range(0.0f, 2.0f * math::Pi);
  // The max keeps a rounding error near the poles from putting a negative number under the root.
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

Color Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

float FloatRange::Draw() const {
  // An empty, reversed or NaN range gives min, without drawing a random number.
  if (!(max > min)) return min;
  return Random::Range(min, max);
}

void FloatRange::Reflect(FieldVisitor& v) {
  Field(v, "min", min);
  Field(v, "max", max);
  visual::Require(v, "max", max >= min, "max must not be below min");
}

void ParticleBurst::Reflect(FieldVisitor& v) {
  Field(v, "time", time);
  visual::Require(v, "time", time >= 0.0f, "a burst's time must not be negative");
  Field(v, "count", count);
  visual::Require(v, "count", count >= 0, "a burst's count must not be negative");
}

void GradientKey::Reflect(FieldVisitor& v) {
  Field(v, "time", time);
  visual::Require(v, "time", time >= 0.0f && time <= 1.0f, "a gradient stop's time must be within 0 to 1");
  Field(v, "color", color);
}

Color ColorGradient::Evaluate(float t) const {
  // White leaves the start colour unchanged when PublishParticle multiplies the two.
  if (keys.empty()) return Color::White();
  return visual::SampleKeys(
      keys, t, [](const GradientKey& key) { return key.color; }, Color::Lerp);
}

void SubEmitter::Reflect(FieldVisitor& v) {
  Field(v, "emitter", emitter);
  visual::NamedField<SubEmitterTrigger>(v, "trigger", trigger, TriggerNames);
  Field(v, "count", count);
  visual::Require(v, "count", count >= 0, "a sub-emitter's count must not be negative");
}

namespace {

// A "play" sub-emitter on an object that is not active is left alone: an inactive part of an
// effect must not come back already emitting when something shows it later.
bool ReachesPlaySub(const SubEmitter& sub) {
  return sub.trigger == SubEmitterTrigger::Play && sub.emitter && sub.emitter->IsActiveAndEnabled();
}

}  // namespace

ParticleEmitter::ParticleEmitter() = default;

ParticleEmitter::~ParticleEmitter() {
  Emitters().Remove(m_activeIndex, ActiveIndexOf);
}

void ParticleEmitter::SetDensityScale(float scale) {
  // The scale can only thin effects out, never thicken them. NaN is caught first and means full
  // density.
  Density() = std::isnan(scale) ? 1.0f : math::Clamp(scale, 0.0f, 1.0f);
}

float ParticleEmitter::DensityScale() {
  return Density();
}

std::span<ParticleEmitter* const> ParticleEmitter::Active() {
  return Emitters().Items();
}

void ParticleEmitter::Reflect(FieldVisitor& v) {
  Field(v, "duration", duration);
  visual::Require(v, "duration", duration > 0.0f, "the duration must be greater than 0 seconds");
  Field(v, "looping", looping);
  Field(v, "playOnAwake", playOnAwake);
  Field(v, "rateOverTime", rateOverTime);
  visual::Require(v, "rateOverTime", rateOverTime >= 0.0f, "the rate must not be negative");
  Field(v, "bursts", bursts);
  Field(v, "startLifetime", startLifetime);
  // Testing min is enough, as FloatRange::Reflect has its own check that max is not below it.
  visual::Require(v, "startLifetime", startLifetime.min > 0.0f,
                  "the lifetime must be greater than 0 seconds");
  Field(v, "startSpeed", startSpeed);
  Field(v, "startSize", startSize);
  visual::Require(v, "startSize", startSize.min >= 0.0f, "the size must not be negative");
  Field(v, "startColor", startColor);
  Field(v, "sizeOverLifetime", sizeOverLifetime);
  Field(v, "colorOverLifetime", colorOverLifetime.keys);
  for (std::size_t i = 1; i < colorOverLifetime.keys.size(); ++i) {
    if (colorOverLifetime.keys[i].time < colorOverLifetime.keys[i - 1].time) {
      v.Reject("colorOverLifetime", "the gradient's stops must be in time order");
      break;
    }
  }
  Field(v, "gravityModifier", gravityModifier);
  visual::NamedField<ParticleShape>(v, "shape", shape, ShapeNames);
  Field(v, "shapeRadius", shapeRadius);
  visual::Require(v, "shapeRadius", shapeRadius >= 0.0f, "the radius must not be negative");
  Field(v, "coneAngle", coneAngle);
  visual::Require(v, "coneAngle", coneAngle >= 0.0f && coneAngle <= 90.0f,
                  "the cone angle must be within 0 to 90 degrees");
  Field(v, "maxParticles", maxParticles);
  visual::Require(v, "maxParticles", maxParticles >= 1 && maxParticles <= MaxPoolSize,
                  "the pool must hold 1 to " + std::to_string(MaxPoolSize) + " particles");
  visual::NamedField<SimulationSpace>(v, "simulationSpace", simulationSpace, SpaceNames);
  Field(v, "subEmitters", subEmitters);
}

void ParticleEmitter::OnEnabled() {
  EnsurePool();
  Emitters().Add(*this, m_activeIndex);
  // Sub-emitters are not started from here; each follows its own playOnAwake when it is enabled.
  if (playOnAwake) Play(false);
}

void ParticleEmitter::OnDisabled() {
  Emitters().Remove(m_activeIndex, ActiveIndexOf);
  // A hidden emitter shows nothing, and particles kept frozen while it was off would jump back
  // in mid-flight when it returns.
  m_emitting = false;
  m_count = 0;
}

void ParticleEmitter::OnDestroyed() {
  Emitters().Remove(m_activeIndex, ActiveIndexOf);
}

// Restarts the cycle's clock and drops the carried fraction of a particle, but particles already
// alive stay.
void ParticleEmitter::Play(bool withSubEmitters) {
  if (m_visiting) return;
  m_emitting = true;
  m_cycleTime = 0.0f;
  m_rateCarry = 0.0f;
  if (!withSubEmitters) return;
  // If A plays B and B plays A again, the second call on A finds the flag set and returns.
  m_visiting = true;
  for (const SubEmitter& sub : subEmitters) {
    if (ReachesPlaySub(sub)) sub.emitter->Play(true);
  }
  m_visiting = false;
}

// Only emission ends; Tick goes on simulating, so living particles finish their lives.
void ParticleEmitter::Stop(bool withSubEmitters) {
  if (m_visiting) return;
  m_emitting = false;
  if (!withSubEmitters) return;
  m_visiting = true;
  for (const SubEmitter& sub : subEmitters) {
    if (ReachesPlaySub(sub)) sub.emitter->Stop(true);
  }
  m_visiting = false;
}

// Particles vanish without setting off death sub-emitters, and an emitter that is emitting carries
// on.
void ParticleEmitter::Clear(bool withSubEmitters) {
  if (m_visiting) return;
  m_count = 0;
  if (!withSubEmitters) return;
  m_visiting = true;
  for (const SubEmitter& sub : subEmitters) {
    if (ReachesPlaySub(sub)) sub.emitter->Clear(true);
  }
  m_visiting = false;
}

// Works whether or not the emitter is playing. Neither this nor EmitAt applies the density scale:
// the caller gets the count it asked for, as far as the pool has room.
void ParticleEmitter::Emit(int count) {
  if (m_visiting || count <= 0) return;
  Spawn(count, nullptr);
}

void ParticleEmitter::EmitAt(const Vec3& worldPosition, int count) {
  if (m_visiting || count <= 0) return;
  Spawn(count, &worldPosition);
}

int ParticleEmitter::Scaled(float count) {
  // Rounds to nearest with halves going up for these counts: 5 at half density gives 3, while 1 at
  // 0.4 gives none.
  return static_cast<int>(std::lround(count * Density()));
}

void ParticleEmitter::EnsurePool() {
  const auto size = static_cast<std::size_t>(std::clamp(maxParticles, 1, MaxPoolSize));
  // A maxParticles changed in code is picked up at the next tick or spawn. Both arrays are resized
  // together because they share indices; shrinking cuts off the live particles past the new end
  // without firing their death sub-emitters.
  if (m_particles.size() == size) return;
  m_particles.resize(size);
  m_states.resize(size);
  m_count = std::min(m_count, size);
}

// A null worldOrigin means the emitter's own position. The count is an upper bound, since room in
// the pool and unusable lifetimes can both reduce it.
void ParticleEmitter::Spawn(int count, const Vec3* worldOrigin) {
  EnsurePool();
  const Transform& transform = GetTransform();
  const Quat rotation = transform.Rotation();
  const bool local = simulationSpace == SimulationSpace::Local;
  const float radius = std::max(0.0f, shapeRadius);
  const float cosCone = std::cos(math::Clamp(coneAngle, 0.0f, 90.0f) * math::Deg2Rad);
  // A full pool drops the rest, so a huge count costs no more than the free slots.
  const auto room = static_cast<std::int64_t>(m_particles.size() - m_count);
  const auto todo = static_cast<int>(std::min<std::int64_t>(count, room));
  for (int n = 0; n < todo; ++n) {
    const float lifetime = startLifetime.Draw();
    // A lifetime set to nothing in code gives no particle rather than one that divides by zero.
    if (!(lifetime > 0.0f)) continue;
    Vec3 offset;  // in the emitter's own axes
    Vec3 direction;
    switch (shape) {
      case ParticleShape::Point:
        direction = RandomDirection();
        break;
      case ParticleShape::Sphere:
        direction = RandomDirection();
        // Volume grows with the cube of the radius, so the cube root spreads points evenly instead
        // of bunching them at the centre: with radius 2, a draw of 0.125 lands at 1.
        offset = direction * (radius * std::cbrt(Random::Value()));
        break;
      case ParticleShape::Cone: {
        const float ring = Random::Range(0.0f, 2.0f * math::Pi);
        // The same idea for a disc, whose area grows with the square: with radius 2, a draw of
        // 0.25 lands at 1, inside which lies a quarter of the area.
        const float r = radius * std::sqrt(Random::Value());
        offset = {r * std::cos(ring), r * std::sin(ring), 0.0f};
        // Uniform over the cap of directions within the cone's angle of +z.
        const float cosTheta = 1.0f - Random::Value() * (1.0f - cosCone);
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = Random::Range(0.0f, 2.0f * math::Pi);
        direction = {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
        break;
      }
    }
    const float speed = startSpeed.Draw();
    ParticleState& state = m_states[m_count];
    Vec3 world;
    if (local) {
      // In local space position and velocity stay in the emitter's axes, so living particles
      // follow when it moves or turns. A given world origin must be brought into those axes first.
      state.position =
          (worldOrigin != nullptr ? transform.InverseTransformPoint(*worldOrigin) : Vec3{}) + offset;
      state.velocity = direction * speed;
      world = transform.TransformPoint(state.position);
    } else {
      world = worldOrigin != nullptr ? *worldOrigin + rotation * offset : transform.TransformPoint(offset);
      state.position = world;
      // The direction is turned but not scaled, so startSpeed is in world units per second here.
      state.velocity = rotation * direction * speed;
    }
    state.lifetime = lifetime;
    state.startSize = std::max(0.0f, startSize.Draw());
    state.startColor = startColor;
    Particle& particle = m_particles[m_count];
    particle.position = world;
    particle.remainingLife = lifetime;
    // Counted before the sub-emitters fire, so the pool is consistent when other emitters run.
    ++m_count;
    PublishParticle(m_count - 1);
    FireSubEmitters(SubEmitterTrigger::Birth, world);
  }
}

void ParticleEmitter::PublishParticle(std::size_t index) {
  const ParticleState& state = m_states[index];
  Particle& particle = m_particles[index];
  // Age runs from 0 at birth to 1 at death: a lifetime of 2 with 0.5 left gives 0.75. Spawn never
  // stores a lifetime of zero or less, so the division holds.
  const float age = math::Clamp01(1.0f - particle.remainingLife / state.lifetime);
  // A curve that dips below zero gives size 0, not a negative size.
  particle.size = state.startSize * std::max(0.0f, sizeOverLifetime.Evaluate(age));
  particle.color = Multiply(state.startColor, colorOverLifetime.Evaluate(age));
}

// Fills the gap with the last live particle, so removal costs the same for any index but the order
// is not kept. The index must be below m_count, and a caller walking the pool has to look at the
// same slot again.
void ParticleEmitter::Kill(std::size_t index) {
  const std::size_t last = m_count - 1;
  if (index != last) {
    m_particles[index] = m_particles[last];
    m_states[index] = m_states[last];
  }
  --m_count;
}

void ParticleEmitter::FireSubEmitters(SubEmitterTrigger trigger, const Vec3& worldPosition) {
  if (subEmitters.empty()) return;
  // Saved and restored rather than cleared, so a walk over the sub-emitters already under way
  // keeps its guard. While the flag is set, an EmitAt that comes back to this emitter does
  // nothing, which also keeps its pool from changing in the middle of Spawn or Simulate.
  const bool wasVisiting = m_visiting;
  m_visiting = true;
  for (const SubEmitter& sub : subEmitters) {
    if (sub.trigger != trigger || sub.count <= 0) continue;
    if (ParticleEmitter* emitter = sub.emitter.Get(); emitter != nullptr && emitter->IsActiveAndEnabled()) {
      emitter->EmitAt(worldPosition, sub.count);
    }
  }
  m_visiting = wasVisiting;
}

void ParticleEmitter::Simulate(float dt) {
  if (m_count == 0) return;
  const Transform& transform = GetTransform();
  const bool local = simulationSpace == SimulationSpace::Local;
  const Quat rotation = transform.Rotation();
  const Vec3 origin = transform.Position();
  const Vec3 scale = transform.LossyScale();
  const Vec3 worldGravity{0.0f, -Gravity * gravityModifier, 0.0f};
  // Local velocities are in the emitter's axes, so the pull is turned into them; otherwise a
  // tilted emitter's particles would fall sideways.
  const Vec3 gravity = local ? rotation.Inverse() * worldGravity : worldGravity;
  for (std::size_t i = 0; i < m_count;) {
    Particle& particle = m_particles[i];
    particle.remainingLife -= dt;
    if (particle.remainingLife <= 0.0f) {
      // Copied because Kill may overwrite this slot with another particle.
      const Vec3 where = particle.position;
      Kill(i);
      FireSubEmitters(SubEmitterTrigger::Death, where);
      continue;  // the last particle moved into this slot
    }
    ParticleState& state = m_states[i];
    // The velocity changes first and the move uses the new one: from rest, a pull of 10 over 0.1 s
    // gives a speed of 1 and a drop of 0.1 in the same step.
    state.velocity += gravity * dt;
    state.position += state.velocity * dt;
    // Worked out afresh from the emitter's current place, rotation and scale, so local particles
    // follow it even when their own velocity is zero.
    particle.position = local ? origin + rotation * Vec3::Scale(scale, state.position) : state.position;
    PublishParticle(i);
    ++i;
  }
}

void ParticleEmitter::Tick() {
  const float dt = Time::DeltaTime();
  EnsurePool();
  // Before emission, so that slots freed by deaths can be used again this frame and new particles
  // are not aged by time that passed before their birth. It also runs when emission has stopped,
  // to let the remaining particles finish.
  Simulate(dt);
  if (!m_emitting) return;
  const float cycle = duration > 0.0f ? duration : 0.0f;
  // Emission over [from, to) of the cycle's clock: the rate for that stretch and every burst in it.
  // `closed` takes in a burst at the very end, for the last stretch of a cycle that does not loop.
  const auto emitSpan = [this](float from, float to, bool closed) {
    // Fractions carry over between frames: at a rate of 10 and full density, 0.0625 s adds 0.625,
    // so the first frame emits nothing and the second reaches 1.25, emits one and keeps 0.25.
    m_rateCarry += std::max(0.0f, rateOverTime) * Density() * (to - from);
    // More than the pool holds is never emitted, and the bound keeps the count an int.
    m_rateCarry = std::min(m_rateCarry, static_cast<float>(m_particles.size()));
    const auto fromRate = static_cast<int>(m_rateCarry);
    m_rateCarry -= static_cast<float>(fromRate);
    Spawn(fromRate, nullptr);
    for (const ParticleBurst& burst : bursts) {
      // The end is left out so that a burst on the border of two stretches fires once: one at 0.5
      // is skipped in 0.4 to 0.5 and fires in 0.5 to 0.6.
      if (burst.time >= from && (burst.time < to || (closed && burst.time <= to))) {
        Spawn(Scaled(static_cast<float>(burst.count)), nullptr);
      }
    }
  };
  if (cycle <= 0.0f) {
    // A duration set to nothing in code: the bursts at 0 once, and no endless loop of empty cycles.
    emitSpan(0.0f, 0.0f, true);
    m_emitting = false;
    return;
  }
  float from = m_cycleTime;
  float to = m_cycleTime + dt;
  // A frame longer than several cycles plays only a few of them: the rest would emit into a pool
  // that is full anyway.
  for (int cycles = 0; to >= cycle && cycles < 4; ++cycles) {
    // The last stretch is cut at the end of the cycle, so time beyond it emits nothing.
    if (!looping) {
      emitSpan(from, cycle, true);
      m_cycleTime = cycle;
      m_emitting = false;
      return;
    }
    // Finishes this cycle and continues from 0 in the next: with a cycle of 1, a clock at 0.9 and
    // 0.3 s elapsed, this covers 0.9 to 1, and the call after the loop covers 0 to 0.2.
    emitSpan(from, cycle, false);
    from = 0.0f;
    to -= cycle;
  }
  // Matters only when the loop stopped at its limit of four: 6.5 s from 0 with a cycle of 1 leaves
  // 2.5, which becomes 0.5, so the clock stays in step though two cycles were skipped.
  to = std::fmod(to, cycle);
  if (to < from) from = 0.0f;
  emitSpan(from, to, false);
  m_cycleTime = to;
}

}  // namespace engine

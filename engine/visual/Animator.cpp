/*
 * Moves the parts of a figure by sampling keyed channels and writing the results to local
 * transforms. Each layer holds one play position, split into whole passes and a fraction of the
 * current pass; Play or the first enabling picks its state, and Tick advances it by the frame's
 * time and then has Apply write the poses. A channel moves nothing until BindChannels has found
 * its target. The Reflect methods check authored data, while the playing code clamps again, since
 * states can also be filled in from code without those checks.
 */
#include "engine/visual/Animator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/VisualFields.h"

namespace engine {

namespace {

visual::ActiveList<Animator>& Animators() {
  // Never freed, so an animator destroyed during static destruction still finds it.
  static auto* list = new visual::ActiveList<Animator>();
  return *list;
}

constexpr std::array<std::pair<AnimatedProperty, std::string_view>, 3> PropertyNames{{
    {AnimatedProperty::Position, "position"},
    {AnimatedProperty::Euler, "euler"},
    {AnimatedProperty::Scale, "scale"},
}};

constexpr std::array<std::pair<bool, std::string_view>, 2> InterpolationNames{{
    {false, "linear"},
    {true, "curve"},
}};

// The root counts as within itself, which is what a channel with an empty path needs.
bool IsWithin(const SceneObject& object, const SceneObject& root) {
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    if (o == &root) return true;
  }
  return false;
}

// Passes counted at most in one step. Past this a float holds no fraction of a pass any more, and
// an infinite or enormous time would not fit the pass count.
constexpr float MaxPassesPerStep = 1e9f;

// States set in code may carry a layer outside the range: 12 plays on layer 7 and -3 on layer 0.
// Layer indices must come through here, or they could run past m_layers.
int LayerOf(const AnimationState& state) {
  return math::Clamp(state.layer, 0, Animator::MaxLayers - 1);
}

}  // namespace

void AnimationKey::Reflect(FieldVisitor& v) {
  Field(v, "time", time);
  visual::Require(v, "time", time >= 0.0f, "a key's time must not be negative");
  Field(v, "value", value);
}

// Curves take precedence even when keys are present too. Between keys the value runs straight:
// with x at 30 at 0 s and -30 at 0.3 s, 0.15 s gives 0. A keyed channel without keys yields zero,
// so Apply skips it before asking.
Vec3 AnimationChannel::Sample(float seconds) const {
  if (useCurves) return {x.Evaluate(seconds), y.Evaluate(seconds), z.Evaluate(seconds)};
  if (keys.empty()) return {};
  return visual::SampleKeys(
      keys, seconds, [](const AnimationKey& key) { return key.value; }, Vec3::Lerp);
}

void AnimationChannel::Reflect(FieldVisitor& v) {
  Field(v, "path", path);
  visual::NamedField<AnimatedProperty>(v, "property", property, PropertyNames);
  visual::NamedField<bool>(v, "interpolation", useCurves, InterpolationNames);
  Field(v, "keys", keys);
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // Two keys may share a time; only a step backwards is rejected, and once is enough.
    if (keys[i].time < keys[i - 1].time) {
      v.Reject("keys", "the keys must be in time order");
      break;
    }
  }
  Field(v, "x", x);
  Field(v, "y", y);
  Field(v, "z", z);
}

void AnimationState::Reflect(FieldVisitor& v) {
  Field(v, "name", name);
  visual::Require(v, "name", !name.empty(), "a state needs a name");
  Field(v, "layer", layer);
  visual::Require(v, "layer", layer >= 0 && layer < Animator::MaxLayers,
                  "the layer must be within 0 to " + std::to_string(Animator::MaxLayers - 1));
  Field(v, "length", length);
  visual::Require(v, "length", length > 0.0f, "the length must be greater than 0 seconds");
  Field(v, "loop", loop);
  Field(v, "speed", speed);
  visual::Require(v, "speed", speed >= 0.0f, "the speed must not be negative");
  Field(v, "channels", channels);
}

Animator::Animator() = default;

Animator::~Animator() {
  Animators().Remove(m_activeIndex, ActiveIndexOf);
}

std::span<Animator* const> Animator::Active() {
  return Animators().Items();
}

void Animator::Reflect(FieldVisitor& v) {
  Field(v, "states", states);
  for (std::size_t i = 0; i < states.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      // The same name may appear on different layers, since Play can tell them apart by layer. The
      // clamped layers are compared, so the same name on layers 7 and 9 is a clash: both play on
      // 7.
      if (states[j].name == states[i].name && LayerOf(states[j]) == LayerOf(states[i])) {
        v.Reject("states",
                 "two states named '" + states[i].name + "' on layer " + std::to_string(LayerOf(states[i])));
        return;
      }
    }
  }
}

int Animator::LayerCount() const {
  int count = 0;
  // Unused layers below the highest are counted as well: states on layers 0 and 3 give 4, with
  // layers 1 and 2 left at no state.
  for (const AnimationState& state : states) count = std::max(count, LayerOf(state) + 1);
  return count;
}

void Animator::EnsureLayers() {
  const auto count = static_cast<std::size_t>(LayerCount());
  // Only ever grows, so layers already playing keep their position; the added ones start with
  // state -1.
  if (m_layers.size() < count) m_layers.resize(count);
}

int Animator::FindState(std::string_view name, int layer) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    // With NoLayer the first state of that name in authored order wins, whatever its layer.
    if (states[i].name == name && (layer == NoLayer || LayerOf(states[i]) == layer))
      return static_cast<int>(i);
  }
  return -1;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  if (layer < NoLayer || layer >= MaxLayers) {
    Log::Warning("Animator on '" + Owner().Name() + "': no layer " + std::to_string(layer) + " to play '" +
                 std::string(stateName) + "' on");
    return;
  }
  const int index = FindState(stateName, layer);
  if (index < 0) {
    Log::Warning("Animator on '" + Owner().Name() + "': no state '" + std::string(stateName) + "'" +
                 (layer == NoLayer ? std::string() : " on layer " + std::to_string(layer)));
    return;
  }
  // Must come before m_layers is indexed below: a state added in code may sit on a layer that had
  // no entry yet.
  EnsureLayers();
  // States given in code after the animator was enabled have not found their parts yet.
  if (IsActiveAndEnabled()) BindChannels();
  const AnimationState& state = states[static_cast<std::size_t>(index)];
  LayerPlay& play = m_layers[static_cast<std::size_t>(LayerOf(state))];
  // NaN is no time at all; only the "not given" sign may keep a running state's time.
  if (normalizedTime == NoTime || std::isnan(normalizedTime)) {
    // This also holds for a state that does not loop and has ended: it stays at its end unless a
    // start time is given.
    if (play.state == index) return;
    play = {index, 0, 0.0f};
    return;
  }
  float time = std::min(std::max(0.0f, normalizedTime), MaxPassesPerStep);
  // For a loop, 2.25 becomes 2 passes and a fraction of 0.25. Without a loop 1.7 is cut to 1,
  // which is 1 pass and a fraction of 0, the same form Tick gives a finished clip.
  if (!state.loop) time = std::min(time, 1.0f);
  const float passes = std::floor(time);
  play = {index, static_cast<std::int64_t>(passes), time - passes};
}

std::string_view Animator::CurrentState(int layer) const {
  if (layer < 0 || static_cast<std::size_t>(layer) >= m_layers.size()) return {};
  const int index = m_layers[static_cast<std::size_t>(layer)].state;
  // The index may have outlived its state if the list was shortened in code. The view returned
  // points into the state's own name, so it lasts only as long as that string is left alone.
  if (index < 0 || static_cast<std::size_t>(index) >= states.size()) return {};
  return states[static_cast<std::size_t>(index)].name;
}

float Animator::NormalizedTime(int layer) const {
  // An empty name stands for "nothing plays here", and this test also guards the indexing below.
  if (CurrentState(layer).empty()) return 0.0f;
  const LayerPlay& play = m_layers[static_cast<std::size_t>(layer)];
  return static_cast<float>(play.passes) + play.fraction;
}

bool Animator::IsPlaying(int layer) const {
  if (!Enabled() || CurrentState(layer).empty()) return false;
  const LayerPlay& play = m_layers[static_cast<std::size_t>(layer)];
  return states[static_cast<std::size_t>(play.state)].loop || play.passes < 1;
}

void Animator::BindChannels() {
  for (AnimationState& state : states) {
    for (AnimationChannel& channel : state.channels) {
      // A target outside this figure came with states copied from another animator in code.
      if (channel.target && IsWithin(*channel.target, Owner())) continue;
      channel.target = channel.path.empty() ? &Owner() : Owner().FindChild(channel.path);
      if (!channel.target && !m_warnedMissing) {
        // Once per animator: a figure enabled and disabled every few frames would repeat it.
        m_warnedMissing = true;
        Log::Warning("Animator on '" + Owner().Name() + "': state '" + state.name + "' moves '" +
                     channel.path + "', which is not below it");
      }
    }
  }
}

void Animator::OnEnabled() {
  Animators().Add(*this, m_activeIndex);
  BindChannels();
  // The defaults loop walks m_layers, so the layers have to exist first.
  EnsureLayers();
  // Defaults are entered once only; enabling again later resumes each layer where it stood.
  if (m_defaultsEntered) return;
  m_defaultsEntered = true;
  for (std::size_t layer = 0; layer < m_layers.size(); ++layer) {
    if (m_layers[layer].state >= 0) continue;  // played before it was first enabled
    for (std::size_t i = 0; i < states.size(); ++i) {
      if (static_cast<std::size_t>(LayerOf(states[i])) == layer) {
        m_layers[layer] = {static_cast<int>(i), 0, 0.0f};
        break;
      }
    }
  }
}

// The play positions stay in m_layers, which is what lets a later enabling carry on from them.
void Animator::OnDisabled() {
  Animators().Remove(m_activeIndex, ActiveIndexOf);
}

void Animator::OnDestroyed() {
  Animators().Remove(m_activeIndex, ActiveIndexOf);
}

void Animator::Tick() {
  const float dt = Time::DeltaTime();
  for (LayerPlay& play : m_layers) {
    if (play.state < 0 || static_cast<std::size_t>(play.state) >= states.size()) continue;
    const AnimationState& state = states[static_cast<std::size_t>(play.state)];
    // Written as a negation so that a NaN length is skipped too, before it reaches the division.
    if (!(state.length > 0.0f)) continue;  // a clip of no length holds its first pose
    // With a length of 0.6, a speed of 1 and 0.12 s elapsed, the fraction grows by 0.2; from 0.9
    // it reaches 1.1, which is split below into one more pass and 0.1.
    play.fraction += dt * std::max(0.0f, state.speed) / state.length;
    // A speed set in code far beyond any clip's (or to infinity) must not overflow the count.
    if (!(play.fraction < MaxPassesPerStep)) play.fraction = MaxPassesPerStep;
    if (play.fraction >= 1.0f) {
      // The whole passes go into the count, so the pose keeps its precision in a long run.
      const float whole = std::floor(play.fraction);
      play.passes += static_cast<std::int64_t>(whole);
      play.fraction -= whole;
    }
    // A finished clip is pinned to exactly one pass, so NormalizedTime reports 1 however far the
    // frame overshot.
    if (!state.loop && play.passes >= 1) {
      play.passes = 1;
      play.fraction = 0.0f;
    }
  }
  // Runs for finished clips as well, so their last pose is written again on every tick.
  Apply();
}

void Animator::Apply() {
  for (const LayerPlay& play : m_layers) {
    if (play.state < 0 || static_cast<std::size_t>(play.state) >= states.size()) continue;
    const AnimationState& state = states[static_cast<std::size_t>(play.state)];
    const float length = std::max(0.0f, state.length);
    // A finished clip has a fraction of 0, which would sample its first pose; taking the full
    // length holds the last one.
    const float seconds = (!state.loop && play.passes >= 1) ? length : play.fraction * length;
    for (const AnimationChannel& channel : state.channels) {
      // Sampling such a channel would give zero and pull the part to its parent's origin or scale
      // it to nothing.
      if (!channel.useCurves && channel.keys.empty()) continue;
      SceneObject* target = channel.target.Get();
      // The part was never found or has been destroyed since.
      if (target == nullptr) continue;
      const Vec3 value = channel.Sample(seconds);
      Transform& transform = target->GetTransform();
      switch (channel.property) {
        case AnimatedProperty::Position:
          transform.SetLocalPosition(value);
          break;
        case AnimatedProperty::Euler:
          transform.SetLocalEulerAngles(value);
          break;
        case AnimatedProperty::Scale:
          transform.SetLocalScale(value);
          break;
      }
    }
  }
}

}  // namespace engine

#pragma once

// Animation controllers: figures move by keyframed transforms of their parts (a looping run
// cycle, an idle sway), without skinned models.
//
// A template authors the states:
//   {"kind": "Animator", "states": [
//     {"name": "run", "layer": 0, "length": 0.6, "loop": true, "speed": 1,
//      "channels": [{"path": "Legs/Left", "property": "euler",
//                    "keys": [{"time": 0, "value": [30, 0, 0]}, {"time": 0.3, "value": [-30, 0, 0]},
//                             {"time": 0.6, "value": [30, 0, 0]}]},
//                   {"path": "Body", "property": "position", "interpolation": "curve",
//                    "x": [...], "y": [{"time": 0, "value": 1}, ...], "z": [...]}]}]}
// Each layer's first state is the one it enters when the animator is first enabled. Layers are
// applied in order, so a higher layer's channel wins over a lower one's on the same property.

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace engine {

// Which local transform property a channel drives.
enum class AnimatedProperty : std::uint8_t { Position, Euler, Scale };

// One key of a linear channel: the property's value at a time of the clip (seconds).
struct AnimationKey {
  float time = 0.0f;
  Vec3 value;

  void Reflect(FieldVisitor& v);
};

// The keyed values of one property of one part of the figure.
struct AnimationChannel {
  // The part below the animator's object ("Legs/Left"); empty for the animator's own object.
  std::string path;
  AnimatedProperty property = AnimatedProperty::Position;
  // "linear": straight lines between `keys` (sorted by time, ends held); "curve": the engine's
  // curves x, y and z, each a function of the clip time in seconds.
  bool useCurves = false;
  std::vector<AnimationKey> keys;
  Curve x;
  Curve y;
  Curve z;

  // The property's value at `seconds` into the clip.
  Vec3 Sample(float seconds) const;
  void Reflect(FieldVisitor& v);

  // Not authored: the part this channel moves, found when the animator is enabled.
  Handle<SceneObject> target;
};

// A named state: a clip of channels with its length, loop flag and playback speed.
struct AnimationState {
  std::string name;
  int layer = 0;        // which layer plays it (0 to MaxLayers - 1)
  float length = 1.0f;  // seconds of one pass of the clip, > 0
  bool loop = true;     // wraps at the end instead of holding the last pose
  float speed = 1.0f;   // clip seconds per scaled second, ≥ 0
  std::vector<AnimationChannel> channels;

  void Reflect(FieldVisitor& v);
};

class Animator : public Component {
 public:
  static constexpr int MaxLayers = 8;
  // Play's "no layer given": the state is looked up in every layer and plays on its own.
  static constexpr int NoLayer = -1;
  // Play's "no start time given": a state already playing keeps its time, a new one starts at 0.
  static constexpr float NoTime = -std::numeric_limits<float>::infinity();

  Animator();
  ~Animator() override;

  // Authored states, in order; the first state of each layer is that layer's default.
  std::vector<AnimationState> states;

  // Plays `stateName` on `layer` from `normalizedTime` (1 = one pass of the clip). A given time
  // restarts the state there even if it is already playing; a finite negative time counts as 0.
  // An unknown state or layer is logged and changes nothing. Works while disabled too: the state
  // then starts moving the figure once the animator is enabled. Parts named by states added in
  // code are looked up here and on enabling.
  void Play(std::string_view stateName, int layer = NoLayer, float normalizedTime = NoTime);
  // The state playing on `layer`; empty when none (or no such layer).
  std::string_view CurrentState(int layer = 0) const;
  // Passes of the current state played on `layer` (1.5 = halfway through the second pass of a loop;
  // a clip that does not loop stops at 1). 0 when nothing plays there.
  float NormalizedTime(int layer = 0) const;
  // Enabled, and the state on `layer` loops or has not reached its end.
  bool IsPlaying(int layer = 0) const;
  // Layers the states use (the highest layer named plus one).
  int LayerCount() const;

  // Enabled animators whose objects are active in a live scene, in no particular order. The scene
  // owns them; the list only refers to them and is valid until the next change to any of them.
  static std::span<Animator* const> Active();

  void Reflect(FieldVisitor& v) override;
  void OnEnabled() override;
  void Tick() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  struct LayerPlay {
    int state = -1;           // index into `states`, -1 for none
    std::int64_t passes = 0;  // whole passes played
    float fraction = 0.0f;    // how far into the current pass, 0 to 1
  };

  static std::size_t& ActiveIndexOf(Animator& animator) { return animator.m_activeIndex; }
  void EnsureLayers();
  void BindChannels();
  int FindState(std::string_view name, int layer) const;
  void Apply();

  std::vector<LayerPlay> m_layers;
  std::size_t m_activeIndex = SIZE_MAX;  // position in the Active() list, SIZE_MAX when not in it
  bool m_defaultsEntered = false;
  bool m_warnedMissing = false;
};

}  // namespace engine

#pragma once

#include <string_view>
#include <vector>

#include "engine/scene/Handle.h"
#include "game/entities/BaseController.h"

namespace engine {
class Animator;
}

namespace Brindle {

// Drives the animation controllers of one entity together: gathers them once, then switches
// them on or off and plays a named state on all of them.
class MotionController : public BaseController {
 public:
  MotionController() = default;
  ~MotionController() override = default;

  // Binds to `obj` and gathers the animation controllers on its object and its active
  // descendants (inactive ones are not searched), in the engine's order. Null gathers none.
  void Initial(BaseEntity* obj) override;
  // Sets the enabled flag of every gathered controller; no state is requested.
  void Active(bool isActive);
  // Plays `animClip` on every gathered controller: with `isSource` on layer 0 from the start
  // (normalised time 0), else with no layer and no start time given. Enabled flags stay as
  // they are, and the state name is not checked.
  void Play(std::string_view animClip, bool isSource);
  // Adds a velocity change of one unit per second toward world left (mass independent) to every
  // non-kinematic rigid body on the owner's object and its active descendants.
  void AddForce();

  // The gathered controllers; the scene owns them, a destroyed one is skipped.
  const std::vector<engine::Handle<engine::Animator>>& Animators() const { return m_anim; }

 private:
  std::vector<engine::Handle<engine::Animator>> m_anim;
};

}  // namespace Brindle

#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace Brindle {

// Builds the row of numbered score blocks the finish sprint flies over: from its first frame,
// one block every 0.1 s of scaled time, 170 in all, alternating between two templates and
// labelled 100, 200, 300 and so on. The blocks are children of this component's object.
class GenerateEndScore : public engine::Component {
 public:
  static constexpr std::int32_t BlockCount = 170;
  static constexpr float BuildInterval = 0.1f;  // seconds

  engine::Vec3 PosInterval{0.0f, 0.0f, 15.6f};  // from one block to the next, world units
  std::int32_t CurNum = 0;                      // blocks built so far

  void Reflect(engine::FieldVisitor& v) override;
  // Starts the build timer.
  void OnStarted() override;
  // Stops the build timer; blocks already built go with the object.
  void OnDestroyed() override;

  // Builds the next block: block k (from 1) is a copy of `go` when k is even, of `go1` when odd,
  // placed at `go`'s world position + k × PosInterval, its first text label set to k × 100.
  void BuildBlock();

 private:
  // The even blocks' template, which is also the anchor, and the odd blocks' template.
  engine::Handle<engine::SceneObject> go;   // NOLINT(readability-identifier-naming)
  engine::Handle<engine::SceneObject> go1;  // NOLINT(readability-identifier-naming)
  std::int32_t m_timerId = 0;
};

}  // namespace Brindle

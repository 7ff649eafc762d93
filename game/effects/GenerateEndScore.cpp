/*
 * Builds a row of score blocks one at a time from a repeating timer. OnStarted arms the timer, and
 * each tick runs BuildBlock, which advances CurNum and derives the template, position and label
 * from it. OnDestroyed removes the timer.
 */
#include "game/effects/GenerateEndScore.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Clone.h"
#include "engine/scene/SceneObject.h"
#include "engine/visual/TextLabel.h"
#include "framework/TimerManager.h"

namespace Brindle {

void GenerateEndScore::Reflect(engine::FieldVisitor& v) {
  engine::Field(v, "go", go);
  engine::Field(v, "go1", go1);
  engine::Field(v, "PosInterval", PosInterval);
  engine::Field(v, "CurNum", CurNum);
}

void GenerateEndScore::OnStarted() {
  TovikFrameWork::TimerManager* timers = TovikFrameWork::TimerManager::Instance();
  if (timers == nullptr) {
    engine::Log::Error("GenerateEndScore: no timer service; the score blocks are not built");
    return;
  }
  // The timer callback goes through a handle, so a tick that finds the component gone builds
  // nothing.
  const engine::Handle<GenerateEndScore> self(this);
  // The 170 runs at 0.1 s apart take about 17 s.
  m_timerId = timers->Add(
      BuildInterval,
      [self] {
        if (GenerateEndScore* builder = self.Get()) builder->BuildBlock();
      },
      false, BlockCount);
}

void GenerateEndScore::OnDestroyed() {
  if (TovikFrameWork::TimerManager* timers = TovikFrameWork::TimerManager::Instance())
    timers->Remove(m_timerId);
}

void GenerateEndScore::BuildBlock() {
  // Advanced before the checks, so a block that cannot be built leaves a gap and later blocks keep
  // their own place and number.
  CurNum = CurNum + 1;
  const std::int32_t k = CurNum;
  const engine::SceneObject* blockTemplate = (k % 2 == 0 ? go : go1).Get();
  const engine::SceneObject* anchor = go.Get();
  if (blockTemplate == nullptr || anchor == nullptr) {
    engine::Log::Error("GenerateEndScore: block " + std::to_string(k) + " on '" + Owner().Name() +
                       "' has no template or anchor");
    return;
  }
  engine::SceneObject& block = engine::Instantiate(*blockTemplate, Owner());
  block.SetActive(true);
  // With the default interval, block 3 stands 3 × 15.6 = 46.8 units along z from the anchor and
  // reads 300.
  block.GetTransform().SetPosition(anchor->GetTransform().Position() + static_cast<float>(k) * PosInterval);
  if (auto* label = block.GetComponentInChildren<engine::TextLabel>()) {
    label->SetText(std::to_string(k * 100));
  } else {
    engine::Log::Error("GenerateEndScore: block template '" + blockTemplate->Name() + "' has no text label");
  }
}

}  // namespace Brindle

/*
 * Connects the scene's battle root with the level manager at start and asks for the banner at
 * creation.
 */
#include "game/flow/BattleObjRoot.h"

#include "engine/scene/SceneObject.h"
#include "game/flow/LevelManager.h"
#include "platform/Platform.h"
#include "shell/GameEntry.h"

namespace Brindle {

void BattleObjRoot::Reflect(engine::FieldVisitor& v) {
  engine::Field(v, "m_trees", m_trees);
}

void BattleObjRoot::OnCreated() {
  if (Platform* sdk = GameEntry::SDK())
    sdk->ShowAD(AdsType::AT_Banner_Bottom, "BattleObjRoot", nullptr, nullptr, 0, 0);
}

void BattleObjRoot::OnStarted() {
  instance = this;
  LevelManager* levels = LevelManager::Instance();
  if (levels == nullptr) return;
  // Set before RestartLevel, since levels are placed under this root.
  levels->SetRoot(&Owner());
  if (levels->Controller() == nullptr) levels->RestartLevel();
}

void BattleObjRoot::OnDestroyed() {
  // Leaves the pointer alone if another root has taken over.
  if (instance == this) instance = nullptr;
}

}  // namespace Brindle

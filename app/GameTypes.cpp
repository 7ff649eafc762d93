#include "app/GameTypes.h"

#include "appfw/base/FrameworkComponent.h"
#include "boot/BootProcedures.h"
#include "diagnostics/DiagnosticsKinds.h"
#include "engine/EngineKinds.h"
#include "engine/scene/ComponentRegistry.h"
#include "framework/ClassCatalog.h"
#include "framework/TimerManager.h"
#include "framework/TweenKinds.h"
#include "game/effects/EffectKinds.h"
#include "game/effects/EffectManager.h"
#include "game/entities/EntityKinds.h"
#include "game/entities/EntityManager.h"
#include "game/flow/FlowKinds.h"
#include "game/flow/GameMaster.h"
#include "game/flow/LevelManager.h"
#include "game/movement/MovementKinds.h"
#include "platform/PlatformKinds.h"
#include "shell/GameEntry.h"
#include "shell/JsonSettingHelper.h"
#include "shell/ShellKinds.h"
#include "ui/UiKinds.h"

namespace Brindle {

void RegisterGameTypes() {
  // Outside the guard: registering again is harmless, and tests may have cleared the registry.
  RegisterBootProcedures();
  static bool registered = false;
  if (registered) return;
  registered = true;

  // Declaration order decides the creation order among managers of equal priority.
  TovikFrameWork::ClassCatalog& catalog = TovikFrameWork::ClassCatalog::Game();
  catalog.Add<EffectManager>("EffectManager");
  catalog.Add<EntityManager>("EntityManager");
  catalog.Add<GameMaster>("GameMaster");
  catalog.Add<LevelManager>("LevelManager");
  catalog.Add<TovikFrameWork::TimerManager>("TimerManager");

  engine::RegisterEngineComponents();
  engine::ComponentRegistry::Register<GameEntry>("GameEntry");
  appfw::RegisterFrameworkComponents();
  RegisterPlatformComponents();
  RegisterShellComponents();
  TovikFrameWork::RegisterTweenComponents();
  RegisterEntityComponents();
  RegisterMovementComponents();
  RegisterFlowComponents();
  RegisterEffectComponents();
  RegisterUiFormComponents();
  RegisterDiagnosticsComponents();
  // Every JSON conversion of the framework goes through the game's own converter.
  JsonSettingHelper::Install();
}

}  // namespace Brindle

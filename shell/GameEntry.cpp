#include "shell/GameEntry.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"

namespace Brindle {

using TovikFrameWork::GlobalSettings;
using TovikFrameWork::IManager;

void GameEntry::OnCreated() {
  IManager<>::InitAll();
}

void GameEntry::OnStarted() {
  // Every tuning value comes from the built-in asset; without it nothing can play, so stop here
  // with the name of what is missing rather than at the first read of a tuning value.
  if (!GlobalSettings::RequireLoaded()) {
    if (engine::World* world = Owner().GetWorld()) world->RequestQuit(1);
    return;
  }
  GlobalSettings::Load();
  InitBuiltinComponents();
  InitCustomComponents();
  s_started = true;
}

void GameEntry::Tick() {
  IManager<>::Update();
}

void GameEntry::FixedTick() {
  IManager<>::FixedUpdate();
}

// The accessors keep their services (the managers may still hold on to them); only the started
// flag goes with the entry.
void GameEntry::OnDestroyed() {
  s_started = false;
}

// The application framework's services register on the entry object once that layer is part
// of the build; until then every lookup finds nothing and the accessors stay empty, which the
// rest of the game already has to tolerate for optional services.
void GameEntry::InitBuiltinComponents() {
  s_base = nullptr;
  s_config = nullptr;
  s_dataNode = nullptr;
  s_dataTable = nullptr;
  s_debugger = nullptr;
  s_download = nullptr;
  s_entity = nullptr;
  s_event = nullptr;
  s_fsm = nullptr;
  s_network = nullptr;
  s_objectPool = nullptr;
  s_procedure = nullptr;
  s_resource = nullptr;
  s_scene = nullptr;
  s_setting = nullptr;
  s_sound = nullptr;
  s_ui = nullptr;
  s_webRequest = nullptr;
}

void GameEntry::InitCustomComponents() {
  s_builtinData = nullptr;
  s_sdk = nullptr;
  RemoteConfig = nullptr;
}

}  // namespace Brindle

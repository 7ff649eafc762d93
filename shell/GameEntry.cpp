#include "shell/GameEntry.h"

#include "appfw/base/BaseComponent.h"
#include "appfw/base/FrameworkComponent.h"
#include "appfw/datatable/DataTableComponent.h"
#include "appfw/download/DownloadComponent.h"
#include "appfw/entity/EntityComponent.h"
#include "appfw/event/EventComponent.h"
#include "appfw/procedure/ProcedureComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/scene/SceneComponent.h"
#include "appfw/setting/SettingComponent.h"
#include "appfw/sound/SoundComponent.h"
#include "appfw/ui/UiComponent.h"
#include "appfw/webrequest/WebRequestComponent.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "framework/IManager.h"
#include "platform/Platform.h"
#include "platform/RemoteConfigComponent.h"
#include "shell/BuiltinDataComponent.h"

namespace Brindle {

using TovikFrameWork::GlobalSettings;
using TovikFrameWork::IManager;

void GameEntry::OnCreated() {
  IManager<>::InitAll();
  appfw::FrameworkRegistry::SetLeaveListener(&GameEntry::ForgetService);
}

// A service destroyed while the entry lives leaves an empty accessor, not a dangling one; the
// first use then fails as for any missing service.
void GameEntry::ForgetService(const appfw::FrameworkComponent& component) {
  const auto forget = [&component](auto*& accessor) {
    if (accessor != nullptr && static_cast<const appfw::FrameworkComponent*>(accessor) == &component) {
      accessor = nullptr;
    }
  };
  forget(s_base);
  forget(s_dataTable);
  forget(s_download);
  forget(s_entity);
  forget(s_event);
  forget(s_procedure);
  forget(s_resource);
  forget(s_scene);
  forget(s_setting);
  forget(s_sound);
  forget(s_ui);
  forget(s_webRequest);
  forget(s_builtinData);
  forget(s_sdk);
  forget(RemoteConfig);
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

// Without the tuning asset the start stopped and asked to quit; the managers would only read
// an empty settings instance for the rest of that frame, so they are not ticked at all.
void GameEntry::Tick() {
  if (s_started) IManager<>::Update();
}

void GameEntry::FixedTick() {
  if (s_started) IManager<>::FixedUpdate();
}

// The services live on the entry's object and go with it, so the accessors are emptied rather
// than left pointing at destroyed components (a world that ends, or a test's next world).
void GameEntry::OnDestroyed() {
  s_started = false;
  ClearAccessors();
  appfw::FrameworkRegistry::SetLeaveListener(nullptr);
}

void GameEntry::ClearAccessors() {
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
  s_builtinData = nullptr;
  s_sdk = nullptr;
  RemoteConfig = nullptr;
}

// One lookup per service kind, in the order of the accessors. The configuration, data-node,
// debugger, state-machine, network and object-pool services are not part of this build
// (no game code uses them), so those lookups always find nothing, as for any missing component.
void GameEntry::InitBuiltinComponents() {
  using appfw::FrameworkRegistry;
  s_base = FrameworkRegistry::Get<appfw::BaseComponent>();
  s_config = nullptr;
  s_dataNode = nullptr;
  s_dataTable = FrameworkRegistry::Get<appfw::DataTableComponent>();
  s_debugger = nullptr;
  s_download = FrameworkRegistry::Get<appfw::DownloadComponent>();
  s_entity = FrameworkRegistry::Get<appfw::EntityComponent>();
  s_event = FrameworkRegistry::Get<appfw::EventComponent>();
  s_fsm = nullptr;
  s_network = nullptr;
  s_objectPool = nullptr;
  s_procedure = FrameworkRegistry::Get<appfw::ProcedureComponent>();
  s_resource = FrameworkRegistry::Get<appfw::ResourceComponent>();
  s_scene = FrameworkRegistry::Get<appfw::SceneComponent>();
  s_setting = FrameworkRegistry::Get<appfw::SettingComponent>();
  s_sound = FrameworkRegistry::Get<appfw::SoundComponent>();
  s_ui = FrameworkRegistry::Get<appfw::UiComponent>();
  s_webRequest = FrameworkRegistry::Get<appfw::WebRequestComponent>();
}

void GameEntry::InitCustomComponents() {
  using appfw::FrameworkRegistry;
  s_builtinData = FrameworkRegistry::Get<BuiltinDataComponent>();
  s_sdk = FrameworkRegistry::Get<Platform>();
  RemoteConfig = FrameworkRegistry::Get<RemoteConfigComponent>();
}

}  // namespace Brindle

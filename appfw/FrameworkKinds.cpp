/*
 * Ties the kind names used in scene documents to the layer's component classes by entering each
 * pair in the engine's component registry. It has to run before a scene that names one of these
 * kinds is loaded.
 */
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
#include "appfw/ui/DefaultUiGroupHelper.h"
#include "appfw/ui/UiComponent.h"
#include "appfw/webrequest/WebRequestComponent.h"
#include "engine/scene/ComponentRegistry.h"

namespace appfw {

void RegisterFrameworkComponents() {
  // The flag lasts as long as the process: once it is set, later calls return without touching the
  // registry.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // The string is what documents refer to, so changing one breaks documents that still carry the
  // old name. FrameworkRegistry::Register also asks this registry for the name it prints when a
  // second component of a kind is refused.
  engine::ComponentRegistry::Register<BaseComponent>("BaseComponent");
  engine::ComponentRegistry::Register<ProcedureComponent>("ProcedureComponent");
  engine::ComponentRegistry::Register<SettingComponent>("SettingComponent");
  engine::ComponentRegistry::Register<EntityComponent>("EntityComponent");
  engine::ComponentRegistry::Register<EventComponent>("EventComponent");
  engine::ComponentRegistry::Register<ResourceComponent>("ResourceComponent");
  engine::ComponentRegistry::Register<SceneComponent>("SceneComponent");
  engine::ComponentRegistry::Register<UiComponent>("UiComponent");
  engine::ComponentRegistry::Register<DefaultUiGroupHelper>("DefaultUiGroupHelper");
  engine::ComponentRegistry::Register<DataTableComponent>("DataTableComponent");
  engine::ComponentRegistry::Register<WebRequestComponent>("WebRequestComponent");
  engine::ComponentRegistry::Register<DownloadComponent>("DownloadComponent");
  engine::ComponentRegistry::Register<SoundComponent>("SoundComponent");
}

}  // namespace appfw

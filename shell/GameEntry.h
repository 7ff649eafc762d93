#pragma once

// The game's entry component. One sits on the entry object of the start-up scene and lives for
// the whole run: at creation it has the manager registry create every manager, at its start it
// loads the persisted settings and resolves the services into the static accessors below, and
// every frame and fixed step it ticks the managers.

#include "engine/scene/Component.h"

namespace appfw {
class FrameworkComponent;
class BaseComponent;
class ConfigComponent;
class DataNodeComponent;
class DataTableComponent;
class DebuggerComponent;
class DownloadComponent;
class EntityComponent;
class EventComponent;
class FsmComponent;
class NetworkComponent;
class ObjectPoolComponent;
class ProcedureComponent;
class ResourceComponent;
class SceneComponent;
class SettingComponent;
class SoundComponent;
class UiComponent;
class WebRequestComponent;
}  // namespace appfw

namespace Brindle {

class BuiltinDataComponent;
class Platform;
class RemoteConfigComponent;

class GameEntry : public engine::Component {
 public:
  // The services, empty until the entry has started. The scene owns them; these only refer.
  static appfw::BaseComponent* Base() { return s_base; }
  static appfw::ConfigComponent* Config() { return s_config; }
  static appfw::DataNodeComponent* DataNode() { return s_dataNode; }
  static appfw::DataTableComponent* DataTable() { return s_dataTable; }
  static appfw::DebuggerComponent* Debugger() { return s_debugger; }
  static appfw::DownloadComponent* Download() { return s_download; }
  static appfw::EntityComponent* Entity() { return s_entity; }
  static appfw::EventComponent* Event() { return s_event; }
  static appfw::FsmComponent* Fsm() { return s_fsm; }
  static appfw::NetworkComponent* Network() { return s_network; }
  static appfw::ObjectPoolComponent* ObjectPool() { return s_objectPool; }
  static appfw::ProcedureComponent* Procedure() { return s_procedure; }
  static appfw::ResourceComponent* Resource() { return s_resource; }
  static appfw::SceneComponent* Scene() { return s_scene; }
  static appfw::SettingComponent* Setting() { return s_setting; }
  static appfw::SoundComponent* Sound() { return s_sound; }
  static appfw::UiComponent* UI() { return s_ui; }
  static appfw::WebRequestComponent* WebRequest() { return s_webRequest; }
  static BuiltinDataComponent* BuiltinData() { return s_builtinData; }
  static Platform* SDK() { return s_sdk; }
  inline static RemoteConfigComponent* RemoteConfig = nullptr;

  // True while an entry exists that has started and resolved the services.
  static bool Started() { return s_started; }

  // The entry ticks the managers before anything else updates in a frame.
  int UpdateOrder() const override { return -1000; }

  void OnCreated() override;
  void OnStarted() override;
  void Tick() override;
  void FixedTick() override;
  void OnDestroyed() override;

 private:
  static void InitBuiltinComponents();
  static void InitCustomComponents();
  static void ClearAccessors();
  static void ForgetService(const appfw::FrameworkComponent& component);

  inline static appfw::BaseComponent* s_base = nullptr;
  inline static appfw::ConfigComponent* s_config = nullptr;
  inline static appfw::DataNodeComponent* s_dataNode = nullptr;
  inline static appfw::DataTableComponent* s_dataTable = nullptr;
  inline static appfw::DebuggerComponent* s_debugger = nullptr;
  inline static appfw::DownloadComponent* s_download = nullptr;
  inline static appfw::EntityComponent* s_entity = nullptr;
  inline static appfw::EventComponent* s_event = nullptr;
  inline static appfw::FsmComponent* s_fsm = nullptr;
  inline static appfw::NetworkComponent* s_network = nullptr;
  inline static appfw::ObjectPoolComponent* s_objectPool = nullptr;
  inline static appfw::ProcedureComponent* s_procedure = nullptr;
  inline static appfw::ResourceComponent* s_resource = nullptr;
  inline static appfw::SceneComponent* s_scene = nullptr;
  inline static appfw::SettingComponent* s_setting = nullptr;
  inline static appfw::SoundComponent* s_sound = nullptr;
  inline static appfw::UiComponent* s_ui = nullptr;
  inline static appfw::WebRequestComponent* s_webRequest = nullptr;
  inline static BuiltinDataComponent* s_builtinData = nullptr;
  inline static Platform* s_sdk = nullptr;
  inline static bool s_started = false;
};

}  // namespace Brindle

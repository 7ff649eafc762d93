#pragma once

// The scene service: loads scene documents as additional scenes of the current world and unloads
// them again, reporting through the event bus (SceneEvents.h). A load reads the scene through
// the resource component, then loads every template the scene places (one dependency event
// each), then places the scene's objects; progress events come before the success. Results
// arrive on the main thread in the layer's update. The start-up scene is not one of the scenes
// this service lists.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/base/UserData.h"

namespace engine {
class Scene;
class World;
}  // namespace engine

namespace appfw {

class GameEventArgs;
class ResourceComponent;

class SceneComponent final : public FrameworkComponent {
 public:
  SceneComponent();
  ~SceneComponent() override;

  int UpdateOrder() const override { return UpdateOrders::Scene; }
  // Reports unloads that the world has finished.
  void Tick() override;
  // Loads still running are dropped: their results are ignored and no event is fired for them.
  void OnDestroyed() override;

  // Starts loading the scene at `sceneAssetName` ("Assets/Project/Scenes/Main.scene"); the
  // resource component reads it with `priority`. A scene that is loaded or loading, an empty
  // name, or no resource component is an error log and a failure event, fired queued. A scene
  // that is being unloaded can be loaded again at once.
  void LoadScene(std::string_view sceneAssetName, int priority = 0, UserData userData = {});
  // Unloads a loaded scene: its objects are destroyed at the end of the frame and the success
  // event follows in a later update. A scene that is not loaded is an error log and a failure
  // event.
  void UnloadScene(std::string_view sceneAssetName, UserData userData = {});

  bool SceneIsLoaded(std::string_view sceneAssetName) const;
  bool SceneIsLoading(std::string_view sceneAssetName) const;
  bool SceneIsUnloading(std::string_view sceneAssetName) const;
  // The loaded scenes' asset names, in the order they finished loading.
  std::vector<std::string> GetLoadedSceneAssetNames() const;
  // The engine scene of a loaded scene, or null; the world owns it.
  engine::Scene* GetLoadedScene(std::string_view sceneAssetName) const;

 private:
  struct Loading;
  struct Loaded {
    std::string name;
    engine::Scene* scene = nullptr;
  };
  struct Unloading {
    std::string name;
    UserData userData;
    std::int64_t removedInFrame = 0;  // the world frees the scene at the end of this frame
  };

  engine::World* CurrentWorld() const;
  void Fire(GameEventArgs* args);
  void FailLoad(const std::string& name, const std::string& message, UserData userData, bool logAlways);
  void OnSceneRead(const std::string& name, std::uint64_t serial, std::shared_ptr<const std::string> bytes);
  void OnDependencyLoaded(const std::string& name, std::uint64_t serial, const std::string& dependency);
  void OnLoadFailed(const std::string& name, std::uint64_t serial, const std::string& message);
  void FinishLoad(const std::string& name, std::uint64_t serial);
  Loading* FindLoading(const std::string& name, std::uint64_t serial);

  std::map<std::string, std::unique_ptr<Loading>, std::less<>> m_loading;
  std::vector<Loaded> m_loaded;
  std::vector<Unloading> m_unloading;
  std::uint64_t m_nextSerial = 1;
};

}  // namespace appfw

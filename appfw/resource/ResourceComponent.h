#pragma once

// Asynchronous loading of assets by asset path ("Assets/Project/Prefabs/Coin.prefab"). Files are
// read on a worker thread; every result, success or failure, is delivered on the main thread in
// the component's update, in the order the loads completed. Three sources: editor mode reads the
// loose files under the assets folder; package mode reads one packed file made by brindle-pack;
// updatable mode reads the shipped resources updated against a signed version list from an
// update server (ResourceUpdater.h describes it).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/base/UserData.h"
#include "appfw/resource/ResourceUpdater.h"

namespace engine {
class SceneObject;
class TemplateLibrary;
}  // namespace engine

namespace appfw {

// How the game finds its resources besides the editor's loose files (BaseComponent decides
// whether the editor mode is on).
enum class ResourceMode { Unspecified = 0, Package = 1, Updatable = 2, UpdatableWhilePlaying = 3 };

enum class LoadResourceStatus { Success, NotExist, NotReady, DependencyError, TypeError, AssetError };

// A loaded asset. `bytes` holds the file's contents. For a template (".prefab") `prototype` is
// the parsed template, owned by the component's template library; place copies of it with
// engine::Instantiate. The asset stays valid while the component lives.
struct Asset {
  std::string name;
  std::shared_ptr<const std::string> bytes;
  const engine::SceneObject* prototype = nullptr;
};

struct LoadAssetCallbacks {
  // assetName, asset, seconds from request to delivery, the request's user data.
  std::function<void(const std::string&, const Asset&, float, const UserData&)> success;
  // assetName, status, error message (names the file and the problem), the request's user data.
  std::function<void(const std::string&, LoadResourceStatus, const std::string&, const UserData&)> failure;
};

class ResourceComponent final : public FrameworkComponent {
 public:
  ResourceComponent();
  ~ResourceComponent() override;

  int UpdateOrder() const override { return UpdateOrders::Resource; }
  void Reflect(engine::FieldVisitor& visitor) override;
  void OnCreated() override;
  void Tick() override;
  void OnDestroyed() override;
  void OnShutdown(ShutdownType type) override;

  ResourceMode GetResourceMode() const { return m_resourceMode; }
  void SetResourceMode(ResourceMode mode) { m_resourceMode = mode; }
  // True when assets come from the loose files (the BaseComponent's editor flag decides).
  bool EditorMode() const;

  // Package mode: opens the packed file (PackagePath(), checked entry by entry) and calls
  // `onComplete` on the main thread in a later update. A missing or damaged package is logged
  // naming the file and the problem, and `onComplete` is not called.
  void InitResources(std::function<void()> onComplete);
  // The packed file package mode reads: "<assets folder>/Resources.pack" unless set (a relative
  // path is taken from the assets folder).
  std::string PackagePath() const;
  void SetPackagePath(std::string path) { m_packagePath = std::move(path); }

  // Starts loading `assetName`. Higher `priority` is read first among waiting loads. Exactly one
  // of the callbacks runs later on the main thread; never before LoadAsset returns. A callback
  // that throws is logged; the other results are still delivered.
  void LoadAsset(std::string_view assetName, int priority, LoadAssetCallbacks callbacks,
                 UserData userData = {});
  // Whether the current source has the asset (a file check; does not load it).
  bool HasAsset(std::string_view assetName) const;
  // Loads still waiting or reading.
  std::size_t LoadingCount() const;
  // Loads the reader has finished whose results wait for the next delivery.
  std::size_t CompletedCount() const;
  // Blocks until the reader has read every load asked for so far (their results then wait for
  // the next delivery), or `timeout` has passed; returns whether it got there. A headless run
  // calls it before each frame, so that a load asked for in one frame is delivered in the next
  // whatever the disk and the machine: the run plays the same frames every time. The delivery of
  // the frame that follows a call hands over only the loads asked for before the call, in the
  // order they were asked for.
  bool WaitForReads(std::chrono::milliseconds timeout);

  // The parsed templates of loaded ".prefab" assets. Nested templates are read through the
  // same source.
  engine::TemplateLibrary& Templates();

  // Delivers the results that completed since the last call. Tick calls it every frame.
  void DeliverCompleted();

  // The updatable mode (see ResourceUpdater.h). The prefix and the key come from the network's
  // version information and the build information; a prefix that is not http or https is
  // refused with an error naming it.
  bool SetUpdatePrefixUri(std::string_view uri);
  const std::string& UpdatePrefixUri() const { return m_updater.UpdatePrefixUri(); }
  void SetUpdatePublicKey(const SigningPublicKey& key) { m_updater.SetUpdatePublicKey(key); }
  int UpdateRetryCount() const { return m_updater.UpdateRetryCount(); }
  void SetUpdateRetryCount(int count) { m_updater.SetUpdateRetryCount(count); }
  std::string ReadWritePath() const { return ResourceUpdater::ReadWritePath().string(); }
  CheckVersionListResult CheckVersionList(std::int32_t latestInternalResourceVersion) {
    return m_updater.CheckVersionList(latestInternalResourceVersion);
  }
  void UpdateVersionList(std::int32_t length, std::int32_t hashCode, std::int32_t zipLength,
                         std::int32_t zipHashCode, UpdateVersionListCallbacks callbacks) {
    m_updater.UpdateVersionList(length, hashCode, zipLength, zipHashCode, std::move(callbacks));
  }
  void CheckResources(CheckResourcesCompleteCallback callback);
  void UpdateResources(UpdateResourcesCompleteCallback callback) {
    m_updater.UpdateResources(std::move(callback));
  }
  int UpdatingCount() const { return m_updater.UpdatingCount(); }
  bool UseLastCompleteResources();

 private:
  // Stops the reader, drops every pending load (no callback runs for them) and takes back the
  // package this component installed.
  void DropAll();

  struct Impl;
  std::unique_ptr<Impl> m_impl;
  ResourceUpdater m_updater{this};
  ResourceMode m_resourceMode = ResourceMode::Unspecified;
  std::string m_packagePath;
};

}  // namespace appfw

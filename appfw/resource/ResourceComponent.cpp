#include "appfw/resource/ResourceComponent.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "appfw/base/BaseComponent.h"
#include "appfw/resource/PackFile.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TemplateLibrary.h"

namespace appfw {

namespace {

using Clock = std::chrono::steady_clock;

bool IsTemplateAsset(std::string_view assetName) {
  return assetName.ends_with(".prefab");
}

// Runs a requester's callback. One that throws is logged and ends only itself: the exception
// must not leave the update, and the results still in the batch must reach their callbacks.
template <class Call>
void RunCallback(const std::string& what, Call&& call) {
  try {
    call();
  } catch (const std::exception& error) {
    engine::Log::Error("Resource: " + what + " failed: " + error.what());
  } catch (...) {
    engine::Log::Error("Resource: " + what + " failed");
  }
}

}  // namespace

struct ResourceComponent::Impl {
  // A load waiting for the worker. Higher priority first; among equals the older request.
  struct Waiting {
    std::uint64_t id = 0;
    int priority = 0;
    std::filesystem::path file;
    bool operator<(const Waiting& other) const {
      if (priority != other.priority) return priority > other.priority;
      return id < other.id;
    }
  };
  // What the worker hands back. The main thread turns it into a callback.
  struct Done {
    std::uint64_t id = 0;
    std::optional<std::string> bytes;
    LoadResourceStatus status = LoadResourceStatus::Success;
    std::string error;
  };
  // The main thread's record of a request, until its callback has run.
  struct Request {
    std::string name;
    LoadAssetCallbacks callbacks;
    UserData userData;
    Clock::time_point requested;
  };

  // Shared with the worker thread, under `mutex`.
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;  // nothing waiting and nothing being read
  std::set<Waiting> waiting;
  int reading = 0;  // loads the worker has taken and not yet handed back
  std::vector<Done> done;
  // Main thread only: once WaitForReads is used, deliveries hand over only the results of
  // requests with an id below this (those asked for before the last wait).
  std::uint64_t deliverBelow = 0;
  bool awaited = false;
  std::int64_t awaitedFrame = -1;  // the frame the last wait was for
  bool stopping = false;
  std::thread worker;

  // Main thread only.
  std::uint64_t nextId = 1;
  std::map<std::uint64_t, Request> requests;
  std::vector<std::function<void()>> readyCallbacks;  // InitResources completions
  engine::TemplateLibrary templates;
  std::shared_ptr<engine::AssetSource> installedSource;  // the package this component installed

  ~Impl() { Stop(); }

  void EnsureWorker() {
    if (worker.joinable()) return;
    {
      const std::lock_guard lock(mutex);
      stopping = false;
    }
    worker = std::thread([this] { Run(); });
  }

  // Joins the worker; loads that were waiting are dropped (their callbacks never run).
  void Stop() {
    {
      const std::lock_guard lock(mutex);
      stopping = true;
      waiting.clear();
    }
    wake.notify_all();
    idle.notify_all();
    if (worker.joinable()) worker.join();
    const std::lock_guard lock(mutex);
    done.clear();
  }

  void Run() {
    for (;;) {
      Waiting next;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [this] { return stopping || !waiting.empty(); });
        if (stopping) return;
        next = *waiting.begin();
        waiting.erase(waiting.begin());
        ++reading;
      }
      // The file is read outside the lock so that new requests can queue meanwhile. No log here:
      // the log belongs to the main thread, which reports the outcome.
      Done result;
      result.id = next.id;
      if (!engine::AssetFileExists(next.file)) {
        result.status = LoadResourceStatus::NotExist;
        result.error = "no such file (" + next.file.string() + ")";
      } else {
        result.bytes = engine::ReadAssetFile(next.file, result.error);
        if (!result.bytes) result.status = LoadResourceStatus::NotReady;
      }
      {
        const std::lock_guard lock(mutex);
        --reading;
        if (stopping) return;
        done.push_back(std::move(result));
        if (!waiting.empty() || reading > 0) continue;
      }
      idle.notify_all();
    }
  }
};

ResourceComponent::ResourceComponent() : m_impl(std::make_unique<Impl>()) {}

ResourceComponent::~ResourceComponent() {
  m_impl->Stop();
}

void ResourceComponent::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "resourceMode", m_resourceMode);
  engine::Field(visitor, "packagePath", m_packagePath);
}

void ResourceComponent::OnCreated() {
  FrameworkComponent::OnCreated();
}

void ResourceComponent::OnDestroyed() {
  DropAll();
  FrameworkComponent::OnDestroyed();
}

void ResourceComponent::OnShutdown(ShutdownType /*type*/) {
  DropAll();
}

void ResourceComponent::Tick() {
  DeliverCompleted();
  m_updater.Tick();
}

bool ResourceComponent::SetUpdatePrefixUri(std::string_view uri) {
  std::string error;
  if (m_updater.SetUpdatePrefixUri(uri, error)) return true;
  engine::Log::Error("Resource update: " + error);
  return false;
}

void ResourceComponent::CheckResources(CheckResourcesCompleteCallback callback) {
  m_updater.SetShippedPackagePath(PackagePath());
  m_updater.CheckResources(std::move(callback));
  // Cached templates may have come from another source; from now on the checked one decides.
  m_impl->templates.Clear();
}

bool ResourceComponent::UseLastCompleteResources() {
  m_updater.SetShippedPackagePath(PackagePath());
  const bool complete = m_updater.UseLastCompleteResources();
  m_impl->templates.Clear();
  return complete;
}

void ResourceComponent::DropAll() {
  m_updater.Stop();
  m_impl->Stop();
  m_impl->requests.clear();
  m_impl->readyCallbacks.clear();
  // The package goes with the component that opened it; another source installed since stays.
  if (m_impl->installedSource && engine::GetAssetSource() == m_impl->installedSource) {
    engine::SetAssetSource(nullptr);
  }
  m_impl->installedSource.reset();
}

bool ResourceComponent::EditorMode() const {
  const BaseComponent* base = FrameworkRegistry::Get<BaseComponent>();
  return base == nullptr || base->EditorResourceMode();
}

std::string ResourceComponent::PackagePath() const {
  if (m_packagePath.empty()) return (engine::Paths::AssetsDir() / "Resources.pack").string();
  const std::filesystem::path path(m_packagePath);
  if (path.is_absolute()) return path.string();
  return (engine::Paths::AssetsDir() / path).string();
}

void ResourceComponent::InitResources(std::function<void()> onComplete) {
  const std::string file = PackagePath();
  std::string error;
  std::shared_ptr<PackFile> pack = PackFile::Open(file, error);
  if (!pack) {
    engine::Log::Error("Resource package " + file + " cannot be used: " + error);
    return;
  }
  auto source = std::make_shared<PackAssetSource>(engine::Paths::AssetsDir(), std::move(pack));
  engine::SetAssetSource(source);
  m_impl->installedSource = std::move(source);
  // Cached templates may have come from the loose files; from now on the package decides.
  m_impl->templates.Clear();
  if (onComplete) m_impl->readyCallbacks.push_back(std::move(onComplete));
}

void ResourceComponent::LoadAsset(std::string_view assetName, int priority, LoadAssetCallbacks callbacks,
                                  UserData userData) {
  Impl& impl = *m_impl;
  const std::uint64_t id = impl.nextId++;
  impl.requests.emplace(
      id, Impl::Request{std::string(assetName), std::move(callbacks), std::move(userData), Clock::now()});
  if (assetName.empty()) {
    // Reported in the next update like every other result: callers never see a callback run
    // inside LoadAsset.
    const std::lock_guard lock(impl.mutex);
    impl.done.push_back({id, std::nullopt, LoadResourceStatus::NotExist, "the asset name is empty"});
    return;
  }
  impl.EnsureWorker();
  {
    const std::lock_guard lock(impl.mutex);
    impl.waiting.insert({id, priority, engine::AssetFile(assetName)});
  }
  impl.wake.notify_one();
}

bool ResourceComponent::HasAsset(std::string_view assetName) const {
  return !assetName.empty() && engine::AssetFileExists(engine::AssetFile(assetName));
}

std::size_t ResourceComponent::LoadingCount() const {
  return m_impl->requests.size();
}

bool ResourceComponent::WaitForReads(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_impl->mutex);
  const bool read = m_impl->idle.wait_for(lock, timeout, [this] {
    return m_impl->stopping || (m_impl->waiting.empty() && m_impl->reading == 0);
  });
  // From now on a delivery hands over only what was asked for before the last wait: a load asked
  // for during a frame would otherwise be delivered in that same frame when the reader is quick
  // and in the next when it is not.
  // A reader that did not get there in time is not waited for: everything is delivered as it is
  // read again, so nothing is held back for a wait that may not come.
  m_impl->deliverBelow = m_impl->nextId;
  m_impl->awaited = read;
  m_impl->awaitedFrame = engine::Time::FrameCount() + 1;
  return read;
}

std::size_t ResourceComponent::CompletedCount() const {
  const std::lock_guard lock(m_impl->mutex);
  return m_impl->done.size();
}

engine::TemplateLibrary& ResourceComponent::Templates() {
  return m_impl->templates;
}

void ResourceComponent::DeliverCompleted() {
  Impl& impl = *m_impl;
  if (!impl.readyCallbacks.empty()) {
    std::vector<std::function<void()>> ready;
    ready.swap(impl.readyCallbacks);
    for (auto& callback : ready) RunCallback("the completion callback of the package", callback);
  }
  std::vector<Impl::Done> batch;
  {
    const std::lock_guard lock(impl.mutex);
    if (impl.done.empty()) return;
    // Only in the frame that follows a wait: a caller that waited once and then plays frames
    // without waiting gets every result as it is read.
    if (!impl.awaited || engine::Time::FrameCount() != impl.awaitedFrame) {
      batch.swap(impl.done);
    } else {
      // Those asked for before the last wait, in the order they were asked for: which the reader
      // finished first depends on when each request reached it.
      const auto later = std::stable_partition(impl.done.begin(), impl.done.end(),
                                               [&](const Impl::Done& d) { return d.id < impl.deliverBelow; });
      batch.assign(std::make_move_iterator(impl.done.begin()), std::make_move_iterator(later));
      impl.done.erase(impl.done.begin(), later);
      std::sort(batch.begin(), batch.end(),
                [](const Impl::Done& a, const Impl::Done& b) { return a.id < b.id; });
      if (batch.empty()) return;
    }
  }
  for (Impl::Done& result : batch) {
    const auto it = impl.requests.find(result.id);
    if (it == impl.requests.end()) continue;  // dropped meanwhile
    Impl::Request request = std::move(it->second);
    impl.requests.erase(it);
    const float seconds = std::chrono::duration<float>(Clock::now() - request.requested).count();

    Asset asset;
    asset.name = request.name;
    if (result.status == LoadResourceStatus::Success && IsTemplateAsset(request.name)) {
      // Templates are built on the main thread: making components runs their constructors, and
      // the library is not shared with the worker.
      const std::filesystem::path file = engine::AssetFile(request.name);
      const std::string key = engine::TemplateLibrary::KeyOf(file);
      asset.prototype = impl.templates.Find(key);
      if (asset.prototype == nullptr) {
        std::vector<engine::FieldError> errors;
        std::unique_ptr<engine::SceneObject> root =
            engine::LoadTemplateText(file, *result.bytes, errors, &impl.templates);
        if (root == nullptr) {
          result.status = LoadResourceStatus::AssetError;
          result.error = engine::FormatFieldErrors(errors);
        } else {
          asset.prototype = &impl.templates.Store(key, std::move(root));
        }
      }
    }

    if (result.status == LoadResourceStatus::Success) {
      asset.bytes = std::make_shared<const std::string>(std::move(*result.bytes));
      if (request.callbacks.success) {
        RunCallback("the success callback of '" + request.name + "'",
                    [&] { request.callbacks.success(request.name, asset, seconds, request.userData); });
      }
      continue;
    }
    const std::string message = "Can not load asset '" + request.name + "': " + result.error;
    if (request.callbacks.failure) {
      RunCallback("the failure callback of '" + request.name + "'",
                  [&] { request.callbacks.failure(request.name, result.status, message, request.userData); });
    } else {
      engine::Log::Error(message);
    }
  }
}

}  // namespace appfw

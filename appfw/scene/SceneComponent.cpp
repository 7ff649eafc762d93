/*
 * Runs each scene load as a chain of callbacks: LoadScene records the request and asks for the
 * document, OnSceneRead lists its templates and requests those not yet loaded, OnDependencyLoaded
 * counts them in, and FinishLoad builds the document and places it. A name moves from m_loading to
 * m_loaded to m_unloading, and Tick reports unloads from the last. Callbacks carry the name and a
 * serial instead of a pointer, and each step looks its load up again, so a result for a load that
 * has ended is ignored. Failures after the request was accepted go through OnLoadFailed.
 */
#include "appfw/scene/SceneComponent.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <utility>

#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/scene/SceneEvents.h"
#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Document.h"
#include "engine/scene/Handle.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TemplateLibrary.h"
#include "engine/scene/World.h"

namespace appfw {

namespace {

using Clock = std::chrono::steady_clock;

// The templates a scene document places, each once, in document order. A document that is not
// valid JSON places none here; building it reports the error.
std::vector<std::string> PlacedTemplates(const std::string& text) {
  std::vector<std::string> found;
  std::string error;
  const std::optional<nlohmann::json> parsed = engine::ParseJson(text, error);
  if (!parsed || !parsed->is_object()) return found;
  const nlohmann::json& json = *parsed;
  // A lambda cannot name itself, so it is passed to itself as `self` to recurse. An object's own
  // template comes before those of its children.
  const auto visit = [&found](const nlohmann::json& object, const auto& self) -> void {
    if (!object.is_object()) return;
    if (const auto it = object.find("template"); it != object.end() && it->is_string()) {
      const std::string name = it->get<std::string>();
      // Objects placing A, B and A again give {A, B}, so the load waits for two templates, not
      // three.
      if (std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
    }
    if (const auto it = object.find("children"); it != object.end() && it->is_array()) {
      for (const auto& child : *it) self(child, self);
    }
  };
  if (const auto it = json.find("objects"); it != json.end() && it->is_array()) {
    for (const auto& object : *it) visit(object, visit);
  }
  return found;
}

}  // namespace

// One running load, kept in m_loading under its scene name until it fails or its scene is placed.
struct SceneComponent::Loading {
  // Tells this load from an earlier one of the same name.
  std::uint64_t serial = 0;
  int priority = 0;
  UserData userData;
  Clock::time_point started;
  std::shared_ptr<const std::string> text;  // the scene document, once read
  std::vector<std::string> dependencies;
  // The load finishes when this reaches the size of `dependencies`.
  std::size_t loadedCount = 0;
};

SceneComponent::SceneComponent() = default;
SceneComponent::~SceneComponent() = default;

// With the entries gone, FindLoading returns null for a callback that still arrives.
void SceneComponent::OnDestroyed() {
  m_loading.clear();
  m_unloading.clear();
  FrameworkComponent::OnDestroyed();
}

// The owner's world comes first; the global current one is the fallback when the owner has none.
// May return null, which callers must check.
engine::World* SceneComponent::CurrentWorld() const {
  if (engine::World* world = Owner().GetWorld()) return world;
  return engine::World::Current();
}

// Takes over `args`: they go to the event component, or back to the pool when there is none, so
// callers must not touch them afterwards.
void SceneComponent::Fire(GameEventArgs* args) {
  EventComponent* events = FrameworkRegistry::Get<EventComponent>();
  if (events == nullptr) {
    ReferencePool::Release(args);
    return;
  }
  events->Fire(EventSender(this), args);
}

// Requests that LoadScene refuses pass `logAlways`, so they are logged even when someone listens;
// failures of a running load are logged only if no handler is registered.
void SceneComponent::FailLoad(const std::string& name, const std::string& message, UserData userData,
                              bool logAlways) {
  // A failure nobody listens for would go unseen: then the log carries it.
  const EventComponent* events = FrameworkRegistry::Get<EventComponent>();
  if (logAlways || events == nullptr || events->Count(LoadSceneFailureEventArgs::EventId) == 0) {
    engine::Log::Error(message);
  }
  Fire(LoadSceneFailureEventArgs::Create(name, message, std::move(userData)));
}

void SceneComponent::LoadScene(std::string_view sceneAssetName, int priority, UserData userData) {
  const std::string name(sceneAssetName);
  if (name.empty()) {
    FailLoad(name, "Scene asset name is invalid.", std::move(userData), true);
    return;
  }
  // A scene that is being unloaded may be loaded again at once (unload everything, then load the
  // next scene): the new copy is a scene of its own, and the old one still goes.
  const char* refusal = SceneIsLoaded(name)    ? "is already loaded"
                        : SceneIsLoading(name) ? "is being loaded"
                                               : nullptr;
  if (refusal != nullptr) {
    FailLoad(name, "Scene asset '" + name + "' " + refusal + ".", std::move(userData), true);
    return;
  }
  ResourceComponent* resource = FrameworkRegistry::Get<ResourceComponent>();
  if (resource == nullptr) {
    FailLoad(name, "Scene asset '" + name + "' cannot be loaded: there is no resource component.",
             std::move(userData), true);
    return;
  }

  auto loading = std::make_unique<Loading>();
  // If load 1 of a scene fails and the scene is requested again as load 2, a late result carrying
  // 1 no longer matches the entry and is dropped.
  const std::uint64_t serial = m_nextSerial++;
  loading->serial = serial;
  loading->priority = priority;
  loading->userData = std::move(userData);
  loading->started = Clock::now();
  // Entered before the request goes out, so that a result delivered during LoadAsset itself would
  // find its entry.
  m_loading.emplace(name, std::move(loading));

  // The handle tests false once this component is gone, so a late result touches nothing.
  const engine::Handle<SceneComponent> self(this);
  LoadAssetCallbacks callbacks;
  callbacks.success = [self, serial](const std::string& asset, const Asset& read, float, const UserData&) {
    if (SceneComponent* scene = self.Get()) scene->OnSceneRead(asset, serial, read.bytes);
  };
  callbacks.failure = [self, serial](const std::string& asset, LoadResourceStatus, const std::string& message,
                                     const UserData&) {
    if (SceneComponent* scene = self.Get()) scene->OnLoadFailed(asset, serial, message);
  };
  resource->LoadAsset(name, priority, std::move(callbacks));
}

// The pointer is good only until the entry is erased, so look it up anew in each step instead of
// keeping it.
SceneComponent::Loading* SceneComponent::FindLoading(const std::string& name, std::uint64_t serial) {
  const auto it = m_loading.find(name);
  if (it == m_loading.end() || it->second->serial != serial) return nullptr;  // failed or dropped meanwhile
  return it->second.get();
}

// The user data is moved out before the erase frees it, and the entry is gone before the failure
// is fired, so the scene can be requested again from then on. `name` must not refer to the map's
// own key, which the erase destroys.
void SceneComponent::OnLoadFailed(const std::string& name, std::uint64_t serial, const std::string& message) {
  Loading* loading = FindLoading(name, serial);
  if (loading == nullptr) return;
  UserData userData = std::move(loading->userData);
  m_loading.erase(name);
  FailLoad(name, message, std::move(userData), false);
}

void SceneComponent::OnSceneRead(const std::string& name, std::uint64_t serial,
                                 std::shared_ptr<const std::string> bytes) {
  Loading* loading = FindLoading(name, serial);
  if (loading == nullptr) return;
  ResourceComponent* resource = FrameworkRegistry::Get<ResourceComponent>();
  if (resource == nullptr) {
    OnLoadFailed(name, serial,
                 "Scene asset '" + name + "' cannot be loaded: the resource component is gone.");
    return;
  }
  // Kept until FinishLoad, which parses the text again to build the scene once the templates are
  // there.
  loading->text = std::move(bytes);
  loading->dependencies = PlacedTemplates(*loading->text);
  const std::size_t total = loading->dependencies.size();
  // Reading the document counts as one step beside the templates: with 3 templates progress goes
  // 0.25 here, then 0.5, 0.75 and 1.0.
  Fire(LoadSceneUpdateEventArgs::Create(name, 1.0f / static_cast<float>(total + 1), loading->userData));

  const engine::Handle<SceneComponent> self(this);
  // Copied: the callbacks below may end the load and free `loading`.
  const std::vector<std::string> dependencies = loading->dependencies;
  const int priority = loading->priority;
  for (const std::string& dependency : dependencies) {
    // A template already in the library is counted at once, so it still gets its dependency event.
    // If it is the last one outstanding, FinishLoad runs inside this call.
    if (resource->Templates().IsLoaded(dependency)) {
      OnDependencyLoaded(name, serial, dependency);
      continue;
    }
    LoadAssetCallbacks callbacks;
    callbacks.success = [self, name, serial](const std::string& asset, const Asset&, float, const UserData&) {
      if (SceneComponent* scene = self.Get()) scene->OnDependencyLoaded(name, serial, asset);
    };
    // The first failed template ends the whole load. Requests for the others are not cancelled;
    // their results find no entry and are ignored.
    callbacks.failure = [self, name, serial](const std::string&, LoadResourceStatus,
                                             const std::string& message, const UserData&) {
      if (SceneComponent* scene = self.Get()) {
        scene->OnLoadFailed(name, serial,
                            "Scene asset '" + name + "' needs a template that failed: " + message);
      }
    };
    resource->LoadAsset(dependency, priority, std::move(callbacks));
  }
  // Without templates no OnDependencyLoaded call comes to finish the load.
  if (total == 0) FinishLoad(name, serial);
}

void SceneComponent::OnDependencyLoaded(const std::string& name, std::uint64_t serial,
                                        const std::string& dependency) {
  Loading* loading = FindLoading(name, serial);
  if (loading == nullptr) return;
  // Names in `dependencies` are distinct and each is reported once, so the count meets the total
  // exactly at the last one.
  ++loading->loadedCount;
  const auto total = static_cast<int>(loading->dependencies.size());
  const auto loaded = static_cast<int>(loading->loadedCount);
  Fire(LoadSceneDependencyAssetEventArgs::Create(name, dependency, loaded, total, loading->userData));
  Fire(LoadSceneUpdateEventArgs::Create(name, static_cast<float>(loaded + 1) / static_cast<float>(total + 1),
                                        loading->userData));
  if (loaded == total) FinishLoad(name, serial);
}

// Everything that can be refused is checked before the world is changed, so a document with errors
// leaves no half-built scene behind.
void SceneComponent::FinishLoad(const std::string& name, std::uint64_t serial) {
  Loading* loading = FindLoading(name, serial);
  if (loading == nullptr) return;
  ResourceComponent* resource = FrameworkRegistry::Get<ResourceComponent>();
  engine::World* world = CurrentWorld();
  if (resource == nullptr || world == nullptr) {
    OnLoadFailed(name, serial,
                 "Scene asset '" + name + "' cannot be placed: no world or resource component.");
    return;
  }
  std::vector<engine::FieldError> errors;
  // The template library is handed in to resolve the templates the document places, which is why
  // they were all loaded first.
  std::optional<engine::SceneDocument> document =
      engine::LoadSceneText(engine::AssetFile(name), *loading->text, errors, &resource->Templates());
  if (!document) {
    OnLoadFailed(name, serial,
                 "Scene asset '" + name + "' has errors:\n" + engine::FormatFieldErrors(errors));
    return;
  }
  // Moved out because the erase frees the entry, while the start time and user data are still
  // needed for the success event.
  Loading done = std::move(*loading);
  m_loading.erase(name);
  engine::Scene& scene = world->CreateScene(document->name);
  // Listed before the roots are added, so a hook that asks already sees the scene as loaded.
  m_loaded.push_back({name, &scene});
  // The roots' hooks run here; a hook may unload or load scenes, so nothing of this load's state
  // is touched afterwards.
  scene.AddRoots(std::move(document->roots));
  // Includes the time spent in the roots' hooks.
  const float seconds = std::chrono::duration<float>(Clock::now() - done.started).count();
  Fire(LoadSceneSuccessEventArgs::Create(name, seconds, std::move(done.userData)));
}

void SceneComponent::UnloadScene(std::string_view sceneAssetName, UserData userData) {
  const std::string name(sceneAssetName);
  const auto it =
      std::find_if(m_loaded.begin(), m_loaded.end(), [&](const Loaded& l) { return l.name == name; });
  engine::World* world = CurrentWorld();
  bool present = false;
  // The world may have dropped the scene by itself, so the stored pointer is only compared with
  // the world's scenes and not followed until it is found there.
  if (it != m_loaded.end() && world != nullptr) {
    for (const auto& scene : world->Scenes()) present = present || scene.get() == it->scene;
  }
  // A scene still loading is refused too, and its load goes on. If an older copy is also on its
  // way out, the message says "is being unloaded", as that is tested first.
  if (!present) {
    const char* why = SceneIsUnloading(name) ? "is being unloaded"
                      : SceneIsLoading(name) ? "is still being loaded"
                                             : "is not loaded";
    engine::Log::Error("Scene asset '" + name + "' cannot be unloaded: it " + why + ".");
    if (it != m_loaded.end()) m_loaded.erase(it);  // the world dropped it on its own
    Fire(UnloadSceneFailureEventArgs::Create(name, std::move(userData)));
    return;
  }
  // Taken out first, since the erase invalidates `it`. From here the name no longer counts as
  // loaded, although the world still holds the objects.
  engine::Scene* scene = it->scene;
  m_loaded.erase(it);
  // The world frees an unloaded scene at the end of the frame that is running, or of the next
  // one when called between frames.
  const std::int64_t frame = engine::Time::FrameCount() + (world->InFrame() ? 0 : 1);
  // Recorded before the world is told, so the scene already counts as unloading should that call
  // run other code.
  m_unloading.push_back({name, std::move(userData), frame});
  world->UnloadScene(*scene);
}

void SceneComponent::Tick() {
  // A resource component that went away drops its loads silently; the scenes waiting on them
  // would never finish.
  if (!m_loading.empty() && FrameworkRegistry::Get<ResourceComponent>() == nullptr) {
    // Names and serials are copied because OnLoadFailed erases from m_loading, which would break a
    // loop over the map and free the key passed as the name.
    std::vector<std::pair<std::string, std::uint64_t>> stranded;
    for (const auto& [name, loading] : m_loading) stranded.emplace_back(name, loading->serial);
    for (const auto& [name, serial] : stranded) {
      OnLoadFailed(name, serial,
                   "Scene asset '" + name + "' cannot be loaded: the resource component is gone.");
    }
  }
  if (m_unloading.empty()) return;
  const std::int64_t frame = engine::Time::FrameCount();
  std::vector<Unloading> finished;
  for (auto it = m_unloading.begin(); it != m_unloading.end();) {
    // An unload called within frame 10 stores 10 and is reported from frame 11 on; one called
    // between frames with the count at 10 stores 11 and is reported from frame 12 on.
    if (it->removedInFrame < frame) {
      finished.push_back(std::move(*it));
      it = m_unloading.erase(it);
    } else {
      ++it;
    }
  }
  // Fired only after the sweep, so m_unloading is already up to date and not being iterated; the
  // order of the unload calls is kept.
  for (Unloading& done : finished) {
    Fire(UnloadSceneSuccessEventArgs::Create(std::move(done.name), std::move(done.userData)));
  }
}

bool SceneComponent::SceneIsLoaded(std::string_view sceneAssetName) const {
  return std::any_of(m_loaded.begin(), m_loaded.end(),
                     [&](const Loaded& l) { return l.name == sceneAssetName; });
}

// The map's std::less<> comparator lets it be searched by string_view without building a string.
bool SceneComponent::SceneIsLoading(std::string_view sceneAssetName) const {
  return m_loading.find(sceneAssetName) != m_loading.end();
}

// Can be true together with SceneIsLoading or SceneIsLoaded, when a new copy was requested before
// the old one was reported gone.
bool SceneComponent::SceneIsUnloading(std::string_view sceneAssetName) const {
  return std::any_of(m_unloading.begin(), m_unloading.end(),
                     [&](const Unloading& u) { return u.name == sceneAssetName; });
}

std::vector<std::string> SceneComponent::GetLoadedSceneAssetNames() const {
  std::vector<std::string> names;
  names.reserve(m_loaded.size());
  for (const Loaded& l : m_loaded) names.push_back(l.name);
  return names;
}

// Null from the moment UnloadScene accepts the scene, even while the world has yet to free it.
engine::Scene* SceneComponent::GetLoadedScene(std::string_view sceneAssetName) const {
  for (const Loaded& l : m_loaded) {
    if (l.name == sceneAssetName) return l.scene;
  }
  return nullptr;
}

}  // namespace appfw

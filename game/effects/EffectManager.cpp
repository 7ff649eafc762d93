/*
 * Lends out effect instances by name and takes them back after use. Play gets an instance from
 * GetEffet or has GenerateEffect load one; both ways end in StartInstance, whose timer later stops
 * the instance, hides it and hands it to Recover. Preload fills the same queues ahead of time
 * through GenerateEffect. An instance is tied to its queue only by its object name. Init must run
 * before anything can be pooled, and a timer or finished load that comes after Dispose finds no
 * manager and does nothing.
 */
#include "game/effects/EffectManager.h"

#include <utility>
#include <vector>

#include "appfw/resource/ResourceComponent.h"
#include "engine/core/Log.h"
#include "engine/scene/Clone.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/visual/ParticleEmitter.h"
#include "framework/TimerManager.h"
#include "shell/AssetUtil.h"
#include "shell/GameEntry.h"

namespace Brindle {
namespace {

// Used both to search for a root and to name a new one, so an object of this name already in the
// world is adopted.
constexpr const char* RootName = "EffectRoot";

// Calls `act` for the emitters of `go`'s active tree, parents first, without gathering them in
// a list: effects are played and stopped in the run's frames, which allocate nothing.
template <class Act>
void ForEachEmitter(const engine::SceneObject& go, const Act& act) {
  // An inactive object ends the walk for its whole subtree, since nothing below it can be active
  // in the hierarchy.
  if (!go.ActiveInHierarchy()) return;
  for (const auto& component : go.Components()) {
    if (auto* emitter = dynamic_cast<engine::ParticleEmitter*>(component.get());
        emitter != nullptr && !component->IsDestroying())
      act(*emitter);
  }
  for (const auto& child : go.Children()) ForEachEmitter(*child, act);
}

}  // namespace

// Both are defined here, where SceneObject is a complete type; the header only forward-declares
// it.
EffectManager::EffectManager() = default;
EffectManager::~EffectManager() = default;

// The pool is made before the base call registers the manager, so code that finds it through
// Instance() already has a pool to use.
void EffectManager::Init() {
  m_dicEffects = std::make_unique<Pool>();
  IManager<EffectManager>::Init();
}

// Unregisters before touching the pool. Without a pool, as on a second call or before Init, there
// is nothing to destroy and it stops there.
void EffectManager::Dispose() {
  IManager<EffectManager>::Dispose();
  if (!m_dicEffects) return;
  for (auto& [name, instances] : *m_dicEffects) {
    for (const engine::Handle<engine::SceneObject>& instance : instances) {
      engine::SceneObject* object = instance.Get();
      if (object == nullptr || object->GetWorld() == nullptr) continue;
      object->GetWorld()->Destroy(*object);
    }
  }
  m_dicEffects.reset();
  m_made.clear();
}

engine::SceneObject* EffectManager::Root() const {
  return EffectRoot.Get();
}

engine::SceneObject* EffectManager::EnsureRoot() {
  // A root already being destroyed is not handed out again, because instances parented to it would
  // go with it.
  if (engine::SceneObject* root = EffectRoot.Get(); root != nullptr && !root->IsDestroying()) return root;
  EffectRoot = {};
  engine::World* world = engine::World::Current();
  if (world == nullptr || world->Scenes().empty()) {
    engine::Log::Error("EffectManager: no scene to hold the effects");
    return nullptr;
  }
  engine::SceneObject* root = world->Find(RootName);
  // A root made here goes into the start-up scene, which lives for the whole run, so pooled
  // instances outlive the battle scenes.
  if (root == nullptr) root = &world->Scenes().front()->CreateObject(RootName);
  EffectRoot = root;
  return root;
}

// A pooled instance starts within this call. Otherwise the load's callback starts the new one, and
// the caller gets null even if the load were to complete at once.
engine::SceneObject* EffectManager::Play(const engine::Vec3& pos, std::string_view effectName,
                                         float autoRecoverTime) {
  EnsureRoot();
  engine::SceneObject* effet = GetEffet(effectName);
  // The load callback can run after this call has returned, when the caller's view may no longer
  // be valid, so it captures its own copy of the name.
  std::string name(effectName);
  if (effet == nullptr) {
    // Counted when the load is asked for, not when it completes, so that Preload takes it into
    // account: with one play still loading, Preload of 3 asks for only two more.
    ++MadeCount(effectName);
    GenerateEffect(effectName, [pos, name, autoRecoverTime](engine::SceneObject& efx) {
      if (EffectManager* self = EffectManager::Instance())
        self->StartInstance(efx, pos, name, autoRecoverTime);
    });
  } else {
    StartInstance(*effet, pos, name, autoRecoverTime);
  }
  return effet;
}

void EffectManager::StartInstance(engine::SceneObject& efx, const engine::Vec3& pos,
                                  const std::string& effectName, float autoRecoverTime) {
  // Recover files the instance under its object name, so the name has to be the effect's before
  // the timer fires.
  efx.SetName(effectName);
  efx.GetTransform().SetPosition(pos);
  if (engine::SceneObject* root = EnsureRoot()) efx.SetParent(root, true);
  // Must come before PlayParticleSystem, which passes over inactive objects; a reused instance was
  // parked inactive.
  efx.SetActive(true);
  PlayParticleSystem(efx);

  TovikFrameWork::TimerManager* timers = TovikFrameWork::TimerManager::Instance();
  if (timers == nullptr) {
    engine::Log::Warning("EffectManager: no timer service; '" + effectName + "' is not recovered");
    return;
  }
  // The instance can be destroyed with its scene during the wait, so the timer holds a handle and
  // resolves it when it fires.
  const engine::Handle<engine::SceneObject> instance(&efx);
  timers->Add(
      autoRecoverTime,
      [instance] {
        // After Dispose (the pool is gone) or once the instance was destroyed, nothing is left
        // to recover.
        EffectManager* self = EffectManager::Instance();
        engine::SceneObject* object = instance.Get();
        if (self == nullptr || !self->m_dicEffects || object == nullptr || object->IsDestroying()) return;
        // Emission is stopped while the object is still active; after SetActive(false) the walk
        // over the emitters would skip it.
        self->StopPlayParticleSystem(*object);
        object->SetActive(false);
        self->Recover(*object);
      },
      false, 1);
}

// Looks the name up without building a string and adds a zero count for a new name. The returned
// reference stays valid while other names are added, as std::map does not move its elements, so
// Preload can hold it across its loads.
std::size_t& EffectManager::MadeCount(std::string_view effectName) {
  auto it = m_made.find(effectName);
  if (it == m_made.end()) it = m_made.emplace(std::string(effectName), 0).first;
  return it->second;
}

// Tops the count up to `count` instead of adding to it: with 2 made, a call with 5 asks for 3
// more, and repeating that call asks for none. Does nothing without a pool or a scene to hold the
// instances.
void EffectManager::Preload(std::string_view effectName, std::size_t count) {
  if (!m_dicEffects || EnsureRoot() == nullptr) return;
  std::size_t& made = MadeCount(effectName);
  for (; made < count; ++made) {
    GenerateEffect(effectName, [name = std::string(effectName)](engine::SceneObject& efx) {
      EffectManager* self = EffectManager::Instance();
      if (self == nullptr || !self->m_dicEffects) return;
      efx.SetName(name);
      efx.SetActive(false);
      if (engine::SceneObject* root = self->EnsureRoot()) efx.SetParent(root, true);
      self->Recover(efx);
    });
  }
}

// Takes from the front while Recover appends at the back, so the instance that has waited longest
// is reused first. A name not seen before gets an empty queue.
engine::SceneObject* EffectManager::GetEffet(std::string_view effectName) {
  if (!m_dicEffects) return nullptr;
  auto it = m_dicEffects->find(effectName);
  if (it == m_dicEffects->end())
    it = m_dicEffects->emplace(std::string(effectName), Pool::mapped_type{}).first;
  Pool::mapped_type& instances = it->second;
  // An instance destroyed while pooled (its scene went away) is dropped rather than reused.
  while (!instances.empty()) {
    engine::SceneObject* object = instances.front().Get();
    instances.pop_front();
    if (object != nullptr && !object->IsDestroying()) return object;
    // The lost instance no longer counts as made, so a later Preload can ask for a replacement.
    --MadeCount(effectName);
  }
  return nullptr;
}

void EffectManager::GenerateEffect(std::string_view efxName,
                                   std::function<void(engine::SceneObject&)> callBack) {
  // For the effect name "Hit" the path handed to AssetUtil is "Effect/Hit".
  const std::string assetName = AssetUtil::GetPrefabAsset(path + std::string(efxName));
  appfw::ResourceComponent* resource = GameEntry::Resource();
  if (resource == nullptr) {
    engine::Log::Error("EffectManager: no resource service to load " + assetName);
    return;
  }
  // The callbacks capture a plain pointer, which does not keep the manager alive; the success
  // callback therefore compares it with Instance() before using it.
  EffectManager* requester = this;
  appfw::LoadAssetCallbacks callbacks;
  callbacks.success = [requester, callBack = std::move(callBack)](const std::string& loadedName,
                                                                  const appfw::Asset& asset, float,
                                                                  const appfw::UserData& userData) {
    // The manager may be gone (torn down) by the time the load arrives.
    if (EffectManager::Instance() != requester || !appfw::Carries(userData, requester)) return;
    if (asset.prototype == nullptr) {
      engine::Log::Error("EffectManager: " + loadedName + " is not an object template");
      return;
    }
    engine::World* world = engine::World::Current();
    // Looked up when the asset arrives, not when it was requested, because the scenes may have
    // changed while it was loading.
    engine::SceneObject* root = requester->EnsureRoot();
    if (world == nullptr || root == nullptr || root->GetScene() == nullptr) return;
    engine::SceneObject& instance = engine::Instantiate(*asset.prototype, *root->GetScene());
    if (callBack) callBack(instance);
  };
  callbacks.failure = [requester](const std::string& failedName, appfw::LoadResourceStatus,
                                  const std::string&, const appfw::UserData& userData) {
    if (!appfw::Carries(userData, requester)) return;
    engine::Log::Error("levelScene is load fail name :" + failedName);
  };
  resource->LoadAsset(assetName, 0, std::move(callbacks), appfw::UserData(requester));
}

// Relies on StartInstance and Preload having named the object after its effect. It neither stops
// nor hides the object; the callers do that first.
void EffectManager::Recover(engine::SceneObject& go) {
  if (!m_dicEffects) return;
  auto it = m_dicEffects->find(go.Name());
  if (it == m_dicEffects->end()) it = m_dicEffects->emplace(go.Name(), Pool::mapped_type{}).first;
  const std::lock_guard<std::mutex> guard(m_lock);
  it->second.emplace_back(&go);
}

// Works on any object, pooled or not, and leaves one that is inactive in the hierarchy alone.
void EffectManager::PlayParticleSystem(engine::SceneObject& go) {
  ForEachEmitter(go, [](engine::ParticleEmitter& emitter) { emitter.Play(true); });
}

void EffectManager::StopPlayParticleSystem(engine::SceneObject& go) {
  ForEachEmitter(go, [](engine::ParticleEmitter& emitter) { emitter.Stop(true); });
}

// Unlike GetEffet, adds no queue for an unknown name. The number can include instances destroyed
// while pooled, since those are dropped only when GetEffet reaches them.
std::size_t EffectManager::PooledCount(std::string_view effectName) const {
  if (!m_dicEffects) return 0;
  const auto it = m_dicEffects->find(effectName);
  return it == m_dicEffects->end() ? 0 : it->second.size();
}

}  // namespace Brindle

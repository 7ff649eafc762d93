#pragma once

// Managers: the game's process-wide services. Each is a class derived from IManager<itself>,
// listed in the game's ClassCatalog, created once by IManager<>::InitAll in priority order and
// ticked every frame (Update) and every fixed step (FixedUpdate) in registry order.
//
// IManager<> (IManager<void>) is the common base that holds the registry; IManager<T> adds the
// static Instance of one concrete manager class.

#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/ManagerPriority.h"

namespace TovikFrameWork {

class ClassCatalog;

template <class T = void>
class IManager;

template <>
class IManager<void> {
 public:
  virtual ~IManager() = default;
  IManager(const IManager&) = delete;
  IManager& operator=(const IManager&) = delete;

  // Every manager inherits this unless it declares its own.
  static ManagerPriority DeclaredPriority() { return ManagerPriority(5); }

  // The registry, in registration order. It only refers to the managers; InitAll's managers are
  // owned by the framework and live until the process ends.
  inline static std::vector<IManager*> list;

  // Creates, registers and initialises every concrete manager of ClassCatalog::Game() whose
  // priority is above 0, highest priority first, equal priorities in catalog order. Throws
  // std::invalid_argument when a manager declares a priority outside 0..10.
  static void InitAll();
  static void InitAll(const ClassCatalog& catalog);

  // The effective priority of manager class T: its own declaration, else its nearest base's.
  template <class T>
  static std::int32_t GetPriority() {
    return T::DeclaredPriority().priority;
  }

  // Appends to the registry (no duplicate check) / removes the first occurrence, if any.
  static void Register(IManager* instance);
  static void Remove(IManager* instance);

  // Ticks every registered manager in list order. The walk runs to the list's current length,
  // so a manager registered during the tick is ticked in the same pass. A tick that throws is
  // logged (naming the manager) and the next manager is ticked.
  static void Update();
  static void FixedUpdate();

  // Disposes every manager registered when the call starts, in list order, then empties the
  // list. The managers themselves stay alive.
  static void DisposeAll();

  // Tests only: disposes every registered manager, destroys the ones InitAll created and empties
  // every Instance, so the next test starts as the process does.
  static void ResetForTesting();

  virtual void InitInstance(IManager* instance) = 0;
  virtual void Init() = 0;
  virtual void Dispose() = 0;
  virtual void OnUpdate() = 0;
  virtual void OnFixedUpdate() = 0;

 protected:
  IManager() = default;

  // Remembers how to empty one manager class's Instance, for ResetForTesting.
  static void AddInstanceReset(void (*reset)());

 private:
  inline static std::vector<std::unique_ptr<IManager>> m_owned;
  inline static std::vector<void (*)()> m_instanceResets;
};

template <class T>
class IManager : public IManager<void> {
 public:
  // The one instance of T once InitAll created it, else null. Never creates one.
  static T* Instance() { return m_instance; }

  // Stores `instance` as T's Instance, registers it, then runs its Init.
  void InitInstance(IManager<>* instance) override {
    m_instance = dynamic_cast<T*>(instance);
    assert(m_instance != nullptr && "InitInstance needs an instance of the manager's own class");
    AddInstanceReset(&ClearInstance);
    Register(m_instance);
    m_instance->Init();
  }
  void Init() override {}
  // Leaves the registry and empties Instance. An override that skips this stays registered.
  void Dispose() override {
    Remove(m_instance);
    m_instance = nullptr;
  }
  void OnUpdate() override {}
  void OnFixedUpdate() override {}

 protected:
  IManager() = default;

 private:
  static void ClearInstance() { m_instance = nullptr; }

  inline static T* m_instance = nullptr;
};

}  // namespace TovikFrameWork

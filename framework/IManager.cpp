#include "framework/IManager.h"

#include <algorithm>

#include "engine/core/Contained.h"
#include "engine/scene/ComponentRegistry.h"
#include "framework/ClassCatalog.h"

namespace TovikFrameWork {

void IManager<void>::InitAll() {
  InitAll(ClassCatalog::Game());
}

void IManager<void>::InitAll(const ClassCatalog& catalog) {
  struct Candidate {
    const ClassCatalog::Entry* entry;
    std::int32_t priority;
  };
  std::vector<Candidate> kept;
  for (const ClassCatalog::Entry& entry : catalog.Entries()) {
    // Checked in this order so that only concrete managers are ever asked for their priority.
    if (entry.isAbstract || !entry.isManager) continue;
    const std::int32_t priority = entry.getPriority();
    if (priority > 0) kept.push_back({&entry, priority});
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Candidate& a, const Candidate& b) { return a.priority > b.priority; });
  // Each manager is registered and initialised before the next one is even constructed.
  for (const Candidate& candidate : kept) {
    std::unique_ptr<IManager> manager = candidate.entry->create();
    IManager* instance = manager.get();
    m_owned.push_back(std::move(manager));
    instance->InitInstance(instance);
  }
}

void IManager<void>::Register(IManager* instance) {
  list.push_back(instance);
}

void IManager<void>::Remove(IManager* instance) {
  const auto it = std::find(list.begin(), list.end(), instance);
  if (it != list.end()) list.erase(it);
}

namespace {

std::string ManagerName(const IManager<>& manager) {
  return engine::TypeDisplayName(typeid(manager));
}

}  // namespace

// A manager whose tick throws loses the rest of that tick; the others still get theirs.
void IManager<void>::Update() {
  for (std::size_t i = 0; i < list.size(); ++i) {
    IManager* manager = list[i];
    engine::Contained(
        "OnUpdate", [manager] { return ManagerName(*manager); }, [manager] { manager->OnUpdate(); });
  }
}

void IManager<void>::FixedUpdate() {
  for (std::size_t i = 0; i < list.size(); ++i) {
    IManager* manager = list[i];
    engine::Contained(
        "OnFixedUpdate", [manager] { return ManagerName(*manager); },
        [manager] { manager->OnFixedUpdate(); });
  }
}

void IManager<void>::DisposeAll() {
  // Dispose takes a manager out of the list, so walk a copy.
  const std::vector<IManager*> registered = list;
  for (IManager* manager : registered) manager->Dispose();
  list.clear();
}

void IManager<void>::ResetForTesting() {
  DisposeAll();
  while (!m_owned.empty()) m_owned.pop_back();  // newest first
  for (void (*reset)() : m_instanceResets) reset();
}

void IManager<void>::AddInstanceReset(void (*reset)()) {
  if (std::find(m_instanceResets.begin(), m_instanceResets.end(), reset) == m_instanceResets.end()) {
    m_instanceResets.push_back(reset);
  }
}

}  // namespace TovikFrameWork

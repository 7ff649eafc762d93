/*
 * Keeps the process-wide list of framework components in the order they registered. Components
 * enter through OnCreated and leave through OnDestroyed, and Shutdown walks the list backwards.
 * The list holds plain pointers, so a component must leave it before its memory goes away.
 */
#include "appfw/base/FrameworkComponent.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"

namespace appfw {

namespace {

// The list is built on first use, so it does not depend on the order in which static objects are
// initialised.
std::vector<FrameworkComponent*>& Registered() {
  static std::vector<FrameworkComponent*> components;
  return components;
}

}  // namespace

void FrameworkComponent::OnCreated() {
  FrameworkRegistry::Register(*this);
}

void FrameworkComponent::OnDestroyed() {
  FrameworkRegistry::Unregister(*this);
}

const std::vector<FrameworkComponent*>& FrameworkRegistry::Components() {
  return Registered();
}

bool FrameworkRegistry::Register(FrameworkComponent& component) {
  auto& components = Registered();
  const std::type_info& kind = typeid(component);
  for (FrameworkComponent* existing : components) {
    // This compares exact types: a class and one derived from it count as two kinds and can both
    // register. Get uses dynamic_cast instead, so asking for the base returns whichever of them
    // registered first.
    if (typeid(*existing) == kind) {
      // A component added in code has no KindName of its own; its registered kind, else its type,
      // names it.
      const std::string_view registered = engine::ComponentRegistry::KindOf(component);
      const std::string name = registered.empty() ? engine::TypeDisplayName(kind) : std::string(registered);
      engine::Log::Error("framework component '" + name + "' is already registered");
      return false;
    }
  }
  components.push_back(&component);
  return true;
}

static FrameworkRegistry::LeaveListener& LeaveListenerSlot() {
  static FrameworkRegistry::LeaveListener listener = nullptr;
  return listener;
}

void FrameworkRegistry::SetLeaveListener(LeaveListener listener) {
  LeaveListenerSlot() = listener;
}

void FrameworkRegistry::Unregister(FrameworkComponent& component) {
  auto& components = Registered();
  const auto it = std::find(components.begin(), components.end(), &component);
  // A component that was refused as a duplicate ends here, and the listener is not told about it.
  if (it == components.end()) return;
  components.erase(it);
  // The component is already off the list, so a lookup made by the listener no longer finds it.
  if (LeaveListener listener = LeaveListenerSlot()) listener(component);
}

void FrameworkRegistry::Shutdown(ShutdownType type) {
  // A hook may destroy components; walk a copy so that the list can change under it.
  const std::vector<FrameworkComponent*> components = Registered();
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    const auto& live = Registered();
    // An earlier hook may have destroyed this component. Only the address is compared, so the
    // pointer is not followed until it is known to be listed.
    if (std::find(live.begin(), live.end(), *it) == live.end()) continue;
    (*it)->OnShutdown(type);
  }
  if (type == ShutdownType::Quit) {
    if (engine::World* world = engine::World::Current()) world->RequestQuit(0);
  }
}

}  // namespace appfw

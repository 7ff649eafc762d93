/*
 * Keeps one table of component kinds for the whole program, searchable by name and by C++ type.
 * Registration fills both directions, creation goes from name to factory, and KindOf goes from a
 * component back to its name. The names handed out are views of the table's own keys, and entries
 * are not removed.
 */
#include "engine/scene/ComponentRegistry.h"

#include <cassert>
#include <map>
#include <typeindex>
#include <unordered_map>

#if defined(__GNUG__)
#include <cxxabi.h>

#include <cstdlib>
#endif

namespace engine {

namespace {

struct Entry {
  const std::type_info* type = nullptr;
  ComponentRegistry::Factory factory = nullptr;
};

struct Kinds {
  // A map's keys never move, so a component's KindName() can view its key for good.
  std::map<std::string, Entry, std::less<>> byName;
  // The views point at keys of byName, so an entry here relies on its partner there staying in
  // place.
  std::unordered_map<std::type_index, std::string_view> byType;
};

Kinds& AllKinds() {
  // Built on first use, so a registration made during start-up finds the table ready whatever the
  // order of static initialisers.
  static Kinds kinds;
  return kinds;
}

}  // namespace

void ComponentRegistry::Register(std::string_view name, const std::type_info& type, Factory factory) {
  assert(!name.empty() && factory != nullptr && "a component kind needs a name and a factory");
  Kinds& kinds = AllKinds();
  // A repeated registration ends here and leaves the first entry as it was.
  if (const auto it = kinds.byName.find(name); it != kinds.byName.end()) {
    assert(*it->second.type == type && "a component kind name is already taken by another type");
    return;
  }
  assert(kinds.byType.find(std::type_index(type)) == kinds.byType.end() &&
         "this component type is already registered under another name");
  const auto [it, inserted] = kinds.byName.emplace(std::string(name), Entry{&type, factory});
  // The view is taken from the stored key and not from `name`, whose text may be gone once the
  // caller returns.
  kinds.byType.emplace(std::type_index(type), std::string_view(it->first));
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  Kinds& kinds = AllKinds();
  const auto it = kinds.byName.find(name);
  if (it == kinds.byName.end()) return nullptr;
  std::unique_ptr<Component> component = it->second.factory();
  component->m_kindName = it->first;
  return component;
}

bool ComponentRegistry::IsRegistered(std::string_view name) {
  const Kinds& kinds = AllKinds();
  return kinds.byName.find(name) != kinds.byName.end();
}

std::string_view ComponentRegistry::KindOf(const Component& component) {
  // A component from Create carries its name already; for others the dynamic type is looked up.
  if (!component.m_kindName.empty()) return component.m_kindName;
  const Kinds& kinds = AllKinds();
  const auto it = kinds.byType.find(std::type_index(typeid(component)));
  return it == kinds.byType.end() ? std::string_view{} : it->second;
}

std::string TypeDisplayName(const std::type_info& type) {
  return TypeDisplayName(type.name());
}

std::string TypeDisplayName(const char* mangledName) {
#if defined(__GNUG__)
  // Status 0 means success. On failure, or with a compiler lacking this call, the mangled name is
  // returned unchanged.
  int status = 0;
  char* readable = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
  if (status == 0 && readable != nullptr) {
    std::string name(readable);
    std::free(readable);  // NOLINT(cppcoreguidelines-no-malloc): the demangler allocates with malloc
    return name;
  }
#endif
  return mangledName;
}

}  // namespace engine

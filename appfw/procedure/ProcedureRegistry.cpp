/*
 * Keeps a process-wide table from a name to a type and its factory function, and makes new objects
 * from it on request. Register fills the table, Create and IsRegistered look it up by name, and
 * NameOf searches it by type. Register keeps names and types one to one, so NameOf has a single
 * answer. The table has no lock of its own.
 */
#include "appfw/procedure/ProcedureRegistry.h"

#include <map>
#include <typeindex>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"

namespace appfw {

namespace {

struct Registered {
  std::type_index type;
  ProcedureRegistry::Factory factory;
};

// Built on the first call, so code that registers during static initialisation finds it ready.
// std::less<> lets find take a string_view without making a std::string.
std::map<std::string, Registered, std::less<>>& ByName() {
  static std::map<std::string, Registered, std::less<>> byName;
  return byName;
}

}  // namespace

bool ProcedureRegistry::Register(std::string_view typeName, const std::type_info& type, Factory factory) {
  if (typeName.empty() || factory == nullptr) {
    engine::Log::Error("procedure registry: refused an empty name or factory for " +
                       engine::TypeDisplayName(type));
    return false;
  }
  auto& byName = ByName();
  if (const auto it = byName.find(typeName); it != byName.end()) {
    if (it->second.type == std::type_index(type)) return true;
    engine::Log::Error("procedure registry: the name '" + std::string(typeName) + "' is already taken by " +
                       engine::TypeDisplayName(it->second.type.name()));
    return false;
  }
  // The map is keyed by name, so finding a type under another name takes a walk.
  for (const auto& [name, registered] : byName) {
    if (registered.type == std::type_index(type)) {
      engine::Log::Error("procedure registry: " + engine::TypeDisplayName(type) +
                         " is already registered as '" + name + "'");
      return false;
    }
  }
  byName.emplace(std::string(typeName), Registered{std::type_index(type), factory});
  return true;
}

std::unique_ptr<ProcedureBase> ProcedureRegistry::Create(std::string_view typeName) {
  const auto& byName = ByName();
  const auto it = byName.find(typeName);
  if (it == byName.end()) return nullptr;
  return it->second.factory();
}

bool ProcedureRegistry::IsRegistered(std::string_view typeName) {
  return ByName().find(typeName) != ByName().end();
}

std::string ProcedureRegistry::NameOf(const std::type_info& type) {
  for (const auto& [name, registered] : ByName()) {
    if (registered.type == std::type_index(type)) return name;
  }
  return {};
}

void ProcedureRegistry::ClearForTesting() {
  ByName().clear();
}

}  // namespace appfw

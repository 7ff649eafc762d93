#pragma once

// Component kinds by name, for documents and cloning.
//
// Each layer registers its kinds in one function of its own called at start-up; registration is explicit
// because a static library drops object files that nothing references, and with them any self-registering
// initialisers.
//
//   engine::ComponentRegistry::Register<LevelController>("LevelController");
//   auto component = engine::ComponentRegistry::Create("LevelController");   // null if unknown

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "engine/scene/Component.h"

namespace engine {

class ComponentRegistry {
 public:
  using Factory = std::unique_ptr<Component> (*)();

  // Registers kind T under `name`. Registering the same kind under the same name again is
  // harmless; giving a name to a second type, or a second name to a type, is a programmer error.
  template <class T>
  static void Register(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
    Register(name, typeid(T), [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
  }
  static void Register(std::string_view name, const std::type_info& type, Factory factory);

  // A new component of the kind registered under `name`, its KindName() set; null if unknown.
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool IsRegistered(std::string_view name);

  // The registered name of this component's kind: the one it was created under, else the one
  // registered for its type (a component added in code); empty when its type is not registered.
  static std::string_view KindOf(const Component& component);
};

// A readable name of a C++ type for messages ("Brindle::Entity_Wall").
std::string TypeDisplayName(const std::type_info& type);
std::string TypeDisplayName(const char* mangledName);

}  // namespace engine

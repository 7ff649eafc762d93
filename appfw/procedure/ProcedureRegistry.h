#pragma once

// Procedure types by name, so that the machine can be configured from a scene: the game
// registers its procedure classes ("Brindle.ProcedureLaunch") at start-up. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "appfw/procedure/ProcedureBase.h"

namespace appfw {

class ProcedureRegistry {
 public:
  using Factory = std::unique_ptr<ProcedureBase> (*)();

  // Registers T under `typeName`. The same type under the same name again is harmless; another
  // type under a taken name, or a second name for a type, is refused with an error log.
  template <class T>
  static bool Register(std::string_view typeName) {
    static_assert(std::is_base_of_v<ProcedureBase, T>, "only procedures can be registered");
    return Register(typeName, typeid(T),
                    [] { return std::unique_ptr<ProcedureBase>(std::make_unique<T>()); });
  }
  static bool Register(std::string_view typeName, const std::type_info& type, Factory factory);

  // A new procedure of the type registered under `typeName`; null when there is none.
  static std::unique_ptr<ProcedureBase> Create(std::string_view typeName);
  static bool IsRegistered(std::string_view typeName);
  // The name registered for `type`; empty when it has none.
  static std::string NameOf(const std::type_info& type);
  // Forgets every registration: tests only.
  static void ClearForTesting();
};

}  // namespace appfw

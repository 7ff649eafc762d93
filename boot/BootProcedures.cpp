/*
 * Ties the type name of each boot procedure to the function that registers its class, in one
 * compile-time table. Registration walks that table, and the published name list is computed from
 * it, so both cover the same procedures in the same order. The names are constants, so they can be
 * read before registration has run.
 */
#include "boot/BootProcedures.h"

#include <array>
#include <memory>

#include "appfw/procedure/ProcedureRegistry.h"
#include "boot/ProcedureChangeScene.h"
#include "boot/ProcedureCheckResources.h"
#include "boot/ProcedureCheckVersion.h"
#include "boot/ProcedureInitResources.h"
#include "boot/ProcedureLaunch.h"
#include "boot/ProcedureMain.h"
#include "boot/ProcedurePreload.h"
#include "boot/ProcedureSplash.h"
#include "boot/ProcedureUpdateResources.h"
#include "boot/ProcedureUpdateVersion.h"

namespace Brindle {

namespace {

struct BootProcedure {
  std::string_view typeName;
  bool (*registerType)(std::string_view typeName);
};

// Gives every class a function of the same signature, so rows for unrelated types fit in one
// array; the class is fixed by the template argument and only the name is passed at run time.
template <class T>
bool Register(std::string_view typeName) {
  return appfw::ProcedureRegistry::Register<T>(typeName);
}

// One row per procedure; a new procedure is a new row here and a new name in the start-up
// scene's list.
constexpr std::array Procedures = {
    BootProcedure{"Brindle.ProcedureLaunch", &Register<ProcedureLaunch>},
    BootProcedure{"Brindle.ProcedureSplash", &Register<ProcedureSplash>},
    BootProcedure{"Brindle.ProcedureCheckVersion", &Register<ProcedureCheckVersion>},
    BootProcedure{"Brindle.ProcedureUpdateVersion", &Register<ProcedureUpdateVersion>},
    BootProcedure{"Brindle.ProcedureCheckResources", &Register<ProcedureCheckResources>},
    BootProcedure{"Brindle.ProcedureUpdateResources", &Register<ProcedureUpdateResources>},
    BootProcedure{"Brindle.ProcedureInitResources", &Register<ProcedureInitResources>},
    BootProcedure{"Brindle.ProcedurePreload", &Register<ProcedurePreload>},
    BootProcedure{"Brindle.ProcedureChangeScene", &Register<ProcedureChangeScene>},
    BootProcedure{"Brindle.ProcedureMain", &Register<ProcedureMain>},
};

// A span needs the names side by side, without the function pointers between them, so they are
// copied out here in row order: Names[0] is "Brindle.ProcedureLaunch" and Names[9] is
// "Brindle.ProcedureMain". The size follows the table.
constexpr std::array<std::string_view, Procedures.size()> Names = [] {
  std::array<std::string_view, Procedures.size()> names{};
  for (std::size_t i = 0; i < Procedures.size(); ++i) names[i] = Procedures[i].typeName;
  return names;
}();

}  // namespace

void RegisterBootProcedures() {
  for (const BootProcedure& procedure : Procedures) procedure.registerType(procedure.typeName);
}

// The span views static storage, so it stays valid after the call and the caller frees nothing.
std::span<const std::string_view> BootProcedureTypeNames() {
  return Names;
}

}  // namespace Brindle

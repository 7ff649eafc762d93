#pragma once

// The boot's procedures by the names the start-up scene's procedure machine lists them under.

#include <span>
#include <string_view>

namespace Brindle {

// The machine's entrance.
inline constexpr std::string_view EntranceProcedureTypeName = "Brindle.ProcedureLaunch";

// Registers every boot procedure with the procedure registry. Twice is harmless.
void RegisterBootProcedures();
// The registered names, in the order the boot runs through them.
std::span<const std::string_view> BootProcedureTypeNames();

}  // namespace Brindle

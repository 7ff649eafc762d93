#pragma once

// The last procedure: the game runs from the main scene and the main view from here on, and the
// machine stays in this procedure for as long as the application runs.

#include "appfw/procedure/ProcedureBase.h"

namespace Brindle {

class ProcedureMain final : public appfw::ProcedureBase {};

}  // namespace Brindle

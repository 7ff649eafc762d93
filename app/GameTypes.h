#pragma once

namespace Brindle {

// Makes the game's classes known to the layers below, once per process: the managers to the
// manager registry's catalog, in their declaration order, and the component kinds to the
// document loader. Safe to call again.
void RegisterGameTypes();

}  // namespace Brindle

#pragma once

namespace Brindle {

// Registers the game's UI kinds (form bases, button feedback, item fly animation).
// Safe to call more than once.
void RegisterUiFormComponents();

}  // namespace Brindle

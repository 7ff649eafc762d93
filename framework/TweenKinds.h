#pragma once

namespace TovikFrameWork {

// Registers the tween component kinds (TweenPosition, UITweenAlpha, ...).
// Safe to call more than once.
void RegisterTweenComponents();

}  // namespace TovikFrameWork

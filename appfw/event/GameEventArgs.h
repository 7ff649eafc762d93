#pragma once

#include <string_view>

#include "appfw/base/ReferencePool.h"

namespace appfw {

// The base of everything fired on the event bus: the layer's own events and the game's. An
// argument object comes from the reference pool; the bus gives it back (cleared) after delivery.
class GameEventArgs : public IReference {
 public:
  // The event's id on the bus; every class has its own (EventIds::Allocate).
  virtual int Id() const = 0;
};

// Process-unique event ids. Allocate derives the id from the class's name, so the same build
// gives the same ids in every run, and moves on to the next free number when two names meet;
// the ids of the layer's events and the game's come from this one table, so they never collide.
// Every class calls it once, from its static initialiser. Thread-safe.
class EventIds {
 public:
  static int Allocate(std::string_view className);
};

}  // namespace appfw

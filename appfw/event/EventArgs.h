#pragma once

#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/event/GameEventArgs.h"

namespace appfw {

// The base of every event argument class, the layer's own and the game's: the id on the bus is
// the class's own `EventId` (static, from EventIds::Allocate), an instance comes from the
// reference pool filled by the class's private Set, and Clear puts it back in the state of a new
// one. A class declares its id, its fields, their accessors and Set, and befriends this base:
//
//   class SomethingEventArgs final : public EventArgs<SomethingEventArgs> {
//    public:
//     inline static const int EventId = EventIds::Allocate("appfw.SomethingEventArgs");
//     ...
//    private:
//     friend EventArgs;
//     void Set(int serialId) { m_serialId = serialId; }
//     int m_serialId = 0;
//   };
template <class Derived>
class EventArgs : public GameEventArgs {
 public:
  int Id() const final { return Derived::EventId; }
  // The state of a new instance (IReference lets the assignment keep the pool's bookkeeping).
  void Clear() override { static_cast<Derived&>(*this) = Derived(); }

  // An instance from the reference pool, filled with `args` by Derived::Set; the event bus owns
  // it once it is fired.
  template <class... Args>
  static Derived* Create(Args&&... args) {
    Derived* created = ReferencePool::Acquire<Derived>();
    created->Set(std::forward<Args>(args)...);
    return created;
  }
};

}  // namespace appfw

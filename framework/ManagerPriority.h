#pragma once

#include <cstdint>

namespace TovikFrameWork {

// The creation priority a manager class declares, 0 to 10: higher values are created and ticked
// earlier, 0 keeps the registry from creating the class at all. A class declares it through a
// static `ManagerPriority DeclaredPriority()`; ordinary name lookup makes the nearest declaring
// base the one that counts, and the value is only built when the registry asks for it.
class ManagerPriority {
 public:
  // Throws std::invalid_argument when `value` lies outside 0..10.
  explicit ManagerPriority(std::int32_t value);

  const std::int32_t priority;
};

}  // namespace TovikFrameWork

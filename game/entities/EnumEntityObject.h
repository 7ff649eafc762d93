#pragma once

#include <cstdint>

namespace Brindle {

// The type code of an entity. The values are also the keys of the per-type score table of the
// tuning asset, so they never change.
enum class EnumEntityObject : std::int32_t {
  Object = 0,  // no class of its own; takes no part in contacts
  Wall = 1,
  Coin = 5000,
  Purse = 5001,
  FireRing = 5002,
  Rocket = 5003,
  Player = 1000,
  SausageHuman = 1001,
  Finish = 10000,
};

}  // namespace Brindle

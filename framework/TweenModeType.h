#pragma once

#include <cstdint>

namespace TovikFrameWork {

// How a tween component repeats its pass.
enum class TweenModeType : std::int32_t {
  Once = 0,      // play from start to end one time, then finish
  Loop = 1,      // on reaching the end, jump back to the start and go on; never finishes
  PingPong = 2,  // on reaching either end, reverse; never finishes
};

}  // namespace TovikFrameWork

#pragma once

#include <cstdint>
#include <string_view>

namespace Brindle {

// The one global game state (GameMaster). InitFinish and Stop are declared and never entered.
enum class EnumGameState : std::int32_t {
  Wait = 0,  // no run: before the first start, and after a crash into a wall
  InitFinish = 1,
  Runing = 2,  // a run is in progress; the player and the humans are ticked
  Stop = 3,
  Settle = 4,  // the finish sprint is over; the level is won
};

// The enumerator's name ("Runing"); "Unknown" for a value outside the list.
constexpr std::string_view ToString(EnumGameState state) {
  switch (state) {
    case EnumGameState::Wait:
      return "Wait";
    case EnumGameState::InitFinish:
      return "InitFinish";
    case EnumGameState::Runing:
      return "Runing";
    case EnumGameState::Stop:
      return "Stop";
    case EnumGameState::Settle:
      return "Settle";
  }
  return "Unknown";
}

}  // namespace Brindle

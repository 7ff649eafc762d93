#pragma once

// What the frame loop calls (component hooks, manager ticks, timer and event callbacks, frame
// routines) must not end the game by throwing. Each such call goes through Contained: what
// escapes it is logged as one error naming who was called, the hook and the message, and the
// caller goes on with the next call. The action that threw stops where it threw.

#include <string>
#include <string_view>
#include <utility>

namespace engine {

// Logs the exception being handled (only from inside a catch block) as
// "<who>: <hook> threw: <message>". Never throws.
void LogEscapedException(std::string_view who, std::string_view hook) noexcept;

// Runs `call()`. True when it returned; false when it threw, after logging the exception.
// `describe()` names who was called ("'Player' (Entity_Player)"); it runs only after a throw, so
// the call costs nothing more than the call itself when nothing goes wrong.
template <class Describe, class Call>
bool Contained(std::string_view hook, Describe&& describe, Call&& call) noexcept {
  try {
    std::forward<Call>(call)();
    return true;
  } catch (...) {
    try {
      LogEscapedException(std::forward<Describe>(describe)(), hook);
    } catch (...) {  // NOLINT(bugprone-empty-catch): naming the caller ran out of memory
      LogEscapedException("(unnamed)", hook);
    }
    return false;
  }
}

}  // namespace engine

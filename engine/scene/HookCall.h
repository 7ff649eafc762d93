#pragma once

#include <string_view>
#include <utility>

#include "engine/core/Contained.h"
#include "engine/scene/Component.h"

namespace engine {

// Calls `call` (one of `component`'s hooks, named `hook` in the log) so that an exception it
// throws is logged, naming the object, the component and the hook, and goes no further. True when
// the hook returned normally.
template <class Call>
bool CallHook(const Component& component, std::string_view hook, Call&& call) noexcept {
  return Contained(
      hook, [&component] { return component.Describe(); }, std::forward<Call>(call));
}

}  // namespace engine

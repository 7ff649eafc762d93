#pragma once

#include <any>

namespace appfw {

// What a caller hands to an asynchronous request and gets back with its result: usually the
// requesting object itself (so that a handler can ignore results that belong to someone else),
// sometimes a payload such as a form's open parameter. Empty when nothing was given.
using UserData = std::any;

// True when `data` holds the pointer `who`, stored as T* or const T*. Requests are matched to
// their requester this way; the caller must store the pointer with the same static type it tests.
template <class T>
bool Carries(const UserData& data, const T* who) {
  if (const auto* p = std::any_cast<T*>(&data)) return *p == who;
  if (const auto* p = std::any_cast<const T*>(&data)) return *p == who;
  return false;
}

}  // namespace appfw

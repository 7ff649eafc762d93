#pragma once

// Private to the render module: lists of live render components, so a frame finds them without
// walking every scene tree.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::renderlists {

// Components in creation order (the first active one wins: cameras, lights, settings).
// Never destroyed, so a component freed during static destruction can still leave it.
template <class T>
std::vector<T*>& Created() {
  static auto* list = new std::vector<T*>();
  return *list;
}

template <class T>
void AddCreated(T* item) {
  auto& list = Created<T>();
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void RemoveCreated(T* item) {
  auto& list = Created<T>();
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <class T>
T* FirstActive() {
  for (T* item : Created<T>())
    if (item->IsActiveAndEnabled()) return item;
  return nullptr;
}

}  // namespace engine::renderlists

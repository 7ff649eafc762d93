#pragma once

// Machinery shared by the visual components' sources; not for use outside engine/visual.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/Reflect.h"

namespace engine::visual {

// Samples keys sorted by time at `t`: the straight blend (`lerp`) between the two keys around
// it, the first and last values held beyond the ends; a key that shares its time with the one
// before it starts a jump. `value` reads a key's value. Keys must not be empty.
template <class Key, class Value, class Lerp>
auto SampleKeys(const std::vector<Key>& keys, float t, Value value, Lerp lerp) {
  if (t <= keys.front().time) return value(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const Key& next = keys[i];
    if (t < next.time) {
      const Key& prev = keys[i - 1];
      const float span = next.time - prev.time;
      return span > 0.0f ? lerp(value(prev), value(next), (t - prev.time) / span) : value(next);
    }
  }
  return value(keys.back());
}

// An enum field written in documents as one of a few names ("sphere"), so templates read as words
// rather than numbers. A name outside the list is a load error; the value then stays as it was.
template <class E>
void NamedField(FieldVisitor& v, std::string_view name, E& value,
                std::span<const std::pair<E, std::string_view>> names) {
  std::string text;
  for (const auto& [e, n] : names) {
    if (e == value) text = n;
  }
  Field(v, name, text);
  for (const auto& [e, n] : names) {
    if (n == text) {
      value = e;
      return;
    }
  }
  std::string expected;
  for (const auto& [e, n] : names) {
    expected += expected.empty() ? "" : ", ";
    expected += "\"" + std::string(n) + "\"";
  }
  v.Reject(name, "unknown value \"" + text + "\" (expected one of " + expected + ")");
}

// Records `message` against `name` when `ok` is false.
inline void Require(FieldVisitor& v, std::string_view name, bool ok, std::string_view message) {
  if (!ok) v.Reject(name, message);
}

// The components of one kind that are enabled in a live scene. Each component keeps its own
// position in the list, so adding and removing take constant time and, once the list has grown to
// its largest size, allocate nothing.
template <class T>
class ActiveList {
 public:
  void Add(T& item, std::size_t& index) {
    if (index != NotListed) return;
    index = m_items.size();
    m_items.push_back(&item);
  }
  // `indexOf` finds the position a listed component keeps, to move the last one into the gap.
  void Remove(std::size_t& index, std::size_t& (*indexOf)(T&)) {
    if (index == NotListed || index >= m_items.size()) {
      index = NotListed;
      return;
    }
    T* last = m_items.back();
    m_items[index] = last;
    indexOf(*last) = index;
    m_items.pop_back();
    index = NotListed;
  }
  std::span<T* const> Items() const { return {m_items.data(), m_items.size()}; }

  static constexpr std::size_t NotListed = SIZE_MAX;

 private:
  std::vector<T*> m_items;
};

}  // namespace engine::visual

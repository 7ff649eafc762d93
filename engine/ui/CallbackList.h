#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Contained.h"

namespace engine {

// A list of code callbacks that a widget invokes (a button's click, a slider's change). Listeners
// may add or remove listeners, themselves included, while the list is being invoked: a listener
// removed during an invocation is not called afterwards in it, one added is called from the next
// invocation on. A listener that throws is logged and the next one is called.
template <class... Args>
class CallbackList {
 public:
  using Callback = std::function<void(Args...)>;
  using ListenerId = std::uint32_t;  // 0 is never issued

  // Appends `callback`; returns the id that removes it. An empty callback is ignored (id 0).
  ListenerId AddListener(Callback callback) {
    if (!callback) return 0;
    const ListenerId id = ++m_lastId;
    m_entries.push_back({id, std::move(callback)});
    return id;
  }
  // Removes the listener added under `id`; false when there is none.
  bool RemoveListener(ListenerId id) {
    for (auto& entry : m_entries) {
      if (entry.id == id && entry.callback) {
        entry.callback = nullptr;
        m_dirty = true;
        Compact();
        return true;
      }
    }
    return false;
  }
  void RemoveAllListeners() {
    for (auto& entry : m_entries) entry.callback = nullptr;
    m_dirty = true;
    Compact();
  }
  // Listeners that are registered now.
  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& entry : m_entries) n += entry.callback ? 1 : 0;
    return n;
  }

  // Calls every listener in the order added.
  void Invoke(Args... args) {
    ++m_invoking;
    const std::size_t count = m_entries.size();  // listeners added meanwhile wait for the next call
    for (std::size_t i = 0; i < count; ++i) {
      if (m_entries[i].callback) {
        Callback callback = m_entries[i].callback;  // survives the listener removing itself
        // One listener that throws keeps neither the others from their call nor the list from
        // tidying up afterwards.
        Contained(
            "listener", [] { return std::string("widget callback"); }, [&] { callback(args...); });
      }
    }
    --m_invoking;
    Compact();
  }

 private:
  struct Entry {
    ListenerId id;
    Callback callback;
  };
  void Compact() {
    if (m_invoking > 0 || !m_dirty) return;
    std::erase_if(m_entries, [](const Entry& e) { return !e.callback; });
    m_dirty = false;
  }

  std::vector<Entry> m_entries;
  ListenerId m_lastId = 0;
  int m_invoking = 0;
  bool m_dirty = false;
};

}  // namespace engine

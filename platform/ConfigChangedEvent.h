#pragma once

// An event without arguments that several listeners can follow: a configuration manager raises
// it when fresh values have arrived. Main thread only.

#include <cstddef>
#include <functional>
#include <vector>

namespace Brindle {

class ConfigChangedEvent {
 public:
  using Listener = std::function<void()>;

  // Adds `listener` and returns the id that removes it (never 0). An empty listener is ignored
  // and gets 0.
  int Add(Listener listener);
  // Removes the listener with this id; an unknown id is ignored.
  void Remove(int id);
  // Calls every listener in the order added. A listener added by a listener is first called by
  // the next Invoke; one removed by a listener is not called again, not even later in this one.
  void Invoke() const;
  std::size_t Count() const { return m_listeners.size(); }

 private:
  struct Entry {
    int id = 0;
    Listener listener;
  };
  std::vector<Entry> m_listeners;
  int m_nextId = 1;
};

}  // namespace Brindle

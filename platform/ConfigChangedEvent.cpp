#include "platform/ConfigChangedEvent.h"

#include <algorithm>

namespace Brindle {

int ConfigChangedEvent::Add(Listener listener) {
  if (!listener) return 0;
  const int id = m_nextId++;
  m_listeners.push_back(Entry{id, std::move(listener)});
  return id;
}

void ConfigChangedEvent::Remove(int id) {
  std::erase_if(m_listeners, [id](const Entry& entry) { return entry.id == id; });
}

void ConfigChangedEvent::Invoke() const {
  // A listener may change the list (or raise the event again), so the walk goes by the ids of
  // the moment and looks each one up again: one removed by an earlier listener (its owner may be
  // gone) is not called, and the list may grow or shrink under the walk.
  std::vector<int> ids;
  ids.reserve(m_listeners.size());
  for (const Entry& entry : m_listeners) ids.push_back(entry.id);
  for (const int id : ids) {
    const auto found = std::find_if(m_listeners.begin(), m_listeners.end(),
                                    [id](const Entry& entry) { return entry.id == id; });
    if (found == m_listeners.end()) continue;
    // A copy: the listener may remove itself while it runs.
    const Listener listener = found->listener;
    listener();
  }
}

}  // namespace Brindle

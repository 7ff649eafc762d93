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
  // A listener may change the list (or raise the event again): walk a copy.
  const std::vector<Entry> listeners = m_listeners;
  for (const Entry& entry : listeners) entry.listener();
}

}  // namespace Brindle

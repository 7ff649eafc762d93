#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "appfw/event/GameEventArgs.h"
#include "engine/core/Log.h"

namespace appfw {

int EventIds::Allocate(std::string_view className) {
  // Function-local, so that the static initialisers of event classes in any translation unit
  // find the table built.
  static std::mutex mutex;
  static std::unordered_map<std::string, int> byName;
  static std::unordered_set<int> taken;
  const std::lock_guard lock(mutex);
  if (const auto it = byName.find(std::string(className)); it != byName.end()) return it->second;

  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : className) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  // Positive and never 0, so that an id of 0 always means "no event".
  int id = static_cast<int>(hash & 0x7fffffffu);
  if (id == 0) id = 1;
  while (taken.count(id) != 0) id = id == 0x7fffffff ? 1 : id + 1;
  taken.insert(id);
  byName.emplace(std::string(className), id);
  return id;
}

}  // namespace appfw

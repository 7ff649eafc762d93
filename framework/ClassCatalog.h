#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/IManager.h"

namespace TovikFrameWork {

// The game's classes as the registry sees them, in declaration order. C++ cannot enumerate
// classes, so whoever owns the classes adds them here, in order, before IManager<>::InitAll.
class ClassCatalog {
 public:
  struct Entry {
    std::string name;
    bool isAbstract = false;
    bool isManager = false;                             // derives from IManager<>
    std::int32_t (*getPriority)() = nullptr;            // managers only; may throw
    std::unique_ptr<IManager<>> (*create)() = nullptr;  // concrete managers only
  };

  template <class T>
  void Add(std::string name) {
    Entry entry;
    entry.name = std::move(name);
    entry.isAbstract = std::is_abstract_v<T>;
    entry.isManager = std::is_base_of_v<IManager<>, T>;
    if constexpr (std::is_base_of_v<IManager<>, T>) {
      entry.getPriority = &IManager<>::GetPriority<T>;
      if constexpr (!std::is_abstract_v<T>) {
        static_assert(std::is_default_constructible_v<T>, "a manager is created without arguments");
        entry.create = []() -> std::unique_ptr<IManager<>> { return std::make_unique<T>(); };
      }
    }
    m_entries.push_back(std::move(entry));
  }

  const std::vector<Entry>& Entries() const { return m_entries; }

  // The catalog of the game's own classes, filled by the application shell at start-up.
  static ClassCatalog& Game();

 private:
  std::vector<Entry> m_entries;
};

}  // namespace TovikFrameWork

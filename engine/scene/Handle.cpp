#include "engine/scene/Handle.h"

#include <cassert>
#include <vector>

namespace engine {
namespace {

// Slot 0 stays unused so that a zero handle is always empty. A slot's generation grows each
// time it is released, which invalidates every handle issued for its earlier target.
struct Slot {
  Object* target = nullptr;
  std::uint32_t generation = 1;
};

struct HandleTable {
  std::vector<Slot> slots{Slot{}};
  std::vector<std::uint32_t> freeSlots;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

Object* HandleBase::Resolve() const {
  if (m_slot == 0) return nullptr;
  const auto& slots = Table().slots;
  if (m_slot >= slots.size()) return nullptr;
  const Slot& slot = slots[m_slot];
  return slot.generation == m_generation ? slot.target : nullptr;
}

HandleBase HandleBase::Issue(Object* target) {
  HandleTable& table = Table();
  HandleBase h;
  if (!table.freeSlots.empty()) {
    h.m_slot = table.freeSlots.back();
    table.freeSlots.pop_back();
  } else {
    h.m_slot = static_cast<std::uint32_t>(table.slots.size());
    table.slots.emplace_back();
  }
  Slot& slot = table.slots[h.m_slot];
  slot.target = target;
  h.m_generation = slot.generation;
  return h;
}

void HandleBase::Revoke(const HandleBase& handle) {
  HandleTable& table = Table();
  assert(handle.m_slot != 0 && handle.m_slot < table.slots.size() && "revoking an unknown handle");
  Slot& slot = table.slots[handle.m_slot];
  slot.target = nullptr;
  ++slot.generation;
  table.freeSlots.push_back(handle.m_slot);
}

}  // namespace engine

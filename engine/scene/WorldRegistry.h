#pragma once

// Private to the world: its lists of components by phase and of what dies at the end of the frame.

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/scene/World.h"

namespace engine {

struct World::Registry {
  // One entry per started, enabled, active component: FixedTick, Tick and LateTick walk the same
  // set. Sorted by (order, serial). A walk goes by index over the length it began with; removal
  // leaves a null (compacted at the next phase start) so nobody after it is skipped, and
  // additions wait in `added` until the next phase begins.
  struct Entry {
    int order;
    std::uint64_t serial;
    Component* component;
  };
  static bool Before(const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : a.serial < b.serial;
  }
  std::vector<Entry> listed;
  std::vector<Entry> added;
  std::vector<Entry> mergeBuffer;
  bool listedHasHoles = false;

  // Components waiting for OnStarted; `startRunning` is the batch phase 3 works on.
  std::vector<Component*> startQueue;
  std::vector<Component*> startRunning;

  std::vector<HandleBase> pendingDestroys;  // objects and components, in the order destroyed
  std::vector<Scene*> pendingUnloads;
  std::uint64_t nextSerial = 1;
  // Reconcile's snapshots, one per nesting level (a hook may change the tree and reconcile
  // again), kept for their room so that showing or hiding an object allocates nothing once warm.
  // A deque keeps the outer levels' lists in place when a deeper one is added.
  std::deque<std::vector<Component*>> reconcileLists;
  std::size_t reconcileDepth = 0;
};

}  // namespace engine

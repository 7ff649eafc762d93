#pragma once

#include <cstddef>
#include <vector>

#include "engine/scene/Routine.h"

namespace engine {

class Component;

// Runs the frame routines of every component; the world owns it and resumes the waits in their
// phases (see Routine.h). A routine may start, stop or end any routine, its own included: the
// frame of a routine that is running is destroyed as soon as it suspends.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Takes the routine over for `owner` and runs it to its first wait; its id (not running any
  // more if it ended at once).
  RoutineId Start(Component& owner, Routine routine);
  // Stops the routine `id` if `owner` runs it.
  void Stop(const Component& owner, RoutineId id);
  void StopAll(const Component& owner);
  bool IsRunning(const Component& owner, RoutineId id) const;

  // A routine that belongs to no component (a delayed call that must outlive whoever asked for
  // it): it runs until it ends or StopDetached is called, and its frame is destroyed with the
  // scheduler, so it never outlives the world. Runs to its first wait at once; returns its id.
  RoutineId StartDetached(Routine routine);
  void StopDetached(RoutineId id);
  bool IsDetachedRunning(RoutineId id) const;
  std::size_t RunningCount() const;

  // Phase 5: next-frame and timed waits that are due. Phase 7: end-of-frame waits.
  void ResumeFrame();
  void ResumeEndOfFrame();

 private:
  struct Entry {
    RoutineId id = 0;
    Component* owner = nullptr;  // null for a detached routine
    Routine::Handle top;         // the routine that was started
    Routine::Handle leaf;        // the innermost nested routine, the one waiting
    bool running = false;
    bool stopRequested = false;
    bool ended = false;
  };

  void Run(std::size_t index);
  void End(Entry& entry);
  void RequestStop(Entry& entry);
  void Compact();

  std::vector<Entry> m_entries;
  RoutineId m_nextId = 1;
  int m_busy = 0;  // passes and runs in progress: entries must keep their indices
};

}  // namespace engine

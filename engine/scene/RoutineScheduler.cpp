#include "engine/scene/RoutineScheduler.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"

namespace engine {
namespace {

using WaitKind = Routine::WaitKind;

// Destroys a routine and every routine nested in it, innermost first. Nesting is shallow, so
// walking down again for each level costs nothing worth a list.
void DestroyChain(Routine::Handle top) {
  while (top) {
    Routine::Handle parent;
    Routine::Handle h = top;
    while (h.promise().child) {
      parent = h;
      h = h.promise().child;
    }
    h.destroy();
    if (!parent) break;
    parent.promise().child = {};
  }
}

void LogFailure(const Component* owner, const std::exception_ptr& failure) {
  std::string what = "an unknown exception";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  if (owner == nullptr) {
    Log::Error("Detached routine ended by an exception: " + what);
    return;
  }
  std::string kind(owner->KindName());
  if (kind.empty()) kind = typeid(*owner).name();
  Log::Error("Routine of " + kind + " on '" + owner->Owner().Path() + "' ended by an exception: " + what);
}

}  // namespace

RoutineScheduler::~RoutineScheduler() {
  for (Entry& e : m_entries) {
    if (!e.ended) End(e);
  }
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
  assert(routine.Valid() && "starting an empty routine");
  const RoutineId id = m_nextId++;
  Routine::Handle h = routine.Release();
  m_entries.push_back(Entry{id, &owner, h, h});
  ++owner.m_routineCount;
  Run(m_entries.size() - 1);
  return id;
}

RoutineId RoutineScheduler::StartDetached(Routine routine) {
  assert(routine.Valid() && "starting an empty routine");
  const RoutineId id = m_nextId++;
  Routine::Handle h = routine.Release();
  m_entries.push_back(Entry{id, nullptr, h, h});
  Run(m_entries.size() - 1);
  return id;
}

void RoutineScheduler::StopDetached(RoutineId id) {
  for (Entry& e : m_entries) {
    if (e.id == id && e.owner == nullptr && !e.ended) {
      RequestStop(e);
      break;
    }
  }
  Compact();
}

bool RoutineScheduler::IsDetachedRunning(RoutineId id) const {
  for (const Entry& e : m_entries) {
    if (e.id == id && e.owner == nullptr) return !e.ended && !e.stopRequested;
  }
  return false;
}

void RoutineScheduler::Stop(const Component& owner, RoutineId id) {
  for (Entry& e : m_entries) {
    if (e.id == id && e.owner == &owner && !e.ended) {
      RequestStop(e);
      break;
    }
  }
  Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
  if (owner.m_routineCount == 0) return;
  for (Entry& e : m_entries) {
    if (e.owner == &owner && !e.ended) RequestStop(e);
  }
  Compact();
}

bool RoutineScheduler::IsRunning(const Component& owner, RoutineId id) const {
  for (const Entry& e : m_entries) {
    if (e.id == id && e.owner == &owner) return !e.ended && !e.stopRequested;
  }
  return false;
}

std::size_t RoutineScheduler::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return !e.ended; }));
}

void RoutineScheduler::ResumeFrame() {
  ++m_busy;
  const std::int64_t frame = Time::FrameCount();
  const double scaledNow = Time::TimeSinceStart();
  const double realNow = Time::UnscaledTimeSinceStart();
  // Routines started during the pass wait at least for the next frame, so the first length
  // covers everything that can be due.
  const std::size_t count = m_entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Entry& e = m_entries[i];
    if (e.ended || e.running) continue;
    const Routine::promise_type& p = e.leaf.promise();
    if (p.waitFrame >= frame) continue;
    bool due = false;
    switch (p.wait) {
      case WaitKind::NextFrame:
        due = true;
        break;
      case WaitKind::ScaledSeconds:
        due = scaledNow >= p.wakeTime;
        break;
      case WaitKind::RealSeconds:
        due = realNow >= p.wakeTime;
        break;
      default:
        break;
    }
    if (due) Run(i);
  }
  --m_busy;
  Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
  ++m_busy;
  // Each routine is looked at once: one that waits for the end of the frame again while it is
  // resumed here goes on at the end of the next frame.
  const std::size_t count = m_entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Entry& e = m_entries[i];
    if (e.ended || e.running) continue;
    if (e.leaf.promise().wait == WaitKind::EndOfFrame) Run(i);
  }
  --m_busy;
  Compact();
}

void RoutineScheduler::Run(std::size_t index) {
  ++m_busy;
  m_entries[index].running = true;
  Routine::Handle h = m_entries[index].leaf;
  for (;;) {
    h.promise().wait = WaitKind::None;
    h.resume();
    // The routine may have started others: the vector may have moved.
    Entry& e = m_entries[index];
    if (h.promise().failure) {
      LogFailure(e.owner, h.promise().failure);
      End(e);
      break;
    }
    if (e.stopRequested) {
      End(e);
      break;
    }
    if (h.done()) {
      Routine::Handle parent = h.promise().parent;
      if (!parent) {
        End(e);
        break;
      }
      h.destroy();
      parent.promise().child = {};
      e.leaf = h = parent;
      continue;
    }
    if (h.promise().wait == WaitKind::Child) {
      Routine::Handle child = h.promise().child;
      if (!child) continue;  // awaiting an empty routine goes on at once
      child.promise().parent = h;
      e.leaf = h = child;
      continue;
    }
    e.leaf = h;
    break;
  }
  m_entries[index].running = false;
  --m_busy;
}

void RoutineScheduler::End(Entry& entry) {
  assert(!entry.ended);
  DestroyChain(entry.top);
  entry.top = entry.leaf = {};
  entry.ended = true;
  entry.running = false;
  if (entry.owner != nullptr) --entry.owner->m_routineCount;
}

void RoutineScheduler::RequestStop(Entry& entry) {
  // A running frame cannot be destroyed under its own feet; Run ends it when it suspends.
  if (entry.running) {
    entry.stopRequested = true;
  } else {
    End(entry);
  }
}

void RoutineScheduler::Compact() {
  if (m_busy > 0) return;
  std::erase_if(m_entries, [](const Entry& e) { return e.ended; });
}

}  // namespace engine

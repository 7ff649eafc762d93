#include "appfw/base/Timer.h"

#include <cmath>
#include <unordered_map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/Routine.h"
#include "engine/scene/World.h"

namespace appfw {

namespace {

struct Pending {
  engine::World* world = nullptr;
  engine::RoutineId routine = 0;
};

// Calls waiting to run, by timer id. An entry lives exactly as long as its routine's frame: the
// frame removes it when it ends, is stopped, or is destroyed with its world, so a pointer to the
// world found here is always a live one.
std::unordered_map<Timer::Id, Pending>& PendingCalls() {
  static std::unordered_map<Timer::Id, Pending> calls;
  return calls;
}

Timer::Id g_nextId = 1;

// Removes the timer's entry when the routine frame goes, whichever way it goes.
class PendingEntry {
 public:
  explicit PendingEntry(Timer::Id id) : m_id(id) {}
  ~PendingEntry() { PendingCalls().erase(m_id); }
  PendingEntry(const PendingEntry&) = delete;
  PendingEntry& operator=(const PendingEntry&) = delete;

 private:
  Timer::Id m_id;
};

engine::Routine CallLater(Timer::Id id, float seconds, bool ignoreTimeScale, std::function<void()> callback) {
  const PendingEntry entry(id);
  if (ignoreTimeScale) {
    co_await engine::WaitRealSeconds{seconds};
  } else {
    co_await engine::WaitSeconds{seconds};
  }
  // Off the list before the call, so that the callback cancelling its own id, or counting the
  // pending calls, sees it as done.
  PendingCalls().erase(id);
  callback();
}

}  // namespace

Timer::Id Timer::Once(float seconds, std::function<void()> callback, bool ignoreTimeScale) {
  if (!callback) {
    engine::Log::Error("timer: refused a delayed call without a callback");
    return 0;
  }
  engine::World* world = engine::World::Current();
  if (world == nullptr) {
    engine::Log::Error("timer: no world is running, the delayed call is dropped");
    return 0;
  }
  // NaN or a negative delay means the next frame.
  if (!(seconds > 0.0f)) seconds = 0.0f;
  const Id id = g_nextId++;
  PendingCalls()[id] = Pending{world, 0};
  const engine::RoutineId routine =
      world->Routines().StartDetached(CallLater(id, seconds, ignoreTimeScale, std::move(callback)));
  if (const auto it = PendingCalls().find(id); it != PendingCalls().end()) it->second.routine = routine;
  return id;
}

void Timer::Cancel(Id id) {
  const auto it = PendingCalls().find(id);
  if (it == PendingCalls().end()) return;
  const Pending pending = it->second;
  // Stopping destroys the routine's frame, which removes the entry.
  pending.world->Routines().StopDetached(pending.routine);
  PendingCalls().erase(id);
}

std::size_t Timer::PendingCount() {
  return PendingCalls().size();
}

}  // namespace appfw

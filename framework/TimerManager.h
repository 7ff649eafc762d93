#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/IManager.h"
#include "framework/TimeNodeInf.h"

namespace TovikFrameWork {

// Delayed and repeating callbacks counted in frame time, fired in the per-frame tick. A timer
// fires at most once per frame: when its accumulated time reaches its interval it fires and
// starts counting from 0 again. Callbacks run inside the pass in the order the timers were
// added and may add, stop, restart or remove any timer, their own included. A callback that
// throws is logged (naming the timer) and counts as a firing; the pass goes on. Main thread only.
class TimerManager : public IManager<TimerManager> {
 public:
  TimerManager() = default;
  ~TimerManager() override = default;

  // Adds a timer firing every `interval` seconds (unscaled real time when
  // `isIgnoreTimescanle`, else scaled game time), `num` times, or without end for `num` ≤ 0.
  // Returns its id (ids start at 1 and are never reused). An `interval` ≤ 0 runs `callback` at
  // once instead, creates nothing and returns 0.
  std::int32_t Add(float interval, std::function<void()> callback, bool isIgnoreTimescanle, std::int32_t num);

  // The first live timer with `id` is paused / resumed with the time it had / restarted from 0
  // and resumed / retired, never to fire again. An id that no live timer has: nothing happens.
  // A timer that finished in the current pass is still live until the pass ends.
  void Stop(std::int32_t id);
  void Start(std::int32_t id);
  void ReStart(std::int32_t id);
  void Remove(std::int32_t id);

  // A record to fill: the oldest retired one, unchanged, else a new reset one. The manager owns it.
  TimeNodeInf& getNode();
  // Issues the next id.
  std::int32_t getId();

  // The per-frame pass. Reads the frame times once and allocates nothing once warm.
  void OnUpdate() override;

  // Inspection: the live timer with `id`, or null; the number of live and of pooled records.
  const TimeNodeInf* Find(std::int32_t id) const;
  std::size_t LiveCount() const;
  std::size_t PoolCount() const { return m_pool.size(); }

 private:
  struct Finished {
    TimeNodeInf* node;
    std::int32_t id;  // the record may be retired and reused under a new id before the pass ends
  };

  // Index into m_timeNodeList of the live timer with `id`, or npos.
  std::size_t SlotOf(std::int32_t id) const;
  // Takes the timer in `slot` out of the live list and pools it.
  void Retire(std::size_t slot);
  // The end of a pass: retires the timers that finished in it and drops the emptied slots.
  void EndPass();

  // Live timers in the order they were added. During a pass a retired timer's slot is emptied
  // (null) instead of erased, so indices stay put and no other timer is skipped or visited
  // twice; the empty slots are dropped when the pass ends.
  std::vector<TimeNodeInf*> m_timeNodeList;
  std::vector<TimeNodeInf*> m_pool;                     // retired records, oldest first
  std::int32_t m_id = 0;                                // the last id issued
  std::vector<std::unique_ptr<TimeNodeInf>> m_records;  // every record ever made
  std::vector<Finished> m_finished;                     // timers whose last firing was this pass
  bool m_inPass = false;
};

}  // namespace TovikFrameWork

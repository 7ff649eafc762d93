#include "framework/TimerManager.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/core/Contained.h"
#include "engine/core/Time.h"

namespace TovikFrameWork {
namespace {

constexpr std::size_t NoSlot = static_cast<std::size_t>(-1);

template <class V>
void EnsureCapacity(V& vector, std::size_t count) {
  if (vector.capacity() < count) vector.reserve(std::max(count, vector.capacity() * 2));
}

}  // namespace

std::int32_t TimerManager::Add(float interval, std::function<void()> callback, bool isIgnoreTimescanle,
                               std::int32_t num) {
  if (interval <= 0.0f) {
    if (callback) callback();
    return 0;
  }
  TimeNodeInf& node = getNode();
  node.CurTime = 0.0f;
  node.IgnoreTimeSacle = isIgnoreTimescanle;
  node.Interval = interval;
  node.Nums = num;
  node.isPlay = true;
  node.Id = getId();
  node.Callback = std::move(callback);
  m_timeNodeList.push_back(&node);
  return node.Id;
}

void TimerManager::Stop(std::int32_t id) {
  if (const std::size_t slot = SlotOf(id); slot != NoSlot) m_timeNodeList[slot]->isPlay = false;
}

void TimerManager::Start(std::int32_t id) {
  if (const std::size_t slot = SlotOf(id); slot != NoSlot) m_timeNodeList[slot]->isPlay = true;
}

void TimerManager::ReStart(std::int32_t id) {
  if (const std::size_t slot = SlotOf(id); slot != NoSlot) {
    m_timeNodeList[slot]->CurTime = 0.0f;
    m_timeNodeList[slot]->isPlay = true;
  }
}

void TimerManager::Remove(std::int32_t id) {
  if (const std::size_t slot = SlotOf(id); slot != NoSlot) Retire(slot);
}

TimeNodeInf& TimerManager::getNode() {
  if (!m_pool.empty()) {
    TimeNodeInf* node = m_pool.front();
    m_pool.erase(m_pool.begin());
    return *node;
  }
  m_records.push_back(std::make_unique<TimeNodeInf>());
  // Room for every record in each list, so that retiring and re-adding timers inside a pass
  // never grows a vector.
  const std::size_t records = m_records.size();
  EnsureCapacity(m_timeNodeList, records);
  EnsureCapacity(m_pool, records);
  EnsureCapacity(m_finished, records);
  return *m_records.back();
}

std::int32_t TimerManager::getId() {
  return ++m_id;
}

void TimerManager::OnUpdate() {
  assert(!m_inPass && "the timer pass does not nest");
  const float scaled = engine::Time::DeltaTime();
  const float unscaled = engine::Time::UnscaledDeltaTime();
  m_inPass = true;
  // However the pass is left, finished timers retire and the next pass finds the flag down.
  struct PassEnd {
    TimerManager& self;
    ~PassEnd() { self.EndPass(); }
  } passEnd{*this};

  // The end is re-read every step: timers added by callbacks are visited in this same pass.
  for (std::size_t i = 0; i < m_timeNodeList.size(); ++i) {
    TimeNodeInf* node = m_timeNodeList[i];
    if (node == nullptr || !node->isPlay) continue;
    node->CurTime += node->IgnoreTimeSacle ? unscaled : scaled;
    if (node->CurTime < node->Interval) continue;

    const std::int32_t firedId = node->Id;
    if (node->Callback) {
      // The callback may retire its own timer and an Add may hand the same record out again,
      // overwriting Callback while it runs; so it runs from a local and goes back only if the
      // record still belongs to this timer. A callback that throws has still fired: it is logged,
      // keeps its callback and is counted like any other firing.
      std::function<void()> callback = std::move(node->Callback);
      engine::Contained(
          "callback", [firedId] { return "TimerManager: timer " + std::to_string(firedId); },
          [&callback] { callback(); });
      if (node->Id == firedId) node->Callback = std::move(callback);
    }
    if (m_timeNodeList[i] != node) continue;  // removed by its own callback

    if (node->Nums <= 0) {
      node->CurTime = 0.0f;
    } else {
      --node->Nums;
      if (node->Nums != 0) {
        node->CurTime = 0.0f;
      } else {
        m_finished.push_back({node, firedId});
      }
    }
  }
}

void TimerManager::EndPass() {
  // Retire the timers that finished, later ones first, skipping those already removed (and
  // perhaps reused) by a callback after they finished.
  for (auto it = m_finished.rbegin(); it != m_finished.rend(); ++it) {
    if (it->node->Id != it->id) continue;
    const auto slot = std::find(m_timeNodeList.begin(), m_timeNodeList.end(), it->node);
    if (slot != m_timeNodeList.end()) Retire(static_cast<std::size_t>(slot - m_timeNodeList.begin()));
  }
  m_finished.clear();
  m_inPass = false;
  std::erase(m_timeNodeList, nullptr);
}

const TimeNodeInf* TimerManager::Find(std::int32_t id) const {
  const std::size_t slot = SlotOf(id);
  return slot == NoSlot ? nullptr : m_timeNodeList[slot];
}

std::size_t TimerManager::LiveCount() const {
  return static_cast<std::size_t>(std::count_if(m_timeNodeList.begin(), m_timeNodeList.end(),
                                                [](const TimeNodeInf* n) { return n != nullptr; }));
}

std::size_t TimerManager::SlotOf(std::int32_t id) const {
  for (std::size_t i = 0; i < m_timeNodeList.size(); ++i) {
    if (m_timeNodeList[i] != nullptr && m_timeNodeList[i]->Id == id) return i;
  }
  return NoSlot;
}

void TimerManager::Retire(std::size_t slot) {
  TimeNodeInf* node = m_timeNodeList[slot];
  if (m_inPass) {
    m_timeNodeList[slot] = nullptr;
  } else {
    m_timeNodeList.erase(m_timeNodeList.begin() + static_cast<std::ptrdiff_t>(slot));
  }
  m_pool.push_back(node);
}

}  // namespace TovikFrameWork

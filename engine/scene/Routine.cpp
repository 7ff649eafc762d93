/*
 * Each co_await in a routine stores what it waits for in the promise, then suspends
 * unconditionally, leaving resumption to whoever holds the handle. A Routine object solely owns
 * its coroutine frame.
 */
#include "engine/scene/Routine.h"

#include "engine/core/Time.h"

namespace engine {
namespace {

// NaN or negative waits would never end or end in the past; both mean "the next frame".
double SafeSeconds(float seconds) {
  // NaN fails the comparison, so it also takes the 0.0 branch.
  return seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
}

}  // namespace

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  wait = WaitKind::NextFrame;
  waitFrame = Time::FrameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(EndOfFrame) {
  wait = WaitKind::EndOfFrame;
  waitFrame = Time::FrameCount();
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  wait = WaitKind::ScaledSeconds;
  waitFrame = Time::FrameCount();
  // An absolute deadline: waiting 2.5 at time 10 gives 12.5.
  wakeTime = Time::TimeSinceStart() + SafeSeconds(w.seconds);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
  wait = WaitKind::RealSeconds;
  waitFrame = Time::FrameCount();
  wakeTime = Time::UnscaledTimeSinceStart() + SafeSeconds(w.seconds);
  return {};
}

std::suspend_always Routine::promise_type::await_transform(Routine&& nested) {
  wait = WaitKind::Child;
  // Taken out of `nested`, whose destructor would destroy a frame it still held.
  child = nested.Release();
  return {};
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (m_handle) m_handle.destroy();
    m_handle = other.m_handle;
    // Emptied so that two destructors never destroy one frame.
    other.m_handle = {};
  }
  return *this;
}

Routine::~Routine() {
  // The coroutine must be suspended here; destroying it also destroys its live locals.
  if (m_handle) m_handle.destroy();
}

}  // namespace engine

#pragma once

// Frame routines: C++20 coroutines that a component runs across frames.
//
//   engine::Routine Fade(CanvasGroup& group, float seconds) {
//     for (float t = 0; t < seconds; t += engine::Time::DeltaTime()) {
//       group.SetAlpha(t / seconds);
//       co_await engine::EndOfFrame{};
//     }
//     co_await OtherRoutine();   // runs a nested routine to its end
//   }
//   component.StartRoutine(Fade(group, 0.3f));
//
// A routine runs synchronously up to its first wait when it is started. NextFrame resumes it in
// phase 5 of the next frame; EndOfFrame in phase 7 of the current frame (after rendering);
// WaitSeconds after that many seconds of scaled time, WaitRealSeconds of unscaled time, both
// checked in phase 5 and never before the next frame (a wait of 0 s is one frame). Awaiting a
// nested routine runs it at once, up to its first wait, and resumes the parent as soon as the
// child ends (in the same pass when the child ends without waiting). The owning component stops
// its routines (the frames are destroyed, nothing more runs) when it is disabled, destroyed or
// its object goes inactive. An exception escaping a routine (or a nested one) is logged as an
// error naming the component and its object, and ends that routine, parents included.

#include <coroutine>
#include <cstdint>
#include <exception>

namespace engine {

using RoutineId = std::uint64_t;  // 0 is never a running routine

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
  float seconds;
};
struct WaitRealSeconds {
  float seconds;
};

class RoutineScheduler;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class WaitKind : std::uint8_t { None, NextFrame, EndOfFrame, ScaledSeconds, RealSeconds, Child };

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double wakeTime = 0.0;       // for the two timed waits, on the matching clock
    std::int64_t waitFrame = 0;  // the frame in which the wait began
    Handle child;                // for WaitKind::Child: the nested routine being awaited
    Handle parent;               // the routine awaiting this one, if nested
    std::exception_ptr failure;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { failure = std::current_exception(); }

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(EndOfFrame);
    std::suspend_always await_transform(WaitSeconds wait);
    std::suspend_always await_transform(WaitRealSeconds wait);
    std::suspend_always await_transform(Routine&& nested);
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : m_handle(other.m_handle) { other.m_handle = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(m_handle); }
  // Hands the coroutine frame over (to the scheduler or an awaiting parent).
  Handle Release() {
    Handle h = m_handle;
    m_handle = {};
    return h;
  }

 private:
  explicit Routine(Handle handle) : m_handle(handle) {}
  Handle m_handle;
};

}  // namespace engine

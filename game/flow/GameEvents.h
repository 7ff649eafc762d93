#pragma once

// The eight game events. Each is a pooled argument object on the application framework's event
// bus with a process-unique EventId and one payload, UserData (empty, a boxed int, or a shared
// CrazyBuffInf). Publishers always use Publish, the queued fire with the event's own id as
// sender; handlers read UserData and must not keep the argument object past delivery.

#include <any>
#include <string_view>
#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/event/EventArgs.h"

namespace Kex {

template <class Derived>
class GameEventBase : public appfw::EventArgs<Derived> {
 public:
  GameEventBase() = default;
  explicit GameEventBase(std::any userData) : m_userData(std::move(userData)) {}

  const std::any& UserData() const { return m_userData; }
  void SetUserData(std::any userData) { m_userData = std::move(userData); }
  // The bus calls it when it takes the object back after delivery.
  void Clear() override { m_userData.reset(); }

 private:
  friend appfw::EventArgs<Derived>;
  // Create(userData): an instance from the pool of reusable event objects (a new one when it has
  // none), carrying `userData`. The bus owns it once it is fired.
  void Set(std::any userData) { m_userData = std::move(userData); }

  std::any m_userData;
};

// Announced when a level's scene object has been loaded, placed and initialised.
// NOLINTNEXTLINE(readability-identifier-naming): the game's own name
class battleStartEventArgs final : public GameEventBase<battleStartEventArgs> {
 public:
  using GameEventBase::GameEventBase;
  static constexpr std::string_view ClassName = "Kex.battleStartEventArgs";
  inline static const int EventId = appfw::EventIds::Allocate(ClassName);
};

// Announced when a level is entered while another one was loaded, after the old one is gone.
class BattleEndEventArgs final : public GameEventBase<BattleEndEventArgs> {
 public:
  using GameEventBase::GameEventBase;
  static constexpr std::string_view ClassName = "Kex.BattleEndEventArgs";
  inline static const int EventId = appfw::EventIds::Allocate(ClassName);
};

// Announced after GameMaster's state changed; handlers read the state from GameMaster.
class GameStateChangeEventArgs final : public GameEventBase<GameStateChangeEventArgs> {
 public:
  using GameEventBase::GameEventBase;
  static constexpr std::string_view ClassName = "Kex.GameStateChangeEventArgs";
  inline static const int EventId = appfw::EventIds::Allocate(ClassName);
};

// A sausage human was knocked down (fired before TargetNumChangeEventArgs).
class KillHumanEventArgs final : public GameEventBase<KillHumanEventArgs> {
 public:
  using GameEventBase::GameEventBase;
  static constexpr std::string_view ClassName = "Kex.KillHumanEventArgs";
  inline static const int EventId = appfw::EventIds::Allocate(ClassName);
};

// The number of carried humans grew.
class TargetNumChangeEventArgs final : public GameEventBase<TargetNumChangeEventArgs> {
 public:
  using GameEventBase::GameEventBase;
  static constexpr std::string_view ClassName = "Kex.TargetNumChangeEventArgs";
  inline static const int EventId = appfw::EventIds::Allocate(ClassName);
};

// Gold was collected; UserData is an int: 1 for a coin, 5 for a purse.
class GoldGetEventArgs final : public GameEventBase<GoldGetEventArgs> {
 public:
  using GameEventBase::GameEventBase;
  static constexpr std::string_view ClassName = "Kex.GoldGetEventArgs";
  inline static const int EventId = appfw::EventIds::Allocate(ClassName);
};

// Score shown as gained; UserData is an int (500 for a fire ring or a rocket).
class LevelScoreAddEventArgs final : public GameEventBase<LevelScoreAddEventArgs> {
 public:
  using GameEventBase::GameEventBase;
  static constexpr std::string_view ClassName = "Kex.LevelScoreAddEventArgs";
  inline static const int EventId = appfw::EventIds::Allocate(ClassName);
};

// Crazy mode may have changed; UserData is a std::shared_ptr<Brindle::CrazyBuffInf>.
class CrazyBuffChangeEventArgs final : public GameEventBase<CrazyBuffChangeEventArgs> {
 public:
  using GameEventBase::GameEventBase;
  static constexpr std::string_view ClassName = "Kex.CrazyBuffChangeEventArgs";
  inline static const int EventId = appfw::EventIds::Allocate(ClassName);
};

// Fires `T::Create(userData)` queued on the game's event bus (GameEntry::Event()) with the
// event's own id as sender. Without a bus the event is dropped with a warning.
void PublishEvent(int eventId, appfw::GameEventArgs* args, std::string_view className);

template <class T>
void Publish(std::any userData = {}) {
  PublishEvent(T::EventId, T::Create(std::move(userData)), T::ClassName);
}

}  // namespace Kex

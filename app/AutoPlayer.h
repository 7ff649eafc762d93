#pragma once

// A player that plays by itself through the same pointer path a finger uses: every frame,
// before the input is sampled, it looks at the scene as the last frame left it (where the
// sausage, the humans, the pickups, the walls and the visible buttons are) and injects pointer
// events. It never calls the game's code. Between runs it taps the start button and the result
// form's buttons where they are on screen (next after a win, restart after a crash, or the revive
// when asked to); during a run it holds a finger down and drags it to steer toward humans and
// pickups and through the gaps of the walls (into walls while a crazy phase lasts long enough to
// reach them).
//
// Skill 1 reacts at once and aims true. A lower skill acts on what it decided up to 0.4 s ago
// and aims off by up to about 1.2 world units (fresh errors every 0.4 s), drawn from its own
// random stream seeded with the run's seed: the game's own random numbers are not touched, so
// a recording of an autoplay run replays the same.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/input/InputFeed.h"
#include "engine/scene/Handle.h"
#include "game/entities/EnumEntityObject.h"

namespace engine {
class World;
}

namespace Brindle {

class BaseEntity;
class Entity_Player;
class LevelController;

struct AutoPlaySettings {
  float skill = 1.0f;      // 0 (slow, inaccurate) .. 1 (immediate, exact); clamped
  bool revive = false;     // after a crash, take the revive (a video) instead of restarting
  std::uint64_t seed = 0;  // seeds the driver's own random stream
};

class AutoPlayer final : public engine::InputFeed {
 public:
  // The button object names the driver looks for on screen.
  static constexpr std::string_view StartButton = "StartButton";
  static constexpr std::string_view NextButton = "NextLevelButton";
  static constexpr std::string_view RestartButton = "RestartButton";
  static constexpr std::string_view ReviveButton = "RebornButton";

  // The world is only read; it must outlive the driver's frames.
  AutoPlayer(engine::World& world, AutoPlaySettings settings);

  void BeforeFrame(std::int64_t frameIndex) override;

  float Skill() const { return m_skill; }
  // Taps made so far on each kind of button.
  int StartTaps() const { return m_startTaps; }
  int NextTaps() const { return m_nextTaps; }
  int RestartTaps() const { return m_restartTaps; }
  int ReviveTaps() const { return m_reviveTaps; }

  // The lateral place (world x) the driver steers to from the scene as it is now, before skill
  // spoils it; exposed so that tests can check the choice against a laid-out track.
  float ChooseLane(const Entity_Player& player, float crazySecondsLeft);

 private:
  void Steer(const Entity_Player& player, std::int64_t frameIndex);
  // Taps the middle of the active object `name` where it is on screen; false when it is not there.
  bool Tap(std::string_view name, std::int64_t frameIndex);
  void ReleaseFinger();
  void BetweenRuns(std::int64_t frameIndex);
  // Seconds the current crazy phase still lasts (a long time for one that carried humans keep).
  float CrazySecondsLeft(const Entity_Player& player, std::int64_t frameIndex);

  engine::World& m_world;
  float m_skill = 1.0f;
  bool m_revive = false;
  engine::RandomStream m_random;

  // The finger.
  bool m_fingerDown = false;
  engine::Vec2 m_finger;
  // A tap in progress: released on m_tapUpFrame; no new tap before m_nextTapFrame.
  bool m_tapping = false;
  std::int64_t m_tapUpFrame = 0;
  std::int64_t m_nextTapFrame = 0;
  bool m_revivedThisLevel = false;

  // What the driver decided, oldest first, for the reaction delay.
  static constexpr int MaxDelayFrames = 24;
  std::array<float, MaxDelayFrames + 1> m_decisions{};
  int m_delayFrames = 0;
  int m_decisionCount = 0;
  float m_aimError = 0.0f;
  std::int64_t m_aimErrorUntil = -1;

  float m_lastLane = 0.0f;
  bool m_wasCrazy = false;
  std::int64_t m_crazySince = 0;

  // Scratch lists of ChooseLane, kept so that a warm frame takes no heap.
  struct Target {
    float x;
    float distance;
    float value;
    EnumEntityObject kind;
  };
  struct Wall {
    float x;
    float halfWidth;
    float distance;
  };
  std::vector<Wall> m_walls;
  std::vector<Target> m_targets;
  std::vector<BaseEntity*> m_found;
  std::vector<engine::Handle<BaseEntity>> m_pickups;  // the level's coins, purses, rings and rockets
  engine::Handle<LevelController> m_pickupsLevel;     // the level they were gathered from
  int m_pickupsAge = 0;                               // frames since they were gathered

  int m_startTaps = 0;
  int m_nextTaps = 0;
  int m_restartTaps = 0;
  int m_reviveTaps = 0;
};

}  // namespace Brindle

#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "framework/GlobalSettings.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/entities/Entity_SausageHuman.h"
#include "game/entities/Entity_Wall.h"
#include "game/flow/GameMaster.h"
#include "game/flow/LevelController.h"
#include "game/flow/LevelManager.h"

namespace Brindle {
namespace {

constexpr float LookAhead = 45.0f;    // world units ahead the driver plans for
constexpr float PlayerRadius = 0.6f;  // the sausage's trigger, sideways
constexpr float PlayerHalfLength = 1.6f;
constexpr float SlideSpeed = 12.0f;
constexpr float HumanCatchMargin =
    8.0f;  // world units  // sideways world units per second the driver counts on
constexpr float WallClearance = 0.35f;  // kept between the sausage and a wall's edge
constexpr float LaneStep = 0.1f;
constexpr float SteerGain = 0.6f;  // drag offset per world unit still to go
constexpr int TapHoldFrames = 3;
constexpr int TapCooldownFrames = 45;  // more than the buttons' guard against repeated presses
constexpr float FingerHeight = 0.2f;   // of the screen height: below the heads-up display
constexpr float FingerMargin = 0.1f;   // of the screen width: the finger is lifted and put back
constexpr int AimErrorFrames = 24;     // a fresh aiming error this often
constexpr float WorstAimError = 1.2f;  // world units at skill 0
constexpr float CrazyMargin = 0.4f;    // seconds a crazy phase must outlast the way to a wall
constexpr float LastingCrazy = 1.0e6f;
constexpr int PickupRefreshFrames = 15;

// A wall's half width sideways: its trigger's, scaled as the wall is.
float WallHalfWidth(const Entity_Wall& wall) {
  const auto* box = wall.Owner().GetComponent<engine::BoxCollider>();
  if (box == nullptr) return 3.0f;
  return 0.5f * box->Size().x * std::abs(wall.GetTransform().LossyScale().x);
}

float TargetValue(EnumEntityObject type) {
  switch (type) {
    case EnumEntityObject::SausageHuman:
      return 10.0f;
    case EnumEntityObject::Rocket:
      return 9.0f;
    case EnumEntityObject::FireRing:
      return 6.0f;
    case EnumEntityObject::Purse:
      return 4.0f;
    case EnumEntityObject::Coin:
      return 1.0f;
    default:
      return 0.0f;
  }
}

bool Collides(const BaseEntity& entity) {
  if (!entity.isExistCollision || !entity.Owner().ActiveInHierarchy()) return false;
  const auto* collider = entity.Owner().GetComponent<engine::Collider>();
  return collider == nullptr || collider->Enabled();
}

}  // namespace

AutoPlayer::AutoPlayer(engine::World& world, AutoPlaySettings settings)
    : m_world(world),
      m_skill(std::clamp(settings.skill, 0.0f, 1.0f)),
      m_revive(settings.revive),
      m_random(settings.seed ^ 0x6175746F706C6179ull) {
  m_delayFrames = static_cast<int>(std::lround((1.0f - m_skill) * MaxDelayFrames));
  // Room for what a level holds, so that a frame of the driver takes no heap once it plays.
  m_walls.reserve(64);
  m_targets.reserve(512);
  m_found.reserve(1024);
  m_pickups.reserve(512);
}

float AutoPlayer::ChooseLane(const Entity_Player& player, float crazySecondsLeft) {
  std::vector<Wall>& walls = m_walls;
  std::vector<Target>& targets = m_targets;
  walls.clear();
  targets.clear();
  const engine::Vec3 at = player.Position();
  const auto& settings = TovikFrameWork::GlobalSettings::Instance();
  const engine::Vec2 bounds =
      settings ? settings->UnSerializable().HorizontalSize : engine::Vec2{-4.2f, 4.2f};
  const float buffSeconds = settings ? settings->Game().RocketBuffTime : 0.0f;
  const int crazyCount = settings ? settings->Game().InvincibleNum : 1 << 20;
  const float speed = std::max(player.moveController.velocity.z, 1.0f);
  const float fleeSpeed = settings ? settings->Game().SausageHumanRunSpeed : 0.0f;
  auto add = [&](const BaseEntity& entity) {
    const float value = TargetValue(entity.EntityType);
    if (value <= 0.0f || !Collides(entity)) return;
    const engine::Vec3 p = entity.GetTransform().Position();
    float distance = p.z - at.z;
    if (distance <= 0.5f || distance >= LookAhead) return;
    // A fleeing human is caught where the sausage overtakes it, further on than it is now.
    const auto* human = dynamic_cast<const Entity_SausageHuman*>(&entity);
    if (human != nullptr && human->IsRun()) distance *= speed / std::max(speed - fleeSpeed, 1.0f);
    targets.push_back({p.x, distance, value, entity.EntityType});
  };

  if (const EntityManager* entities = EntityManager::Instance()) {
    for (const auto& handle : entities->m_walls) {
      const Entity_Wall* wall = handle.Get();
      if (wall == nullptr || !Collides(*wall)) continue;
      const engine::Vec3 p = wall->GetTransform().Position();
      const float distance = p.z - at.z;
      // The sausage is long: its tail passes a wall a while after its middle did.
      if (distance > -PlayerHalfLength - 1.0f && distance < LookAhead)
        walls.push_back({p.x, WallHalfWidth(*wall), distance});
    }
    for (const auto& handle : entities->m_sausageHuman) {
      if (const Entity_SausageHuman* human = handle.Get()) add(*human);
    }
  }
  if (const LevelManager* levels = LevelManager::Instance();
      levels != nullptr && levels->Controller() != nullptr) {
    // Walking the level's whole tree is most of what a frame of the driver would cost, so the
    // pickups are gathered anew only now and then (coins that fleeing humans drop show up then).
    const LevelController* level = levels->Controller();
    if (level != m_pickupsLevel.Get() || ++m_pickupsAge >= PickupRefreshFrames) {
      m_found.clear();
      level->Owner().GetComponentsInChildren(m_found);
      m_pickups.clear();
      for (BaseEntity* entity : m_found) {
        // The humans are the entity manager's (a carried one rides on among the level's objects).
        if (entity->EntityType != EnumEntityObject::SausageHuman && TargetValue(entity->EntityType) > 0.0f)
          m_pickups.emplace_back(entity);
      }
      m_pickupsLevel = level;
      m_pickupsAge = 0;
    }
    for (const auto& pickup : m_pickups) {
      if (const BaseEntity* entity = pickup.Get()) add(*entity);
    }
  }
  std::sort(targets.begin(), targets.end(),
            [](const Target& a, const Target& b) { return a.distance < b.distance; });

  float best = at.x;
  float bestScore = -1.0e30f;
  const float low = bounds.x + LaneStep;
  const float high = bounds.y - LaneStep;
  const int carried = player.TargetNum();
  for (float x = low; x <= high + 1.0e-4f; x += LaneStep) {
    // Staying near the lane chosen before keeps two close choices from taking turns.
    float score = -0.4f * std::abs(x - at.x) - 0.3f * std::abs(x - m_lastLane);
    // Crazy mode along this lane: from now (the current phase), from a rocket it takes (for the
    // phase's length), or for good from the human that makes enough carried.
    float crazyUntil = crazySecondsLeft > 0.0f ? (crazySecondsLeft - CrazyMargin) * speed : -1.0f;
    float crazyFrom = crazyUntil > 0.0f ? 0.0f : LastingCrazy;
    int caught = carried;
    // What lies further than the sausage can slide in the time it takes to get there is out
    // of this lane's reach.
    const float slideReach = std::abs(x - at.x) / SlideSpeed * speed;
    for (const Target& target : targets) {
      const float miss = std::abs(x - target.x);
      if (miss >= 1.0f || target.distance < slideReach) continue;
      score += target.value * (1.0f - miss) * (1.0f - 0.6f * target.distance / LookAhead);
      if (target.kind == EnumEntityObject::Rocket && crazyUntil < target.distance) {
        crazyFrom = std::min(crazyFrom, target.distance);
        crazyUntil = target.distance + (buffSeconds - CrazyMargin) * speed;
      } else if (target.kind == EnumEntityObject::SausageHuman && ++caught == crazyCount) {
        // Counted on only well before a wall: a human caught late leaves no time to dodge.
        crazyFrom = std::min(crazyFrom, target.distance + HumanCatchMargin);
        crazyUntil = LastingCrazy;
      }
    }
    for (const Wall& wall : walls) {
      const float gap = std::abs(x - wall.x) - wall.halfWidth - PlayerRadius;
      if (wall.distance > crazyFrom && wall.distance < crazyUntil) {
        // Broken on the way: worth its score.
        if (gap < 0.0f) score += 6.0f;
        continue;
      }
      // The nearer a wall, the more its lanes count: a wall further on can still be steered
      // around once the nearer one is passed.
      const float nearness = 1.0f + 4.0f * (1.0f - wall.distance / LookAhead);
      // A lane on the far side of a wall that is reached (or still alongside) before the
      // sausage could slide across is no way through: the slide would cross the wall.
      const float reach = wall.halfWidth + PlayerRadius + WallClearance;
      const bool clearNow = std::abs(at.x - wall.x) >= reach;
      const bool crosses = clearNow && (x - wall.x) * (at.x - wall.x) < 0.0f;
      const float slideDistance = std::abs(x - at.x) / SlideSpeed * speed + PlayerHalfLength + 1.0f;
      if (crosses && wall.distance < slideDistance) score -= 100.0f * nearness;
      if (gap < WallClearance)
        score -= 100.0f * nearness * (1.0f + (WallClearance - gap));
      else
        score += std::min(gap - WallClearance, 2.0f) * nearness;
    }
    if (score > bestScore) {
      bestScore = score;
      best = x;
    }
  }
  m_lastLane = best;
  return best;
}

float AutoPlayer::CrazySecondsLeft(const Entity_Player& player, std::int64_t frameIndex) {
  const bool crazy = player.IsCrazy();
  if (crazy && !m_wasCrazy) m_crazySince = frameIndex;
  m_wasCrazy = crazy;
  if (!crazy) return 0.0f;
  const auto& settings = TovikFrameWork::GlobalSettings::Instance();
  if (!settings) return 0.0f;
  // Enough carried humans keep crazy mode for the rest of the run; otherwise it is a timed
  // phase (a rocket, a fire ring, a revive).
  if (player.IsCrazyStatus()) return LastingCrazy;
  const float elapsed = static_cast<float>(frameIndex - m_crazySince) / 60.0f;
  return settings->Game().RocketBuffTime - elapsed;
}

void AutoPlayer::ReleaseFinger() {
  if (!m_fingerDown) return;
  engine::Input::InjectPointerUp(m_finger);
  m_fingerDown = false;
}

void AutoPlayer::Steer(const Entity_Player& player, std::int64_t frameIndex) {
  const float crazyLeft = CrazySecondsLeft(player, frameIndex);
  float lane = ChooseLane(player, crazyLeft);
  if (m_skill < 1.0f) {
    if (frameIndex >= m_aimErrorUntil) {
      m_aimError = m_random.Range(-1.0f, 1.0f) * WorstAimError * (1.0f - m_skill);
      m_aimErrorUntil = frameIndex + AimErrorFrames;
    }
    lane += m_aimError;
  }
  // The reaction delay: act on the decision made m_delayFrames frames ago.
  std::rotate(m_decisions.begin(), m_decisions.begin() + 1, m_decisions.end());
  m_decisions.back() = lane;
  m_decisionCount = std::min(m_decisionCount + 1, static_cast<int>(m_decisions.size()));
  const int back = std::min(m_delayFrames, m_decisionCount - 1);
  const float target = m_decisions[m_decisions.size() - 1 - static_cast<std::size_t>(back)];

  const float width = static_cast<float>(engine::Input::ScreenWidth());
  const float height = static_cast<float>(engine::Input::ScreenHeight());
  if (!m_fingerDown) {
    // The press itself drags nothing: the steering measures from where it lands.
    m_finger = {width * 0.5f, height * FingerHeight};
    engine::Input::InjectPointerDown(m_finger);
    m_fingerDown = true;
    return;
  }
  // A drag of d pixels in a frame asks for an offset of d × 300 / width world units, which the
  // sausage closes at a steady rate; so the drag per frame sets how fast it slides sideways.
  const float offset = std::clamp((target - player.Position().x) * SteerGain, -4.0f, 4.0f);
  const float drag = offset * width / 300.0f;
  const float next = m_finger.x + drag;
  if (next < width * FingerMargin || next > width * (1.0f - FingerMargin)) {
    // Out of room on the screen: lift the finger and put it down in the middle next frame.
    ReleaseFinger();
    return;
  }
  if (drag == 0.0f) return;
  m_finger.x = next;
  engine::Input::InjectPointerMove(m_finger);
}

bool AutoPlayer::Tap(std::string_view name, std::int64_t frameIndex) {
  engine::SceneObject* button = m_world.Find(name);
  if (button == nullptr) return false;
  auto* rect = button->GetComponent<engine::RectTransform>();
  if (rect == nullptr) return false;
  const engine::UiRect area = rect->ScreenRect();
  const engine::Vec2 centre = area.Center();
  const auto width = static_cast<float>(engine::Input::ScreenWidth());
  const auto height = static_cast<float>(engine::Input::ScreenHeight());
  if (area.IsEmpty() || centre.x < 0.0f || centre.y < 0.0f || centre.x > width || centre.y > height)
    return false;
  m_finger = centre;
  engine::Input::InjectPointerMove(centre);
  engine::Input::InjectPointerDown(centre);
  m_fingerDown = true;
  m_tapping = true;
  m_tapUpFrame = frameIndex + TapHoldFrames;
  m_nextTapFrame = frameIndex + TapCooldownFrames;
  return true;
}

void AutoPlayer::BetweenRuns(std::int64_t frameIndex) {
  if (frameIndex < m_nextTapFrame) return;
  if (m_revive && !m_revivedThisLevel && Tap(ReviveButton, frameIndex)) {
    ++m_reviveTaps;
    m_revivedThisLevel = true;
    return;
  }
  if (Tap(NextButton, frameIndex)) {
    ++m_nextTaps;
    m_revivedThisLevel = false;
    return;
  }
  if (Tap(RestartButton, frameIndex)) {
    ++m_restartTaps;
    m_revivedThisLevel = false;
    return;
  }
  if (Tap(StartButton, frameIndex)) ++m_startTaps;
}

void AutoPlayer::BeforeFrame(std::int64_t frameIndex) {
  if (m_tapping) {
    if (frameIndex >= m_tapUpFrame) {
      ReleaseFinger();
      m_tapping = false;
    }
    return;
  }
  const GameMaster* master = GameMaster::Instance();
  const EntityManager* entities = EntityManager::Instance();
  const Entity_Player* player = entities != nullptr ? entities->Player() : nullptr;
  const bool running = master != nullptr && master->CurGameState() == EnumGameState::Runing;
  if (running && player != nullptr && player->IsPlaying() && !player->m_isSprint) {
    Steer(*player, frameIndex);
    return;
  }
  ReleaseFinger();
  m_decisionCount = 0;
  if (!running) BetweenRuns(frameIndex);
}

}  // namespace Brindle

// One frame of a run's movement: the player steered by a finger dragging back and forth (its
// forward speed re-imposed every frame, eased toward the drag every fixed step), the follow
// camera rig easing its distance, following the player and aiming at it, and 60 sausage humans
// travelling, half running ahead along a direction and half carried toward far targets. The
// world is the shipped start-up scene with its managers, ticked as in a run (state Runing).
// Printed: time per frame and heap allocations per frame (a warm frame allocates nothing).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/GameTypes.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Paths.h"
#include "engine/scene/Document.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TemplateLibrary.h"
#include "engine/scene/World.h"
#include "game/entities/BaseEntity.h"
#include "game/entities/EntityManager.h"
#include "game/entities/Entity_Player.h"
#include "game/flow/GameMaster.h"
#include "game/movement/BattleCamera.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Vec3;

constexpr float FrameTime = 1.0f / 60.0f;
constexpr int HumanCount = 60;

template <class T>
T& AddEntity(engine::Scene& scene, const std::string& name, Vec3 position) {
  engine::SceneObject& object = scene.CreateObject(name);
  object.GetTransform().SetPosition(position);
  object.AddComponent<engine::Rigidbody>().SetUseGravity(false);
  T& entity = object.AddComponent<T>();
  entity.moveController.Initial(&entity);
  return entity;
}

void MovementFrame(benchmark::State& state) {
  Brindle::RegisterGameTypes();
  testsupport::TempDir data;
  engine::Paths::SetPersistentDataDir(data.Path());
  engine::Input::Reset();
  engine::TemplateLibrary templates;
  engine::InputSystem input;
  std::optional<engine::World> world;
  world.emplace();
  world->AddSystem(input);
  if (engine::LoadSceneDocument(*world, engine::Paths::AssetsDir() / "Project/Scenes/Launcher.scene") ==
      nullptr) {
    state.SkipWithError("the start-up scene did not load");
    return;
  }
  world->RunFrame(FrameTime);
  engine::Scene& battle = world->CreateScene("Main");
  auto& player = AddEntity<Brindle::Entity_Player>(battle, "Player", {0, 0.5f, 0});
  Brindle::EntityManager::Instance()->SetPlayer(&player);
  engine::SceneObject* rig = templates.Instantiate("Assets/Project/Prefabs/CameraRig.prefab", battle);
  auto* camera = rig != nullptr ? rig->GetComponent<Brindle::BattleCamera>() : nullptr;
  if (camera == nullptr) {
    state.SkipWithError("the camera rig did not load");
    return;
  }
  camera->Target = &player.Owner();
  for (int i = 0; i < HumanCount; ++i) {
    auto& human = AddEntity<Brindle::BaseEntity>(
        battle, "Human", {static_cast<float>(i % 7) - 3.0f, 0, 20.0f + static_cast<float>(i)});
    human.moveController.m_curSpeed = i % 2 == 0 ? 7.0f : 0.5f;
    if (i % 2 == 0) {
      human.moveController.SetDTargetByDir({0, 0, 1}, false);
    } else {
      human.moveController.SetTarget({0, 1000, 0}, false, nullptr);
    }
  }
  Brindle::GameMaster::Instance()->ChangeStage(Brindle::EnumGameState::Runing);
  player.moveController.AddForce(Vec3{0, 0, 12});

  std::int64_t frame = 0;
  auto play = [&] {
    const std::int64_t phase = frame % 120;
    if (phase == 0) engine::Input::InjectPointerDown({540, 400});
    engine::Input::InjectPointerMove(
        {540.0f + 12.0f * static_cast<float>(phase < 60 ? phase : 120 - phase), 400});
    if (phase == 119) engine::Input::InjectPointerUp({540, 400});
    world->RunFrame(FrameTime);
    ++frame;
  };
  for (int i = 0; i < 240; ++i) play();  // warm

  const std::uint64_t allocationsBefore = testsupport::AllocationCount();
  for (auto _ : state) play();
  const std::uint64_t allocations = testsupport::AllocationCount() - allocationsBefore;
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["player_z"] = player.GetTransform().Position().z;

  world.reset();
  engine::Input::Reset();
  engine::Paths::SetPersistentDataDir(std::nullopt);
}

BENCHMARK(MovementFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

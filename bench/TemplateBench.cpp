// Placing a level-sized template into a live scene and destroying it again: 200 entities under a
// controller, each with two components that hold fields and references (to a neighbour, to the
// controller, from the controller's list), so every copy remaps 600 references. One iteration is
// the copy, its lifecycle start in the scene, and the frame whose end destroys it. Reports heap
// allocations per iteration beside the time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Clone.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/support/AllocCounter.h"

namespace {

constexpr int EntityCount = 200;
constexpr float FrameTime = 1.0f / 60.0f;

class BenchController;

class BenchEntity : public engine::Component {
 public:
  float speed = 4.0f;
  std::int32_t score = 10;
  engine::Vec3 offset{0, 0.5f, 0};
  bool isExistCollision = true;
  engine::Handle<engine::SceneObject> next;

  void Reflect(engine::FieldVisitor& v) override {
    engine::Field(v, "speed", speed);
    engine::Field(v, "score", score);
    engine::Field(v, "offset", offset);
    engine::Field(v, "isExistCollision", isExistCollision);
    engine::Field(v, "next", next);
  }
};

class BenchLook : public engine::Component {
 public:
  engine::Color tint = engine::Color::White();
  float scale = 1.0f;
  engine::Handle<BenchController> controller;

  void Reflect(engine::FieldVisitor& v) override {
    engine::Field(v, "tint", tint);
    engine::Field(v, "scale", scale);
    engine::Field(v, "controller", controller);
  }
};

class BenchController : public engine::Component {
 public:
  std::vector<engine::Handle<BenchEntity>> entities;
  void Reflect(engine::FieldVisitor& v) override { engine::Field(v, "entities", entities); }
};

std::unique_ptr<engine::SceneObject> MakeLevel() {
  auto level = std::make_unique<engine::SceneObject>("Level");
  auto& controller = level->AddComponent<BenchController>();
  std::vector<engine::SceneObject*> objects;
  for (int i = 0; i < EntityCount; ++i) {
    engine::SceneObject& entity = level->CreateChild("Entity_" + std::to_string(i));
    entity.GetTransform().SetLocalPosition(
        {static_cast<float>(i % 3) - 1.0f, 0, 2.0f * static_cast<float>(i)});
    auto& body = entity.AddComponent<BenchEntity>();
    body.score = i;
    auto& look = entity.AddComponent<BenchLook>();
    look.controller = &controller;
    controller.entities.emplace_back(&body);
    objects.push_back(&entity);
  }
  for (int i = 0; i < EntityCount; ++i) {
    objects[static_cast<std::size_t>(i)]->GetComponent<BenchEntity>()->next =
        objects[static_cast<std::size_t>((i + 1) % EntityCount)];
  }
  return level;
}

void InstantiateLevel(benchmark::State& state) {
  engine::ComponentRegistry::Register<BenchEntity>("BenchEntity");
  engine::ComponentRegistry::Register<BenchLook>("BenchLook");
  engine::ComponentRegistry::Register<BenchController>("BenchController");
  const std::unique_ptr<engine::SceneObject> prototype = MakeLevel();

  engine::World world;
  engine::Scene& scene = world.CreateScene("Main");
  engine::SceneObject& battleRoot = scene.CreateObject("BattleObjRoot");
  for (int warm = 0; warm < 3; ++warm) {
    world.Destroy(engine::Instantiate(*prototype, battleRoot));
    world.RunFrame(FrameTime);
  }

  std::int64_t remapped = 0;
  const std::uint64_t allocationsBefore = testsupport::AllocationCount();
  for (auto _ : state) {
    engine::SceneObject& level = engine::Instantiate(*prototype, battleRoot);
    // The copy's controller must reach the copy's own entities, or the copy is useless.
    const auto* controller = level.GetComponent<BenchController>();
    if (controller->entities.front()->Owner().Parent() == &level) ++remapped;
    world.Destroy(level);
    world.RunFrame(FrameTime);
  }
  const std::uint64_t allocations = testsupport::AllocationCount() - allocationsBefore;
  const auto iterations = static_cast<double>(state.iterations());

  if (remapped != state.iterations()) state.SkipWithError("copies kept references to the prototype");
  state.counters["objects"] = EntityCount + 1;
  state.counters["allocs_per_instance"] = static_cast<double>(allocations) / iterations;
}

BENCHMARK(InstantiateLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

#pragma once

// What the boot tests share: a component that runs a check at a chosen point of every frame, and
// a copy of the shipped assets a test may spoil.

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "engine/platform/Paths.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"

namespace boottest {

// Calls `check` in every frame's ticks at `order` (the framework's components update at their
// UpdateOrders, the procedure machine at -930).
class FrameProbe final : public engine::Component {
 public:
  int UpdateOrder() const override { return m_order; }
  void Tick() override {
    if (m_check) m_check();
  }
  void Watch(int order, std::function<void()> check) {
    m_order = order;
    m_check = std::move(check);
  }

 private:
  int m_order = 0;
  std::function<void()> m_check;
};

// Adds a probe to the start-up scene of `world`.
inline void AddProbe(engine::World& world, int order, std::function<void()> check) {
  world.Scenes()
      .front()
      ->CreateObject("FrameProbe")
      .AddComponent<FrameProbe>()
      .Watch(order, std::move(check));
}

// Copies the shipped assets into `dir` and points the game at the copy.
inline void UseAssetsCopy(const std::filesystem::path& dir) {
  std::filesystem::copy(engine::Paths::AssetsDir(), dir, std::filesystem::copy_options::recursive);
  engine::Paths::SetAssetsDir(dir);
}

}  // namespace boottest

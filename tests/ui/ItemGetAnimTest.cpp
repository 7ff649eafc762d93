/*
 * Checks one icon flight from start to end: the target is taken from where the icon was placed,
 * Play() moves it to the given start, and the callback runs once on arrival.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/World.h"
#include "engine/ui/UiImage.h"
#include "framework/UITweenPosition.h"
#include "tests/support/PumpFrames.h"
#include "ui/ItemGetAnim.h"

namespace {

using Brindle::ItemGetAnim;

TEST(ItemGetAnim, FliesTheIconFromTheGivenPointToWhereItWasPlaced) {
  engine::World world;
  engine::Scene& scene = world.CreateScene("Main");
  auto icon = std::make_unique<engine::SceneObject>("Coin");
  icon->GetTransform().SetLocalPosition({300, 500, 0});
  auto& image = icon->AddComponent<engine::UiImage>();
  auto& flight = icon->AddComponent<TovikFrameWork::UITweenPosition>();
  flight.IsWorldSpace = true;
  flight.Duration = 0.5f;
  flight.Stop();  // placed idle, as the editor leaves it
  auto& anim = icon->AddComponent<ItemGetAnim>();
  anim.Icon = &image;
  anim.tween = &flight;
  // The position and both pointers are set before this call. No frame runs before the target is
  // checked, so it must be filled in by the time AddRoot returns.
  scene.AddRoot(std::move(icon));

  EXPECT_FLOAT_EQ(flight.Target.x, 300.0f);
  EXPECT_FLOAT_EQ(flight.Target.y, 500.0f);

  int arrivals = 0;
  engine::Sprite sprite;
  sprite.path = "Assets/Project/UI/Gold.png";
  anim.SetData(sprite, [&arrivals] { ++arrivals; }, {20, 40, 0});
  EXPECT_EQ(image.GetSprite().path, sprite.path);
  anim.Play();
  // Read before any frame runs, so Play() itself must have moved the icon.
  const engine::Vec3 start = anim.GetTransform().Position();
  EXPECT_FLOAT_EQ(start.x, 20.0f);
  EXPECT_FLOAT_EQ(start.y, 40.0f);

  // Gives up after 60 frames, and the count below then fails.
  testsupport::PumpUntil(
      world, [&] { return arrivals != 0; }, 60);
  EXPECT_EQ(arrivals, 1);
  const engine::Vec3 end = anim.GetTransform().Position();
  EXPECT_FLOAT_EQ(end.x, 300.0f);
  EXPECT_FLOAT_EQ(end.y, 500.0f);

  anim.Reset();
  EXPECT_FALSE(anim.Owner().ActiveSelf());
}

}  // namespace

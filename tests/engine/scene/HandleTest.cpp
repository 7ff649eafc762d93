/*
 * Checks that a Handle follows its target's lifetime: it yields the pointer while the object or
 * component lives, tests false after destruction even if a new object takes the slot, and converts
 * between component types.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/Handle.h"
#include "engine/scene/SceneObject.h"

namespace {

using engine::Handle;
using engine::SceneObject;

struct Marker : engine::Component {};
struct OtherMarker : engine::Component {};

TEST(Handle, TestsFalseOnceTheTargetIsGoneEvenWhenItsSlotIsReused) {
  auto object = std::make_unique<SceneObject>("A");
  Marker& marker = object->AddComponent<Marker>();
  const Handle<SceneObject> objectHandle(object.get());
  const Handle<Marker> markerHandle(&marker);
  EXPECT_EQ(objectHandle.Get(), object.get());
  EXPECT_EQ(markerHandle->Owner().Name(), "A");

  // The object owns its Marker, so this one reset ends both targets.
  object.reset();
  EXPECT_FALSE(objectHandle);
  EXPECT_FALSE(markerHandle);
  EXPECT_EQ(markerHandle.Get(), nullptr);

  SceneObject reuser("B");  // takes a freed slot
  EXPECT_FALSE(objectHandle);
  EXPECT_FALSE(Handle<SceneObject>());
  EXPECT_FALSE(Handle<SceneObject>(nullptr));
}

TEST(Handle, ConvertsUpAndCastsDown) {
  SceneObject object("A");
  Marker& marker = object.AddComponent<Marker>();
  const Handle<engine::Component> base = Handle<Marker>(&marker);
  EXPECT_EQ(engine::HandleCast<Marker>(base).Get(), &marker);
  // A cast to a type the component does not have gives an empty handle.
  EXPECT_FALSE(engine::HandleCast<OtherMarker>(base));
  EXPECT_TRUE(base == Handle<engine::Component>(&marker));
}

}  // namespace

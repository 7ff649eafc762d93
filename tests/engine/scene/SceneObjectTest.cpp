/*
 * Pins down the order of lifecycle hooks and the rules of the object tree. Probes write their
 * hooks to a shared journal, which the tests compare whole after building, activating or moving
 * objects. A detached tree runs no hooks until it is put into a scene; then created precedes
 * enabled, while started waits for a frame. Clearing the journal between steps narrows a
 * comparison to the latest one.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "tests/engine/scene/LifecycleProbe.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using scenetest::Journal;
using scenetest::Probe;

class SceneObjectTest : public scenetest::SceneFixture, public ::testing::Test {};

TEST_F(SceneObjectTest, TreeEnteringSceneCreatesAllBeforeEnablingParentsFirst) {
  auto root = MakeObject("Root", "root");
  root->AddComponent<Probe>(journal, "root2");
  SceneObject& child = root->AddChild(MakeObject("Child", "child"));
  child.AddChild(MakeObject("Grandchild", "grand"));
  // ProbeOn gives the object's first probe, "root", not "root2". A probe writes its entry before
  // it runs its action, so "tree ready" lands right behind "root.created".
  ProbeOn(*root).onCreated = [&](Probe& self) {
    // The whole tree is in place and its components exist when the first hook runs.
    const SceneObject* grand = self.Owner().FindChild("Child/Grandchild");
    journal.push_back(grand != nullptr && grand->GetComponent<Probe>() ? "tree ready" : "tree missing");
  };
  EXPECT_TRUE(journal.empty()) << "a detached tree runs no hooks";

  scene.AddRoot(std::move(root));
  // Two full passes over the tree: all objects are created before the first is enabled. Within an
  // object, components go in the order they were added.
  EXPECT_EQ(journal, (Journal{"root.created", "tree ready", "root2.created", "child.created", "grand.created",
                              "root.enabled", "root2.enabled", "child.enabled", "grand.enabled"}));

  // Each frame holds exactly one fixed step; it runs before the starts, so only the second
  // frame has fixed ticks of the new components.
  journal.clear();
  world.RunFrame(0.02f);
  EXPECT_EQ(journal, (Journal{"root.started", "root2.started", "child.started", "grand.started", "root.tick",
                              "root2.tick", "child.tick", "grand.tick", "root.late", "root2.late",
                              "child.late", "grand.late"}));
  journal.clear();
  world.RunFrame(0.02f);
  EXPECT_EQ(journal,
            (Journal{"root.fixed", "root2.fixed", "child.fixed", "grand.fixed", "root.tick", "root2.tick",
                     "child.tick", "grand.tick", "root.late", "root2.late", "child.late", "grand.late"}));
}

TEST_F(SceneObjectTest, InactiveObjectsAreCreatedWhenFirstActivated) {
  SceneObject& parent = scene.CreateObject("Parent");
  parent.SetActive(false);
  parent.AddComponent<Probe>(journal, "parent");
  SceneObject& child = parent.AddChild(MakeObject("Child", "child"));
  SceneObject& hidden = child.AddChild(MakeObject("Hidden", "hidden"));
  hidden.SetActive(false);
  EXPECT_TRUE(journal.empty());

  // hidden is switched off itself, so activating its parent neither creates nor enables it.
  parent.SetActive(true);
  EXPECT_EQ(journal, (Journal{"parent.created", "child.created", "parent.enabled", "child.enabled"}));

  journal.clear();
  parent.SetActive(false);
  EXPECT_EQ(journal, (Journal{"child.disabled", "parent.disabled"})) << "children before parents";
  EXPECT_FALSE(child.ActiveInHierarchy());
  // A child keeps its own flag when a parent is switched off, which is how it comes back by itself
  // on the next activation.
  EXPECT_TRUE(child.ActiveSelf());

  journal.clear();
  parent.SetActive(true);
  // The first time hidden is active in the tree, so its created hook runs only now, while parent
  // and child are merely enabled again.
  hidden.SetActive(true);
  EXPECT_EQ(journal, (Journal{"parent.enabled", "child.enabled", "hidden.created", "hidden.enabled"}))
      << "created once only";
}

TEST_F(SceneObjectTest, AddComponentOnLiveObjectRunsHooksAtOnce) {
  SceneObject& active = scene.CreateObject("Active");
  active.AddComponent<Probe>(journal, "a");
  auto disabled = std::make_unique<Probe>(journal, "off");
  // Switched off before it is added, so it gets created but not enabled. An inactive object goes
  // further: its component "b" gets neither hook.
  disabled->SetEnabled(false);
  active.AddComponent(std::move(disabled));
  SceneObject& inactive = scene.CreateObject("Inactive");
  inactive.SetActive(false);
  inactive.AddComponent<Probe>(journal, "b");
  EXPECT_EQ(journal, (Journal{"a.created", "a.enabled", "off.created"}));
}

TEST_F(SceneObjectTest, StartWaitsUntilEnabled) {
  SceneObject& object = scene.CreateObject("Object");
  Probe& probe = object.AddComponent<Probe>(journal, "p");
  probe.journalTicks = false;
  // Disabled before the first frame, so that frame does not start it. The start comes in the
  // second frame, and switching off and on afterwards does not bring another.
  probe.SetEnabled(false);
  world.RunFrame(0.01f);
  probe.SetEnabled(true);
  world.RunFrame(0.01f);
  probe.SetEnabled(false);
  probe.SetEnabled(true);
  world.RunFrame(0.01f);
  EXPECT_EQ(journal, (Journal{"p.created", "p.enabled", "p.disabled", "p.enabled", "p.started", "p.disabled",
                              "p.enabled"}));
}

TEST_F(SceneObjectTest, HookMayChangeTheTreeItIsPartOf) {
  auto root = MakeObject("Root", "root");
  // The reference stays valid when root moves into the scene, because only the owning pointer
  // moves, not the object.
  SceneObject& child = root->AddChild(MakeObject("Child", "child"));
  // The parent's enable hook switches the child off before the child's turn.
  ProbeOn(*root).onEnabled = [&](Probe&) { child.SetActive(false); };
  scene.AddRoot(std::move(root));
  // The child was created in the earlier pass but not yet enabled, so switching it off gives no
  // disabled entry either.
  EXPECT_EQ(journal, (Journal{"root.created", "child.created", "root.enabled"}));
}

TEST_F(SceneObjectTest, SetParentKeepsWorldPoseWhenAsked) {
  SceneObject& a = scene.CreateObject("A");
  a.GetTransform().SetLocalPosition({10, 0, 0});
  a.GetTransform().SetLocalEulerAngles({0, 90, 0});
  a.GetTransform().SetLocalScale({2, 2, 2});
  SceneObject& b = scene.CreateObject("B");
  b.GetTransform().SetLocalPosition({1, 2, 3});
  b.GetTransform().SetLocalEulerAngles({0, 30, 0});

  // To stand still under a, b needs a new local pose that undoes the parent's: a scale of 0.5, a
  // turn of -60 about y and a height of 2 / 2 = 1.
  b.SetParent(&a, true);
  const Vec3 p = b.GetTransform().Position();
  EXPECT_NEAR(p.x, 1, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  EXPECT_NEAR(p.z, 3, 1e-4);
  EXPECT_NEAR(b.GetTransform().EulerAngles().y, 30, 1e-3);
  EXPECT_NEAR(b.GetTransform().LossyScale().x, 1, 1e-5);
  EXPECT_EQ(b.Parent(), &a);
  // Gaining a parent takes b out of the scene's root list; losing it below puts b back at the end.
  EXPECT_EQ(scene.Roots().size(), 1u);

  b.SetParent(nullptr, false);  // local pose kept: the world pose is the old local one
  EXPECT_EQ(b.Parent(), nullptr);
  EXPECT_EQ(scene.Roots().back().get(), &b);
  EXPECT_NEAR(b.GetTransform().Position().x, b.GetTransform().LocalPosition().x, 1e-6);
}

TEST_F(SceneObjectTest, SetParentRefusesCycles) {
  SceneObject& a = scene.CreateObject("A");
  SceneObject& b = a.CreateChild("B");
  SceneObject& c = b.CreateChild("C");
  engine::LogCapture log;
  // c lies two levels below a, so the check has to look past direct children. A refused move logs
  // one error and leaves the tree as it was.
  a.SetParent(&c);
  a.SetParent(&a);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_EQ(c.Path(), "A/B/C");
}

TEST_F(SceneObjectTest, MovingRunsTheHooksOfTheNewPlace) {
  SceneObject& off = scene.CreateObject("Off");
  off.SetActive(false);
  SceneObject& on = scene.CreateObject("On");
  SceneObject& mover = on.AddChild(MakeObject("Mover", "m"));
  engine::Scene& other = world.CreateScene("Other");
  auto detached = std::make_unique<SceneObject>("Detached");

  // Moving under an inactive parent disables the probe, and moving back enables it without a
  // second created.
  mover.SetParent(&off);
  mover.SetParent(&on);
  // Active before and after, so changing scenes runs no hook at all.
  mover.MoveToScene(other);
  EXPECT_EQ(mover.GetScene(), &other);
  // Joining a detached tree takes the object out of its scene, which counts as being disabled.
  mover.SetParent(detached.get());
  EXPECT_EQ(mover.GetScene(), nullptr);
  EXPECT_EQ(journal, (Journal{"m.created", "m.enabled", "m.disabled", "m.enabled", "m.disabled"}));

  journal.clear();
  // Entering a scene again only enables the probe: created has run once and is not repeated.
  other.AddRoot(std::move(detached));
  EXPECT_EQ(journal, (Journal{"m.enabled"}));
}

TEST_F(SceneObjectTest, ComponentsInChildrenActiveOrAll) {
  SceneObject& root = scene.AddRoot(MakeObject("Root", "root"));
  SceneObject& off = root.AddChild(MakeObject("Off", "off"));
  off.AddChild(MakeObject("Below", "below"));
  root.AddChild(MakeObject("On", "on"));
  off.SetActive(false);

  // Collects the tags in search order, which is depth first with parents ahead of children:
  // "below" comes before "on".
  auto tags = [&](bool includeInactive) {
    std::vector<Probe*> found;
    root.GetComponentsInChildren(found, includeInactive);
    Journal out;
    for (Probe* p : found) out.push_back(p->Tag());
    return out;
  };
  EXPECT_EQ(tags(false), (Journal{"root", "on"}));
  EXPECT_EQ(tags(true), (Journal{"root", "off", "below", "on"}));
  // The search begins with the object itself, and as that is inactive, even its own probe is
  // passed over without the flag.
  EXPECT_EQ(off.GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(off.GetComponentInChildren<Probe>(true)->Tag(), "off");
}

TEST_F(SceneObjectTest, FindChildByPathActiveOrNot) {
  SceneObject& root = scene.CreateObject("Root");
  SceneObject& a = root.CreateChild("A");
  SceneObject& b = a.CreateChild("B");
  a.SetActive(false);
  EXPECT_EQ(root.FindChild("A/B"), &b);
  EXPECT_EQ(root.FindChild("A"), &a);
  // Each part of a path must name a direct child, so a deeper B is not found by its bare name. An
  // empty path or a trailing slash finds nothing.
  EXPECT_EQ(root.FindChild("B"), nullptr);
  EXPECT_EQ(root.FindChild("A/"), nullptr);
  EXPECT_EQ(root.FindChild(""), nullptr);
  // Path starts with the root's own name, unlike the paths given to FindChild, which start below
  // the object searched.
  EXPECT_EQ(b.Path(), "Root/A/B");
}

TEST_F(SceneObjectTest, DestroyingDetachedObjectIsRefused) {
  auto detached = MakeObject("Loose", "loose");
  engine::LogCapture log;
  world.Destroy(*detached);
  // Runs a frame so that a destruction merely put off until later would show as well. The test's
  // unique_ptr still owns the object.
  world.RunFrame(0.01f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Loose"));
  EXPECT_FALSE(detached->IsDestroying());
  EXPECT_TRUE(journal.empty());
}

}  // namespace

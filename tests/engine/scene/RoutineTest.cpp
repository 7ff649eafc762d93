/*
 * Drives coroutines owned by components through whole world frames, to check when each kind of
 * wait resumes, how nested routines hand control back and what ends a routine. StartRoutine runs
 * the body up to its first wait inside the call, and RunFrame resumes it later. Routines write to
 * a shared journal, partly stamped with the frame number, which the tests compare with the
 * expected text. Guards in the coroutine frames keep a live count, which tells a destroyed routine
 * from one that is merely not resumed.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Routine.h"
#include "tests/engine/scene/LifecycleProbe.h"
#include "tests/support/PumpFrames.h"

namespace {

using engine::Routine;
using engine::SceneObject;
using engine::Time;
using scenetest::Journal;
using scenetest::Probe;

// Counts the routine frames alive, to see that stopped ones are destroyed.
struct Alive {
  explicit Alive(int& counter) : count(counter) { ++count; }
  ~Alive() { --count; }
  // An implicit copy would skip the increment but still decrement when it ends, so the count would
  // drift.
  Alive(const Alive&) = delete;
  Alive& operator=(const Alive&) = delete;
  int& count;
};

// Gives text such as "2 after tick". The frame number is read at the call, so a routine has to
// call this after it resumes, not before its wait.
std::string Stamp(const std::string& what) {
  return std::to_string(Time::FrameCount()) + " " + what;
}

// phase is a reference on purpose: it is read after the wait, so the entry names the phase in
// which the routine resumed, not the one in which it started. The coroutine frame keeps only the
// reference, so the string must outlive the routine. The wait is moved because it may itself be a
// Routine.
template <class Wait>
Routine AwaitOnce(Journal& journal, const std::string& phase, Wait wait) {
  co_await std::move(wait);
  journal.push_back(Stamp("after " + phase));
}

// The co_return is what makes this a coroutine at all; it ends without suspending its caller for a
// frame.
Routine EndsAtOnce() {
  co_return;
}

Routine WaitsOneFrame() {
  co_await engine::NextFrame{};
}

// Endless, so only a stop or the end of its owner gets rid of it. The first entry comes on the
// first resume, not at the start. The tag is taken by value because callers pass temporaries,
// which are gone by the time the routine resumes.
Routine Ticker(Journal& journal, int& alive, std::string tag) {
  Alive guard(alive);
  for (;;) {
    co_await engine::NextFrame{};
    journal.push_back(tag);
  }
}

// make is called in the first tick to build the routine, and expected holds the entries that
// follow "p.started".
struct WaitCase {
  const char* name;
  float timeScale;
  std::function<Routine(Journal&, const std::string&)> make;
  Journal expected;
};

TEST(Routine, EachWaitResumesInItsPhase) {
  // Each routine starts in the tick of frame 1. With 0.02 s per frame, 0.05 s have passed after
  // three more frames (0.02, 0.04, 0.06), hence "4 after tick". A nested routine that ends at once
  // costs no frame, hence "1 after tick". Reading "tick" and not "late" also shows that the resume
  // comes before the late ticks.
  const WaitCase cases[] = {
      {"next frame",
       1,
       [](Journal& j, const std::string& p) { return AwaitOnce(j, p, engine::NextFrame{}); },
       {"2 after tick"}},
      {"end of frame",
       1,
       [](Journal& j, const std::string& p) { return AwaitOnce(j, p, engine::EndOfFrame{}); },
       {"1 after render"}},
      {"zero seconds is the next frame",
       1,
       [](Journal& j, const std::string& p) { return AwaitOnce(j, p, engine::WaitSeconds{0}); },
       {"2 after tick"}},
      {"scaled seconds",
       1,
       [](Journal& j, const std::string& p) { return AwaitOnce(j, p, engine::WaitSeconds{0.05f}); },
       {"4 after tick"}},
      {"scaled seconds never pass at time scale 0",
       0,
       [](Journal& j, const std::string& p) { return AwaitOnce(j, p, engine::WaitSeconds{0.05f}); },
       {}},
      {"real seconds pass at time scale 0",
       0,
       [](Journal& j, const std::string& p) { return AwaitOnce(j, p, engine::WaitRealSeconds{0.05f}); },
       {"4 after tick"}},
      {"a nested routine that ends at once",
       1,
       [](Journal& j, const std::string& p) { return AwaitOnce(j, p, EndsAtOnce()); },
       {"1 after tick"}},
      {"a nested routine that waits",
       1,
       [](Journal& j, const std::string& p) { return AwaitOnce(j, p, WaitsOneFrame()); },
       {"2 after tick"}},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The journal and the phase are declared before the world so that they outlive it: a routine
    // still waiting at the end, as at time scale 0, refers to both.
    Journal journal;
    std::string phase = "nothing";
    engine::World world;
    struct Renderer : engine::WorldSystem {
      std::string* phase = nullptr;
      void Render() override { *phase = "render"; }
    } renderer;
    // Lets the render step mark the phase, so that an EndOfFrame resume can be seen to come after
    // it.
    renderer.phase = &phase;
    world.AddSystem(renderer);
    Probe& probe = world.CreateScene("Main").CreateObject("O").AddComponent<Probe>(journal, "p");
    // Silences only the journal entries; the tick actions set below still run.
    probe.journalTicks = false;
    probe.onTick = [&](Probe& self) {
      phase = "tick";
      if (Time::FrameCount() == 1) self.StartRoutine(c.make(journal, phase));
    };
    probe.onLateTick = [&](Probe&) { phase = "late"; };
    Time::SetTimeScale(c.timeScale);
    // Drops the created and enabled entries, written as soon as the probe joined a live object.
    // The started entry comes in the first frame.
    journal.clear();
    // Two frames more than the longest expected wait, so a late or repeated resume would show up.
    testsupport::RunFrames(world, 6, 0.02f);
    Journal expected{"p.started"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(journal, expected);
  }
}

// SceneFixture is a base class, so its world and scene exist before the members here are
// initialised from them.
class RoutineTest : public scenetest::SceneFixture, public ::testing::Test {
 protected:
  SceneObject& parent = scene.CreateObject("Root");
  SceneObject& object = parent.CreateChild("Child");
  Probe& owner = object.AddComponent<Probe>(journal, "p");
  int alive = 0;

  void SetUp() override {
    owner.journalTicks = false;
    // It also brings the frame count to 1, which is why routines started by a test body stamp
    // their first entries with "1".
    world.RunFrame(0.01f);  // the owner starts
    journal.clear();
  }
};

Routine Child(Journal& journal, int& alive) {
  Alive guard(alive);
  journal.push_back(Stamp("child begins"));
  co_await engine::NextFrame{};
  journal.push_back(Stamp("child ends"));
}

Routine Parent(Journal& journal, int& alive) {
  Alive guard(alive);
  journal.push_back(Stamp("parent begins"));
  // When Child ends, this routine goes on in the same frame, so "child ends" and "parent goes on"
  // both carry the number 2.
  co_await Child(journal, alive);
  journal.push_back(Stamp("parent goes on"));
  co_await engine::NextFrame{};
  journal.push_back(Stamp("parent ends"));
}

TEST_F(RoutineTest, NestedRoutineResumesParentWhenItEnds) {
  const engine::RoutineId id = owner.StartRoutine(Parent(journal, alive));
  EXPECT_NE(id, 0u);
  // Both frames exist as soon as the start returns: the parent ran into its child, which ran on to
  // its own wait.
  EXPECT_EQ(alive, 2);
  testsupport::RunFrames(world, 3, 0.01f);
  EXPECT_EQ(journal, (Journal{"1 parent begins", "1 child begins", "2 child ends", "2 parent goes on",
                              "3 parent ends"}));
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(owner.IsRoutineRunning(id));
}

Routine StopsEverything(Journal& journal, engine::Component& component) {
  co_await engine::NextFrame{};
  component.StopAllRoutines();
  journal.push_back("after the stop");  // runs on to its next wait, then its frame goes
  co_await engine::NextFrame{};
  journal.push_back("never");
}

// Holds no guard of its own, so the count shows whether the inner Ticker is destroyed along with
// the routine awaiting it.
Routine AwaitsTicker(Journal& journal, int& alive) {
  co_await Ticker(journal, alive, "nested");
}

TEST_F(RoutineTest, StopAllFromInsideARoutine) {
  // Must be started first: it is then resumed first in the next frame and stops the other two
  // before their turn, so neither writes its tag.
  const engine::RoutineId stopper = owner.StartRoutine(StopsEverything(journal, owner));
  const engine::RoutineId nested = owner.StartRoutine(AwaitsTicker(journal, alive));
  const engine::RoutineId plain = owner.StartRoutine(Ticker(journal, alive, "plain"));
  testsupport::RunFrames(world, 3, 0.01f);
  EXPECT_EQ(journal, (Journal{"after the stop"})) << "the routines after it in the pass did not run";
  EXPECT_EQ(alive, 0);
  for (engine::RoutineId id : {stopper, nested, plain}) EXPECT_FALSE(owner.IsRoutineRunning(id));
  EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StopRoutineStopsOnlyThatOne) {
  const engine::RoutineId a = owner.StartRoutine(Ticker(journal, alive, "a"));
  const engine::RoutineId b = owner.StartRoutine(Ticker(journal, alive, "b"));
  owner.StopRoutine(b);
  world.RunFrame(0.01f);
  EXPECT_EQ(journal, (Journal{"a"}));
  EXPECT_TRUE(owner.IsRoutineRunning(a));
  EXPECT_EQ(alive, 1);
}

// Ways of stopping a component, directly or through its object or parent, must all end its
// routines. The cases share one signature, and each lambda uses only the argument it needs.
TEST_F(RoutineTest, RoutinesStopWhenTheirComponentStopsRunning) {
  using Stop = void (*)(engine::World&, SceneObject & parent, SceneObject & object, Probe & owner);
  const std::pair<const char*, Stop> cases[] = {
      {"component disabled",
       [](engine::World&, SceneObject&, SceneObject&, Probe& p) { p.SetEnabled(false); }},
      {"object inactive", [](engine::World&, SceneObject&, SceneObject& o, Probe&) { o.SetActive(false); }},
      {"parent inactive", [](engine::World&, SceneObject& r, SceneObject&, Probe&) { r.SetActive(false); }},
      {"component destroyed", [](engine::World& w, SceneObject&, SceneObject&, Probe& p) { w.Destroy(p); }},
      {"object destroyed", [](engine::World& w, SceneObject&, SceneObject& o, Probe&) { w.Destroy(o); }},
  };
  for (const auto& [name, stop] : cases) {
    SCOPED_TRACE(name);
    SceneObject& root = scene.CreateObject(name);
    SceneObject& child = root.CreateChild("Child");
    Probe& probe = child.AddComponent<Probe>(journal, "q");
    probe.journalTicks = false;
    probe.StartRoutine(Ticker(journal, alive, "ran"));
    // Lets the routine go round its loop once, so that the stop meets one that is really running.
    world.RunFrame(0.01f);
    journal.clear();
    stop(world, root, child, probe);
    // No frame has run since the stop, so the routine must be gone within that call, for the two
    // Destroy cases too.
    EXPECT_EQ(alive, 0);
    world.RunFrame(0.01f);
    world.RunFrame(0.01f);
    // Counts only the routine's tag, because the probe's own hooks may also have written to the
    // journal.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "ran"), 0);
  }
}

// An id of 0 means refusal. The coroutine passed in leaves no live guard behind, and the warning
// names the object by its path.
TEST_F(RoutineTest, StartOnStoppedComponentIsRefused) {
  owner.SetEnabled(false);
  engine::LogCapture log;
  EXPECT_EQ(owner.StartRoutine(Ticker(journal, alive, "ran")), 0u);
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Root/Child"));
}

Routine Throws(int& alive) {
  Alive guard(alive);
  co_await engine::NextFrame{};
  throw std::runtime_error("boom");
}

Routine AwaitsThrower(int& alive) {
  Alive guard(alive);
  co_await Throws(alive);
  co_await engine::NextFrame{};
}

TEST_F(RoutineTest, ExceptionIsLoggedAndEndsOnlyThatRoutine) {
  // Ticks are journalled here so that the late entries can prove that both frames ran to their
  // end.
  owner.journalTicks = true;
  for (bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "nested" : "top level");
    engine::LogCapture log;
    const engine::RoutineId id = owner.StartRoutine(nested ? AwaitsThrower(alive) : Throws(alive));
    journal.clear();
    world.RunFrame(0.01f);
    world.RunFrame(0.01f);
    // One error even in the nested case: the failure is reported once, not again for the routine
    // awaiting it.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'Root/Child'"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Probe"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "boom"));
    EXPECT_FALSE(owner.IsRoutineRunning(id));
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "p.late"), 2) << "the frames went on";
  }
}

}  // namespace

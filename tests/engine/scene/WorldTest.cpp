/*
 * Drives a World one RunFrame at a time with chosen frame lengths and compares the hooks that ran
 * with the expected order. Probes write their hooks into a shared journal, which tests clear once
 * setup is done so that only the frame under test remains. A frame runs fixed steps, starts new
 * components, then ticks and late ticks, and carries out requested destruction near its end.
 * Creation and enabling happen at once, when an object enters a scene. The last part replaces
 * fixed scripts with seeded random changes and checks the same ordering rules inside each
 * component. The clock is static state that a new World resets.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "tests/engine/scene/LifecycleProbe.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/PumpFrames.h"

namespace {

using engine::Handle;
using engine::SceneObject;
using engine::Time;
using engine::World;
using scenetest::Journal;
using scenetest::Probe;

class WorldTest : public scenetest::SceneFixture, public ::testing::Test {};

// Counts its fixed ticks and checks the clock it sees inside them; allocates nothing.
class FixedCounter : public engine::Component {
 public:
  int fixedTicks = 0;
  int ticks = 0;
  bool clockRightInFixedStep = true;
  void FixedTick() override {
    ++fixedTicks;
    // One wrong reading keeps the flag false for good. Inside a fixed step DeltaTime must give the
    // fixed length, not the length of the frame.
    clockRightInFixedStep =
        clockRightInFixedStep && Time::InFixedStep() && Time::DeltaTime() == Time::FixedDeltaTime();
  }
  void Tick() override { ++ticks; }
};

// One row of the table below. The two vectors run in parallel, one entry per frame, and must have
// the same length.
struct FixedStepCase {
  const char* name;
  float timeScale;
  int maxSteps;
  std::vector<float> frameSeconds;
  std::vector<int> stepsPerFrame;
};

TEST(WorldFixedStep, StepCountsForFrameTimes) {
  // A step is 0.02 s. A 0.05 s frame runs two and keeps 0.01, which the next 0.01 s frame
  // completes to a third. With a bound of 2, 0.21 s holds ten steps and 0.01 over: two run, the
  // other eight are dropped, and the empty frame runs none. The kept 0.01 plus 0.015 then makes
  // one more.
  const FixedStepCase cases[] = {
      {"one step per 0.02 s frame", 1, 8, {0.02f, 0.02f, 0.02f}, {1, 1, 1}},
      {"half-step frames alternate", 1, 8, {0.01f, 0.01f, 0.01f, 0.01f}, {0, 1, 0, 1}},
      {"a long frame catches up and keeps the rest", 1, 8, {0.05f, 0.01f}, {2, 1}},
      {"the bound drops the excess", 1, 2, {0.21f, 0.0f, 0.015f}, {2, 0, 1}},
      {"time scale 2 doubles the steps", 2, 8, {0.02f, 0.01f}, {2, 1}},
      {"time scale 0 stops them", 0, 8, {0.1f, 0.1f}, {0, 0}},
  };
  for (const FixedStepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new World for each case resets the clock and the time scale left by the case before.
    World world;
    world.SetMaxFixedStepsPerFrame(c.maxSteps);
    auto& counter = world.CreateScene("Main").CreateObject("Counter").AddComponent<FixedCounter>();
    // A component gets no fixed ticks before it has started. A frame of zero length starts it
    // without adding time towards a step.
    world.RunFrame(0.0f);  // starts the counter
    // Must follow the creation of the World, which sets the scale back to 1.
    Time::SetTimeScale(c.timeScale);
    for (std::size_t i = 0; i < c.frameSeconds.size(); ++i) {
      const int before = counter.fixedTicks;
      world.RunFrame(c.frameSeconds[i]);
      EXPECT_EQ(counter.fixedTicks - before, c.stepsPerFrame[i]) << "frame " << i;
    }
    EXPECT_TRUE(counter.clockRightInFixedStep);
    EXPECT_FALSE(Time::InFixedStep());
  }
}

TEST_F(WorldTest, TimeScaleZeroStopsScaledTimeOnly) {
  world.RunFrame(0.1f);
  Time::SetTimeScale(0);
  world.RunFrame(0.1f);
  // Readings after RunFrame describe the frame just run. Scaled time keeps the 0.1 s of the first
  // frame, unscaled time has both.
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
  EXPECT_NEAR(Time::TimeSinceStart(), 0.1, 1e-6);
  EXPECT_NEAR(Time::UnscaledTimeSinceStart(), 0.2, 1e-6);
  EXPECT_EQ(Time::FrameCount(), 2);
}

TEST_F(WorldTest, PhasesRunInFrameOrder) {
  struct Recorder : engine::WorldSystem {
    Journal& journal;
    explicit Recorder(Journal& j) : journal(j) {}
    void BeginFrame() override { journal.push_back("begin"); }
    void FixedStep(float) override { journal.push_back("step"); }
    void Render() override { journal.push_back("render"); }
  } recorder(journal);
  world.AddSystem(recorder);
  scene.AddRoot(MakeObject("P", "p"));
  // Starts the probe, so that the measured frame holds no created, enabled or started entries.
  world.RunFrame(0.0f);
  journal.clear();
  world.RunFrame(0.02f);
  // Within a fixed step, components run before systems.
  EXPECT_EQ(journal, (Journal{"begin", "p.fixed", "step", "p.tick", "p.late", "render"}));
  // The recorder is a local that ends before the world does, so it must be taken out first.
  world.RemoveSystem(recorder);
}

TEST_F(WorldTest, AHookThatThrowsIsLoggedByNameAndTheFrameGoesOnWithTheNextCall) {
  auto failing = MakeObject("A", "a");
  Probe& a = ProbeOn(*failing);
  const auto boom = [](Probe&) { throw std::runtime_error("boom"); };
  // Set before the object enters the scene, because OnCreated and OnEnabled run inside AddRoot.
  // The probe still writes its journal entry for a hook that throws.
  a.onCreated = a.onEnabled = a.onStarted = a.onFixedTick = a.onTick = a.onLateTick = a.onDisabled =
      a.onDestroyed = boom;
  engine::LogCapture log;
  SceneObject& object = scene.AddRoot(std::move(failing));
  scene.AddRoot(MakeObject("B", "b"));
  world.RunFrame(0.0f);
  world.RunFrame(0.02f);
  // Called between frames, so the end comes in the next one. That frame no longer ticks A and runs
  // only its OnDisabled and OnDestroyed.
  world.Destroy(object);
  world.RunFrame(0.0f);

  // Row by row: entering the scene and the first frame, then the 0.02 s frame with its fixed tick,
  // then the frame that ends A. A hook that threw counts as done: A ticks although OnStarted
  // failed, and OnStarted is not tried again.
  EXPECT_EQ(journal,
            (Journal{"a.created", "a.enabled", "b.created", "b.enabled", "a.started",  "b.started",  "a.tick",
                     "b.tick",    "a.late",    "b.late",    "a.fixed",   "b.fixed",    "a.tick",     "b.tick",
                     "a.late",    "b.late",    "b.tick",    "b.late",    "a.disabled", "a.destroyed"}));
  for (const char* hook : {"OnCreated", "OnEnabled", "OnStarted", "FixedTick", "Tick", "LateTick",
                           "OnDisabled", "OnDestroyed"}) {
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string(hook) + " threw: boom")) << hook;
  }
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'A' (")) << "the line names the object";
  EXPECT_EQ(world.Find("A"), nullptr) << "a throwing end still ends it";
}

TEST_F(WorldTest, ASystemThatThrowsLosesOnlyThatPhase) {
  struct Failing : engine::WorldSystem {
    void BeginFrame() override { throw std::runtime_error("pointer callback failed"); }
  } failing;
  world.AddSystem(failing);
  scene.AddRoot(MakeObject("P", "p"));
  engine::LogCapture log;
  world.RunFrame(0.0f);
  // The exception cost the system its BeginFrame, but the component still starts and ticks in that
  // same frame.
  EXPECT_EQ(journal, (Journal{"p.created", "p.enabled", "p.started", "p.tick", "p.late"}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "BeginFrame threw: pointer callback failed"));
  world.RemoveSystem(failing);
}

TEST_F(WorldTest, ComponentAddedDuringTickStartsAndTicksNextFrame) {
  SceneObject& object = scene.AddRoot(MakeObject("A", "a"));
  world.RunFrame(0.0f);
  journal.clear();
  ProbeOn(object).onTick = [&](Probe& self) {
    self.Owner().AddComponent<Probe>(journal, "b");
    // Makes this happen once. It stands last because the assignment may destroy the running
    // lambda, after which its captures must not be used.
    self.onTick = nullptr;
  };
  world.RunFrame(0.02f);
  // The new component is created and enabled inside AddComponent, in the middle of A's tick, but
  // gets neither Tick nor LateTick in this frame.
  EXPECT_EQ(journal, (Journal{"a.fixed", "a.tick", "b.created", "b.enabled", "a.late"}));
  journal.clear();
  world.RunFrame(0.02f);
  // Starting comes after the fixed steps, so b misses this frame's fixed tick and joins from Tick
  // on.
  EXPECT_EQ(journal, (Journal{"a.fixed", "b.started", "a.tick", "b.tick", "a.late", "b.late"}))
      << "not fixed-ticked before it started";
}

TEST_F(WorldTest, RemovalDuringWalkSkipsNobody) {
  SceneObject& a = scene.AddRoot(MakeObject("A", "a"));
  SceneObject& b = scene.AddRoot(MakeObject("B", "b"));
  scene.AddRoot(MakeObject("C", "c"));
  world.RunFrame(0.0f);
  journal.clear();
  // Disables the very next component in the walk. Taking b out must not make the walk step over c.
  ProbeOn(a).onTick = [&](Probe&) { ProbeOn(b).SetEnabled(false); };
  // 0.01 s is less than a fixed step, so the journal has no fixed entries.
  world.RunFrame(0.01f);
  EXPECT_EQ(journal, (Journal{"a.tick", "b.disabled", "c.tick", "a.late", "c.late"}));
}

TEST_F(WorldTest, ReenabledDuringTickJoinsFromLateTick) {
  SceneObject& a = scene.AddRoot(MakeObject("A", "a"));
  SceneObject& b = scene.AddRoot(MakeObject("B", "b"));
  scene.AddRoot(MakeObject("C", "c"));
  world.RunFrame(0.0f);
  journal.clear();
  ProbeOn(a).onTick = [&](Probe& self) {
    ProbeOn(b).SetEnabled(false);
    ProbeOn(b).SetEnabled(true);
    self.onTick = nullptr;
  };
  world.RunFrame(0.01f);
  // b left and rejoined during the tick walk, so it misses that walk but late ticks in its old
  // place before c. It is not started a second time.
  EXPECT_EQ(journal, (Journal{"a.tick", "b.disabled", "b.enabled", "c.tick", "a.late", "b.late", "c.late"}));
}

TEST_F(WorldTest, TicksFollowUpdateOrderThenCreation) {
  const int orders[] = {5, -1, 0, -1};
  for (int i = 0; i < 4; ++i) {
    auto& p = scene.CreateObject("O").AddComponent<Probe>(journal, "p" + std::to_string(i), orders[i]);
    // Writes the bare tag instead of the usual tick and late entries, which are switched off next,
    // so each probe appears once in the order.
    p.onTick = [&](Probe& self) { journal.push_back(self.Tag()); };
    p.journalTicks = false;
  }
  world.RunFrame(0.01f);
  journal.erase(journal.begin(), journal.begin() + 12);  // created, enabled, started of each
  // p1 and p3 share order -1 and keep their creation order, then come p2 with 0 and p0 with 5.
  EXPECT_EQ(journal, (Journal{"p1", "p3", "p2", "p0"}));
}

TEST_F(WorldTest, DestroyIsDeferredToTheEndOfTheFrame) {
  SceneObject& killer = scene.AddRoot(MakeObject("Killer", "k"));
  auto tree = MakeObject("R", "r");
  tree->AddChild(MakeObject("C", "c"));
  SceneObject& r = scene.AddRoot(std::move(tree));
  SceneObject& alone = scene.AddRoot(MakeObject("Alone", "alone"));
  // Keeps the killer's own ticks out of the journal, so it shows just what ends.
  ProbeOn(killer).journalTicks = false;
  world.RunFrame(0.0f);
  journal.clear();

  const Handle<SceneObject> rHandle(&r);
  const Handle<Probe> cProbe(r.FindChild("C")->GetComponent<Probe>());
  const Handle<Probe> aloneProbe(&ProbeOn(alone));
  Handle<SceneObject> late;
  // The killer was added first, so it ticks before the others. They are already marked when the
  // walk reaches them, which is why no tick of theirs is in the journal.
  ProbeOn(killer).onTick = [&](Probe& self) {
    world.Destroy(r);
    world.Destroy(r);  // harmless
    world.Destroy(ProbeOn(alone));
    late = &r.CreateChild("Late");  // dies with its parent, without hooks
    late->AddComponent<Probe>(journal, "late");
    EXPECT_TRUE(r.IsDestroying());
    EXPECT_TRUE(late->IsDestroying());
    // A failed ASSERT leaves only the lambda, not the test.
    ASSERT_NE(r.FindChild("C"), nullptr) << "still in the tree until the end";
    EXPECT_TRUE(cProbe) << "still there until the end";
    EXPECT_EQ(r.FindChild("C")->GetComponent<Probe>(), nullptr) << "but no longer handed out";
    self.onTick = nullptr;
  };
  world.RunFrame(0.01f);
  // Within a tree all OnDisabled calls come first, children before parents, then all OnDestroyed
  // calls in the same order. Separate requests follow in the order they were made, and the
  // repeated request for r adds nothing.
  EXPECT_EQ(journal, (Journal{"c.disabled", "r.disabled", "c.destroyed", "r.destroyed", "alone.disabled",
                              "alone.destroyed"}));
  EXPECT_FALSE(rHandle);
  EXPECT_FALSE(cProbe);
  EXPECT_FALSE(late);
  EXPECT_FALSE(aloneProbe);
  // Destroying a component leaves its object alive: Alone is still a root, next to Killer.
  EXPECT_EQ(alone.GetComponent<Probe>(), nullptr);
  EXPECT_EQ(scene.Roots().size(), 2u);
}

TEST_F(WorldTest, PartMovedOutOfADestroyedTreeStillGoes) {
  auto tree = MakeObject("R", "r");
  SceneObject& c = tree->AddChild(MakeObject("C", "c"));
  SceneObject& r = scene.AddRoot(std::move(tree));
  const Handle<SceneObject> cHandle(&c);
  journal.clear();
  world.Destroy(r);
  // Moves c out of r to become a root of its own. It keeps the mark it got with r, so leaving the
  // tree does not save it.
  c.SetParent(nullptr);
  EXPECT_TRUE(journal.empty()) << "no hook of a destroyed object runs before the end of the frame";
  world.RunFrame(0.01f);
  EXPECT_FALSE(cHandle);
  EXPECT_TRUE(scene.Roots().empty());
  // Parent before child here, because c is no longer part of r's tree and is ended separately
  // after it.
  EXPECT_EQ(journal, (Journal{"r.disabled", "r.destroyed", "c.disabled", "c.destroyed"}));
}

TEST_F(WorldTest, FindsActiveObjectsByNameOrPath) {
  SceneObject& a = scene.CreateObject("A");
  SceneObject& b = a.CreateChild("B");
  SceneObject& c = b.CreateChild("C");
  SceneObject& d = scene.CreateObject("D");
  d.CreateChild("E");
  d.SetActive(false);
  SceneObject& fx = scene.CreateObject("F").CreateChild("X");
  SceneObject& gx = world.CreateScene("Other").CreateObject("G").CreateChild("X");
  SceneObject& hidden = a.CreateChild("Hidden");
  hidden.SetActive(false);

  // A bare name matches at any depth, and of two X the one in the earlier scene wins. A path must
  // name every level, so A/C fails. E is hidden by its inactive parent, and Hidden is not found
  // even by its full path.
  const std::pair<const char*, SceneObject*> cases[] = {
      {"B", &b},  {"A/B/C", &c}, {"C", &c},     {"A/C", nullptr},  {"E", nullptr},      {"D", nullptr},
      {"X", &fx}, {"G/X", &gx},  {"", nullptr}, {"Nope", nullptr}, {"Hidden", nullptr}, {"A/Hidden", nullptr},
  };
  for (const auto& [query, expected] : cases) EXPECT_EQ(world.Find(query), expected) << query;
}

TEST_F(WorldTest, SeveralRootsEnterLikeOneTree) {
  std::vector<std::unique_ptr<SceneObject>> roots;
  roots.push_back(MakeObject("A", "a"));
  roots.push_back(MakeObject("B", "b"));
  // Hooks are set while the objects are still loose, since AddRoots runs them before it returns.
  ProbeOn(*roots[0]).onCreated = [&](Probe&) {
    journal.push_back(world.Find("B") ? "B there" : "B missing");
  };
  scene.AddRoots(std::move(roots));
  // Both roots are in the scene before any hook runs, and all are created before one is enabled.
  // Two AddRoot calls would finish a's hooks before b arrives.
  EXPECT_EQ(journal, (Journal{"a.created", "B there", "b.created", "a.enabled", "b.enabled"}));
}

TEST_F(WorldTest, UnloadSceneIsDeferred) {
  engine::Scene& level = world.CreateScene("Level");
  level.AddRoot(MakeObject("Thing", "t"));
  world.UnloadScene(level);
  // The scene stays findable until the end of the frame, but its objects are marked at once.
  EXPECT_EQ(world.FindScene("Level"), &level);
  EXPECT_TRUE(level.Roots().front()->IsDestroying());
  world.RunFrame(0.01f);
  EXPECT_EQ(world.FindScene("Level"), nullptr);
  EXPECT_EQ(journal, (Journal{"t.created", "t.enabled", "t.disabled", "t.destroyed"}));

  engine::LogCapture log;
  // This request is refused: the fixture's scene is still there after the frame, and a warning
  // names it.
  world.UnloadScene(scene);
  world.RunFrame(0.01f);
  EXPECT_EQ(world.FindScene("Main"), &scene);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Main"));
}

// Cycles through three kinds of wait without ending, so a running routine keeps exercising each of
// them. 0.03 s is longer than the 0.025 s frames used below, so that wait spans frames.
engine::Routine Forever() {
  for (;;) {
    co_await engine::NextFrame{};
    co_await engine::WaitSeconds{0.03f};
    co_await engine::EndOfFrame{};
  }
}

TEST_F(WorldTest, WarmFrameAllocatesNothing) {
  struct Idle : engine::WorldSystem {
  } system;
  world.AddSystem(system);
  for (int i = 0; i < 20; ++i) {
    SceneObject& object = scene.CreateObject("O");
    object.CreateChild("Child").AddComponent<FixedCounter>();
    object.AddComponent<FixedCounter>().StartRoutine(Forever());
  }
  // Lets components start, routines reach their waits and buffers grow to their working size
  // before counting begins.
  testsupport::RunFrames(world, 5, 0.025f);
  testsupport::AllocationScope scope;
  // At 0.025 s a frame, 0.005 s is left over each time, so the counted run has frames with one
  // fixed step and frames with two.
  testsupport::RunFrames(world, 20, 0.025f);
  EXPECT_EQ(scope.Count(), 0u);
  // Shows that the routines were still alive, so the zero was not reached by their having ended.
  EXPECT_EQ(world.Routines().RunningCount(), 20u);
}

// Random changes of the tree, made from inside hooks and routines as well as between frames,
// must never break the order of any component's hooks.
class Chaos {
 public:
  std::vector<std::string> violations;
  int created = 0;
  int destroyed = 0;

  void Act(engine::World& world);
  // Returns 0 to count - 1, so count must be at least 1.
  int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

 private:
  // Drops dead handles first, so the result is alive, though it may already be marked for
  // destruction. Null when no object is left.
  SceneObject* AnyObject() {
    std::erase_if(m_objects, [](const Handle<SceneObject>& h) { return !h; });
    return m_objects.empty()
               ? nullptr
               : m_objects[static_cast<std::size_t>(Pick(static_cast<int>(m_objects.size())))].Get();
  }
  void Create(engine::World& world);

  // The fixed seed repeats the same run, so a violation can be reproduced with the same standard
  // library.
  std::mt19937 m_random{1};
  std::vector<Handle<SceneObject>> m_objects;
  // Nesting depth of Act, which re-enters itself through the hooks its changes set off.
  int m_depth = 0;
};

// Mirrors its own lifecycle in flags and reports a hook that comes in the wrong state. Each hook
// checks, then updates its flag, and calls Maybe last: Maybe can change the tree and so run
// further hooks on this same component, which must find the flags up to date.
class Checker : public engine::Component {
 public:
  Checker(Chaos& chaos, engine::World& world) : m_chaos(chaos), m_world(world) {}
  ~Checker() override {
    // A component that was never created may be freed silently, such as one added under a parent
    // that is already being destroyed.
    if (m_created && !m_destroyed) m_chaos.violations.push_back("freed without OnDestroyed");
  }
  void OnCreated() override {
    Check(!m_created, "created twice");
    m_created = true;
    ++m_chaos.created;
    Maybe();
  }
  void OnEnabled() override {
    Check(m_created && !m_enabled && !m_destroyed, "enabled out of order");
    m_enabled = true;
    Maybe();
  }
  void OnStarted() override {
    // Starting happens once in a lifetime. OnDisabled leaves m_started set, so a second start
    // after re-enabling is reported.
    Check(m_enabled && !m_started, "started out of order");
    m_started = true;
    Maybe();
  }
  void FixedTick() override { Running("fixed tick"); }
  void Tick() override { Running("tick"); }
  void LateTick() override { Running("late tick"); }
  void OnDisabled() override {
    Check(m_enabled, "disabled while not enabled");
    m_enabled = false;
    Maybe();
  }
  void OnDestroyed() override {
    // An enabled component must get OnDisabled before this.
    Check(m_created && !m_enabled && !m_destroyed, "destroyed out of order");
    m_destroyed = true;
    ++m_chaos.destroyed;
    Maybe();
  }

 private:
  void Check(bool ok, const char* what) {
    if (!ok) m_chaos.violations.push_back(std::string(what) + " at " + Owner().Path());
  }
  void Running(const char* hook) {
    // Covers changes made earlier in the same walk: a component that another hook has just
    // disabled or marked must not be ticked any more.
    Check(m_enabled && m_started && !m_destroyed && IsActiveAndEnabled() && !Owner().IsDestroying(), hook);
    Maybe();
  }
  void Maybe() {
    if (m_chaos.Pick(4) == 0) m_chaos.Act(m_world);
    // The state is read after Act, which may have disabled or marked this very component.
    if (m_chaos.Pick(20) == 0 && IsActiveAndEnabled() && !Owner().IsDestroying())
      StartRoutine(Wander(m_chaos, m_world));
  }
  // Static, with the shared objects passed in, so the routine does not touch the component that
  // started it. It acts after each of four random waits, which puts changes at different points of
  // a frame.
  static engine::Routine Wander(Chaos& chaos, engine::World& world) {
    for (int i = 0; i < 4; ++i) {
      switch (chaos.Pick(3)) {
        case 0:
          co_await engine::NextFrame{};
          break;
        case 1:
          co_await engine::EndOfFrame{};
          break;
        default:
          co_await engine::WaitSeconds{0.03f};
          break;
      }
      chaos.Act(world);
    }
  }

  Chaos& m_chaos;
  engine::World& m_world;
  bool m_created = false;
  bool m_enabled = false;
  bool m_started = false;
  bool m_destroyed = false;
};

// Defined after Checker because it adds Checker components. The object is fully built while loose,
// so its hooks run only when it is attached at the end.
void Chaos::Create(engine::World& world) {
  auto object = std::make_unique<SceneObject>("O" + std::to_string(m_objects.size()));
  for (int i = Pick(3); i-- > 0;) object->AddComponent<Checker>(*this, world);
  if (Pick(2) == 0) object->CreateChild("Inner").AddComponent<Checker>(*this, world);
  if (Pick(4) == 0) object->SetActive(false);
  // Chosen before the new object is recorded, so it cannot become its own parent.
  SceneObject* parent = AnyObject();
  // Recorded before attaching, because hooks run by the attachment may already act on it, and
  // because the pointer is moved away below.
  m_objects.emplace_back(object.get());
  for (const auto& child : object->Children()) m_objects.emplace_back(child.get());
  if (parent != nullptr && Pick(2) == 0) {
    parent->AddChild(std::move(object));
  } else {
    world.Scenes()[static_cast<std::size_t>(Pick(static_cast<int>(world.Scenes().size())))]->AddRoot(
        std::move(object));
  }
}

void Chaos::Act(engine::World& world) {
  // Allows four nested levels (depth 0 to 3), so chains of hooks causing changes come to an end.
  if (m_depth > 3) return;
  ++m_depth;
  SceneObject* object = AnyObject();
  // Without a live object, creating one is the only choice.
  switch (object == nullptr ? 0 : Pick(7)) {
    case 0:
      // Bounds the size of the tree. AnyObject has just dropped dead handles, so only living
      // objects count.
      if (m_objects.size() < 80) Create(world);
      break;
    case 1:
      world.Destroy(*object);
      break;
    case 2:
      object->SetActive(!object->ActiveSelf());
      break;
    case 3:
      if (auto* c = object->GetComponent<Checker>()) c->SetEnabled(!c->Enabled());
      break;
    case 4:
      // The random parent can be null, the object itself or one of its own descendants, so
      // SetParent is also tried with requests that would form a loop.
      object->SetParent(Pick(3) == 0 ? nullptr : AnyObject(), Pick(2) == 0);
      break;
    case 5:
      if (auto* c = object->GetComponent<Checker>()) world.Destroy(*c);
      break;
    default:
      object->AddComponent<Checker>(*this, world);
      break;
  }
  --m_depth;
}

TEST(WorldChaos, RandomChangesKeepEveryComponentsHookOrder) {
  engine::Log::SetPrinting(false);
  // Declared outside the block so that it outlives the World, whose checkers still write to it
  // while they are being freed.
  Chaos chaos;
  {
    World world;
    world.CreateScene("Main");
    world.CreateScene("Other");
    // From no fixed step to two or three in a frame.
    const float frames[] = {0.0f, 0.01f, 0.02f, 0.05f};
    for (int frame = 0; frame < 400; ++frame) {
      for (int i = chaos.Pick(4); i-- > 0;) chaos.Act(world);
      world.RunFrame(frames[chaos.Pick(4)]);
    }
    // Read while the World still exists, so objects ended by its destructor do not count.
    EXPECT_GT(chaos.destroyed, 50) << "the run destroyed things during frames";
  }
  engine::Log::SetPrinting(true);
  EXPECT_EQ(chaos.violations, std::vector<std::string>{});
  EXPECT_GT(chaos.created, 100);
  // Read after the World is gone: each component that was created has also had its OnDestroyed.
  EXPECT_EQ(chaos.created, chaos.destroyed);
}

TEST(WorldLifetime, OneWorldResetsTheClockAndEndsItsObjects) {
  Journal journal;
  {
    World world;
    EXPECT_EQ(World::Current(), &world);
    world.CreateScene("Main").CreateObject("O").AddComponent<Probe>(journal, "p");
    // Leaves a changed scale and an advanced clock behind for the next World to reset.
    Time::SetTimeScale(0.5f);
    world.RunFrame(0.1f);
    world.RequestQuit(3);
    EXPECT_TRUE(world.QuitRequested());
    EXPECT_EQ(world.ExitCode(), 3);
    journal.clear();
  }
  // The World's destructor ends its objects through the normal hooks, without another frame.
  EXPECT_EQ(journal, (Journal{"p.disabled", "p.destroyed"}));
  EXPECT_EQ(World::Current(), nullptr);
  World next;
  EXPECT_EQ(Time::FrameCount(), 0);
  EXPECT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_EQ(Time::TimeSinceStart(), 0.0);
}

}  // namespace

/*
 * Tests the procedure state machine at three levels: ProcedureComponent driven by world frames,
 * ProcedureOwner used directly, and the registry that maps type names to procedure types. A
 * component is configured with names, creates its procedures from the registry when it starts in
 * the first frame, and then enters the entrance and updates it. Recorder procedures append each
 * hook to the global g_hooks, so a test clears that list, runs a frame and compares the exact
 * order. The registry and the time scale are static, so tests that change them must put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appfw/procedure/ProcedureComponent.h"
#include "appfw/procedure/ProcedureOwner.h"
#include "appfw/procedure/ProcedureRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace {

using appfw::ProcedureBase;
using appfw::ProcedureOwner;
using appfw::VarInt32;
using appfw::VarInt64;
using appfw::VarString;

// Shared by the recorders of all tags, so hooks of different procedures land in one list in the
// order they ran. SetUp clears it for each test.
std::vector<std::string> g_hooks;

// Records its hooks as "<tag>.<hook>"; on update it changes to `next` once `changeAfter` updates
// have passed.
template <int Tag>
class Recorder : public ProcedureBase {
 public:
  void OnInit(ProcedureOwner& owner) override {
    ProcedureBase::OnInit(owner);
    Note("init");
  }
  void OnEnter(ProcedureOwner& owner) override {
    ProcedureBase::OnEnter(owner);
    // Counting restarts on each entry, so changeAfter means updates since the procedure was last
    // entered.
    updates = 0;
    Note("enter");
  }
  void OnUpdate(ProcedureOwner& owner, float elapse, float realElapse) override {
    ProcedureBase::OnUpdate(owner, elapse, realElapse);
    lastElapse = elapse;
    lastRealElapse = realElapse;
    Note("update");
    // The count goes up before the comparison, so changeAfter = 1 changes in the first update
    // after entry. The default of -1 is not reached by a count that rises from 0, and the equality
    // makes the request once per entry.
    if (++updates == changeAfter) {
      // Covers the two forms of ChangeState: by registered name here, by type in the next line.
      if (!nextName.empty()) ChangeState(owner, nextName);
      if (changeToFirst) ChangeState<Recorder<1>>(owner);
    }
  }
  void OnLeave(ProcedureOwner& owner, bool isShutdown) override {
    // Noted before the base call, the reverse of enter and update, so the entry is written before
    // the base does its part of leaving.
    Note(isShutdown ? "leave(shutdown)" : "leave");
    ProcedureBase::OnLeave(owner, isShutdown);
  }
  void OnDestroy(ProcedureOwner& owner) override {
    Note("destroy");
    ProcedureBase::OnDestroy(owner);
  }
  void Note(const char* hook) { g_hooks.push_back(std::to_string(Tag) + "." + hook); }

  int updates = 0;
  int changeAfter = -1;
  std::string nextName;
  bool changeToFirst = false;
  // Negative until the first update, so a test can tell a missing update from one with zero
  // elapsed time.
  float lastElapse = -1.0f;
  float lastRealElapse = -1.0f;
};

using First = Recorder<1>;
using Second = Recorder<2>;
using Third = Recorder<3>;  // registered, but never in the machines below

class ProcedureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_hooks.clear();
    engine::Log::SetPrinting(false);
    // The registry is shared by the whole process and refuses a name that belongs to another type,
    // so each test starts from an empty one.
    appfw::ProcedureRegistry::ClearForTesting();
    appfw::ProcedureRegistry::Register<First>("Test.First");
    appfw::ProcedureRegistry::Register<Second>("Test.Second");
    appfw::ProcedureRegistry::Register<Third>("Test.Third");
  }
  void TearDown() override {
    appfw::ProcedureRegistry::ClearForTesting();
    engine::Log::SetPrinting(true);
  }

  // A machine component in a live world, configured before its start.
  appfw::ProcedureComponent& MakeMachine(std::vector<std::string> names, std::string entrance) {
    // Adding the component does not start it. The names can still be set afterwards, as long as
    // that happens before the first RunFrame.
    engine::SceneObject& object = m_world.CreateScene("Launcher").CreateObject("Entry");
    auto& machine = object.AddComponent<appfw::ProcedureComponent>();
    machine.SetAvailableProcedureTypeNames(std::move(names));
    machine.SetEntranceProcedureTypeName(std::move(entrance));
    return machine;
  }

  engine::World m_world;
};

TEST_F(ProcedureTest, HooksRunInOrderThroughAChangeAndAShutdown) {
  auto& machine = MakeMachine({"Test.First", "Test.Second"}, "Test.First");
  EXPECT_EQ(machine.CurrentProcedure(), nullptr) << "nothing runs before the start";

  // This one frame starts the machine and updates it: both procedures are initialised in list
  // order, then the entrance is entered and updated.
  m_world.RunFrame(0.1f);
  auto* first = machine.GetProcedure<First>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(machine.CurrentProcedure(), first);
  EXPECT_EQ(first->TypeName(), "Test.First");
  EXPECT_EQ(machine.GetProcedure("Test.Second"), machine.GetProcedure<Second>());
  EXPECT_TRUE(machine.HasProcedure("Test.Second"));
  EXPECT_FALSE(machine.HasProcedure("Test.Third"));
  EXPECT_FALSE(machine.HasProcedure<Third>());
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"1.init", "2.init", "1.enter", "1.update"}));

  // The change happens inside the update: the new procedure is current when the call returns.
  first->changeAfter = 2;
  first->nextName = "Test.Second";
  g_hooks.clear();
  m_world.RunFrame(0.1f);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"1.update", "1.leave", "2.enter"}));
  EXPECT_EQ(machine.CurrentProcedure(), machine.GetProcedure<Second>());
  // The time counter belongs to the current procedure and starts again from zero at a change.
  EXPECT_EQ(machine.CurrentProcedureTime(), 0.0f);

  g_hooks.clear();
  // Leaves the current procedure with the shutdown flag set, then destroys all procedures in list
  // order, including First, which is not current.
  machine.OnShutdown(appfw::ShutdownType::Quit);
  m_world.RunFrame(0.1f);  // a shut-down machine updates nothing
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"2.leave(shutdown)", "1.destroy", "2.destroy"}));
  EXPECT_EQ(machine.CurrentProcedure(), nullptr);
}

TEST_F(ProcedureTest, UpdateGetsScaledAndRealTimeAndTheProcedureTimeGrows) {
  auto& machine = MakeMachine({"Test.First"}, "Test.First");
  // With a scale of 0.5, a frame of 0.1 s gives 0.05 scaled and 0.1 real. Two frames bring the
  // procedure time to 0.05 + 0.05 = 0.1, so that time is scaled too.
  engine::Time::SetTimeScale(0.5f);
  m_world.RunFrame(0.1f);
  m_world.RunFrame(0.1f);
  auto* first = machine.GetProcedure<First>();
  EXPECT_FLOAT_EQ(first->lastElapse, 0.05f);
  EXPECT_FLOAT_EQ(first->lastRealElapse, 0.1f);
  EXPECT_FLOAT_EQ(machine.CurrentProcedureTime(), 0.1f);
  // The scale is static; left at 0.5 it would carry over into later tests.
  engine::Time::SetTimeScale(1.0f);
}

TEST_F(ProcedureTest, ChangeByTypeAndBackAgain) {
  auto& machine = MakeMachine({"Test.First", "Test.Second"}, "Test.Second");
  m_world.RunFrame(0.1f);
  auto* second = machine.GetProcedure<Second>();
  second->changeAfter = 1;
  second->changeToFirst = true;
  // The first frame left this at 1. Without the reset the next update would count 2, miss
  // changeAfter = 1, and no change would happen.
  second->updates = 0;
  g_hooks.clear();
  m_world.RunFrame(0.1f);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"2.update", "2.leave", "1.enter"}));
  EXPECT_EQ(machine.CurrentProcedure(), machine.GetProcedure<First>());
}

TEST_F(ProcedureTest, ChangeToAProcedureOutsideTheMachineIsRefused) {
  auto& machine = MakeMachine({"Test.First", "Test.Second"}, "Test.First");
  m_world.RunFrame(0.1f);
  auto* first = machine.GetProcedure<First>();
  first->changeAfter = 2;
  first->nextName = "Test.Third";  // registered, but not in this machine
  engine::LogCapture log;
  g_hooks.clear();
  m_world.RunFrame(0.1f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Test.Third"));
  // No 1.leave appears, so the target must be looked up before the current procedure is left;
  // otherwise a refused change would leave the machine with nothing running.
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"1.update"}));
  EXPECT_EQ(machine.CurrentProcedure(), first);
}

TEST_F(ProcedureTest, BadConfigurationsLeaveTheMachineIdle) {
  struct Case {
    std::vector<std::string> names;
    std::string entrance;
    const char* named;  // what the error must name
  };
  const std::vector<Case> cases = {
      {{"Test.First", "Test.Missing"}, "Test.First", "Test.Missing"},
      {{"Test.First", "Test.Second"}, "Test.Third", "Test.Third"},
      {{}, "Test.First", "no procedures"},
      {{"Test.First", "Test.First"}, "Test.First", "Test.First"},
  };
  // The cases cover an unregistered name, an entrance that is registered but not listed, an empty
  // list and a name listed twice. Each gets its own scene in the same world, and the earlier idle
  // machines stay there.
  for (const Case& c : cases) {
    g_hooks.clear();
    auto& machine =
        m_world.CreateScene(c.named).CreateObject("Entry").AddComponent<appfw::ProcedureComponent>();
    machine.SetAvailableProcedureTypeNames(c.names);
    machine.SetEntranceProcedureTypeName(c.entrance);
    // A new capture per case, so an error from an earlier configuration cannot satisfy this one's
    // check.
    engine::LogCapture log;
    m_world.RunFrame(0.1f);
    // A second frame shows that the failed machine stays idle and does not start late.
    m_world.RunFrame(0.1f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.named)) << c.named;
    EXPECT_EQ(machine.CurrentProcedure(), nullptr) << c.named;
    EXPECT_TRUE(g_hooks.empty()) << c.named << ": no hook of an idle machine runs";
  }
}

TEST_F(ProcedureTest, DestroyingTheMachineLeavesAndDestroysItsProcedures) {
  auto& machine = MakeMachine({"Test.First"}, "Test.First");
  m_world.RunFrame(0.1f);
  g_hooks.clear();
  // The machine is destroyed without OnShutdown being called first, yet its procedures must see
  // the same hooks. The expected list holds no 1.update, so it must not be updated in the frame
  // that destroys it.
  m_world.Destroy(machine);
  m_world.RunFrame(0.1f);
  EXPECT_EQ(g_hooks, (std::vector<std::string>{"1.leave(shutdown)", "1.destroy"}));
}

TEST(ProcedureOwner, DataValuesOfThreeKinds) {
  engine::Log::SetPrinting(false);
  ProcedureOwner owner;
  owner.SetData<VarInt32>("VersionListLength", 5);
  // Six billion exceeds the 32-bit maximum of 2,147,483,647, so a value cut to 32 bits would fail
  // the comparison below.
  owner.SetData<VarInt64>("UpdateResourceTotalZipLength", 6'000'000'000LL);
  owner.SetData<VarString>("NextSceneId", "Main");
  EXPECT_EQ(owner.GetData<VarInt32>("VersionListLength"), 5);
  EXPECT_EQ(owner.GetData<VarInt64>("UpdateResourceTotalZipLength"), 6'000'000'000LL);
  EXPECT_EQ(owner.GetData<VarString>("NextSceneId"), "Main");
  EXPECT_TRUE(owner.HasData("NextSceneId"));

  // A new value of another kind replaces the old one.
  owner.SetData<VarString>("VersionListLength", "five");
  EXPECT_EQ(owner.GetData<VarString>("VersionListLength"), "five");

  engine::LogCapture log;
  // A failed read logs an error and returns the empty value of the requested kind: 0 for numbers,
  // an empty string for text.
  EXPECT_EQ(owner.GetData<VarInt32>("VersionListLength"), 0);  // holds text
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "'VersionListLength' holds a text, not a 32-bit integer"));
  EXPECT_EQ(owner.GetData<VarInt32>("UpdateResourceTotalZipLength"), 0);  // a 64-bit value is not narrowed
  EXPECT_EQ(owner.GetData<VarString>("Missing"), "");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'Missing'"));
  // Two reads of the wrong kind and one of a missing name make three errors.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 3u);

  EXPECT_TRUE(owner.RemoveData("NextSceneId"));
  // Removing a name that is already gone returns false and is not an error.
  EXPECT_FALSE(owner.RemoveData("NextSceneId"));
  EXPECT_FALSE(owner.HasData("NextSceneId"));
  engine::Log::SetPrinting(true);
}

TEST(ProcedureOwner, ChangeStateOutsideARunningMachineIsRefused) {
  // A procedure that tries to change from its OnInit (the machine has not entered anything yet)
  // and from its OnLeave during shutdown.
  struct Eager : ProcedureBase {
    void OnInit(ProcedureOwner& owner) override { ChangeState(owner, "Eager"); }
    void OnLeave(ProcedureOwner& owner, bool) override { ChangeState<Eager>(owner); }
    int enters = 0;
    void OnEnter(ProcedureOwner&) override { ++enters; }
  };
  engine::Log::SetPrinting(false);
  // Opened before the procedure is added, so the refusal from OnInit is captured whichever call
  // runs that hook.
  engine::LogCapture log;
  ProcedureOwner owner;
  auto eager = std::make_unique<Eager>();
  // Ownership moves to the machine in Add, so the test keeps a plain pointer to read the counter.
  Eager* raw = eager.get();
  ASSERT_TRUE(owner.Add("Eager", std::move(eager)));
  ASSERT_TRUE(owner.Start("Eager"));
  EXPECT_EQ(raw->enters, 1);
  owner.Shutdown();
  EXPECT_EQ(raw->enters, 1);
  // One refusal from OnInit and one from OnLeave. Start itself still succeeds and enters once, so
  // the refused request does not block it.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  engine::Log::SetPrinting(true);
}

TEST(ProcedureOwner, ChangeOrShutdownAskedForWhileLeavingEndsTheLeaveOnce) {
  // OnLeave asks for another change (which would leave it again without end), or for a shutdown.
  struct Leaver : ProcedureBase {
    void OnEnter(ProcedureOwner& owner) override {
      ProcedureBase::OnEnter(owner);
      ++enters;
    }
    void OnLeave(ProcedureOwner& owner, bool isShutdown) override {
      ++leaves;
      if (!isShutdown && shutDownWhenLeaving) owner.Shutdown();
      // Asks for a change back to itself while it is being left. If this were accepted, the new
      // change would call OnLeave again, and so on without end.
      if (!isShutdown && !shutDownWhenLeaving) ChangeState(owner, "Leaver");
      ProcedureBase::OnLeave(owner, isShutdown);
    }
    // Lets the test start the change from outside any hook, as the procedure's own request.
    void Go(ProcedureOwner& owner) { ChangeState(owner, "Other"); }
    int enters = 0;
    int leaves = 0;
    bool shutDownWhenLeaving = false;
  };
  struct Other : ProcedureBase {
    void OnEnter(ProcedureOwner& owner) override {
      ProcedureBase::OnEnter(owner);
      ++enters;
    }
    int enters = 0;
  };
  engine::Log::SetPrinting(false);
  // The first round asks for another change while leaving, the second for a shutdown; both must
  // end with a single leave.
  for (const bool shutDown : {false, true}) {
    engine::LogCapture log;
    ProcedureOwner owner;
    auto leaver = std::make_unique<Leaver>();
    auto other = std::make_unique<Other>();
    Leaver* first = leaver.get();
    Other* second = other.get();
    first->shutDownWhenLeaving = shutDown;
    ASSERT_TRUE(owner.Add("Leaver", std::move(leaver)));
    ASSERT_TRUE(owner.Add("Other", std::move(other)));
    ASSERT_TRUE(owner.Start("Leaver"));
    // Starts the change to Other, which calls OnLeave, and that makes the nested request. With a
    // shutdown the change is abandoned, so Other is not entered and the machine stops.
    first->Go(owner);
    EXPECT_EQ(first->leaves, 1) << "shutdown: " << shutDown;
    EXPECT_EQ(first->enters, 1) << "shutdown: " << shutDown;
    if (shutDown) {
      EXPECT_EQ(second->enters, 0);
      EXPECT_FALSE(owner.IsRunning());
    } else {
      EXPECT_EQ(second->enters, 1) << "the change under way completes";
      EXPECT_EQ(owner.CurrentProcedure(), second);
      // The nested request is refused with a logged error, while the outer change to Other goes
      // on.
      EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "being left"));
    }
  }
  engine::Log::SetPrinting(true);
}

TEST(ProcedureRegistry, NamesAndTypesAreOneToOne) {
  engine::Log::SetPrinting(false);
  appfw::ProcedureRegistry::ClearForTesting();
  engine::LogCapture log;
  EXPECT_TRUE(appfw::ProcedureRegistry::Register<First>("Brindle.ProcedureLaunch"));
  EXPECT_TRUE(appfw::ProcedureRegistry::Register<First>("Brindle.ProcedureLaunch"));    // again: harmless
  EXPECT_FALSE(appfw::ProcedureRegistry::Register<Second>("Brindle.ProcedureLaunch"));  // name taken
  EXPECT_FALSE(appfw::ProcedureRegistry::Register<First>("Brindle.Other"));             // type named
  // Repeating the same pair is accepted silently; the two errors come from a second type for a
  // used name and a second name for a named type.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_EQ(appfw::ProcedureRegistry::NameOf(typeid(First)), "Brindle.ProcedureLaunch");
  // Create returns an owning pointer that lives until the end of this statement, so the cast
  // result may be compared here but not kept.
  EXPECT_NE(dynamic_cast<First*>(appfw::ProcedureRegistry::Create("Brindle.ProcedureLaunch").get()), nullptr);
  EXPECT_EQ(appfw::ProcedureRegistry::Create("Brindle.Nothing"), nullptr);
  appfw::ProcedureRegistry::ClearForTesting();
  engine::Log::SetPrinting(true);
}

}  // namespace

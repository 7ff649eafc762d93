/*
 * Runs the UI form manager in a small world with an event bus and a resource component, and checks
 * it through the journal the test forms write, the events the fixture collects and the manager's
 * own queries. OpenUiForm returns a serial id at once, but a form without a pooled instance opens
 * only after frames were pumped, so tests go through Open or Settle. Closing, refocusing and group
 * changes run their hooks inside the call, so the journal can be read right after it. Events
 * arrive in a later frame. The journal and the hook callback are globals that SetUp resets.
 */
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/ui/DefaultUiGroupHelper.h"
#include "appfw/ui/UiComponent.h"
#include "appfw/ui/UiFormEvents.h"
#include "appfw/ui/UiFormHandle.h"
#include "appfw/ui/UiFormLogic.h"
#include "appfw/ui/UiGroup.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "tests/support/PumpFrames.h"
#include "tests/support/TempDir.h"

namespace {

using appfw::UiComponent;
using appfw::UiFormHandle;
using appfw::UiFormLogic;
using appfw::UiGroup;
using appfw::UserData;

// Every hook of every test form, in call order: "A.Open", "B.Depth(0,2)", ...
std::vector<std::string> g_journal;
// Runs after a hook was written to the journal: lets a test act from inside a hook.
std::function<void(const std::string& label, const std::string& hook)> g_onHook;

// The pointer form of any_cast gives null instead of throwing, so empty data and data of another
// type both become an empty string. That is why a form opened without data writes "Open()".
std::string Text(const UserData& data) {
  const auto* text = std::any_cast<std::string>(&data);
  return text != nullptr ? *text : std::string();
}

// The form logic of the fixture templates: it writes each hook to the journal and keeps the
// pause and cover state the hooks imply.
class TestFormLogic : public UiFormLogic {
 public:
  // The label tells the forms apart in the journal and in g_onHook.
  void Reflect(engine::FieldVisitor& v) override { engine::Field(v, "label", label); }

  // Each hook calls the base class first and writes its note last, so a callback that acts from
  // inside the hook finds the form's state already updated.
  void OnInit(const UserData& d) override {
    UiFormLogic::OnInit(d);
    // Stays at 1 when a pooled instance is opened again.
    ++inits;
    Note("Init");
  }
  void OnRecycle() override {
    UiFormLogic::OnRecycle();
    Note("Recycle");
  }
  void OnOpen(const UserData& d) override {
    UiFormLogic::OnOpen(d);
    Note("Open(" + Text(d) + ")");
  }
  void OnClose(bool isShutdown, const UserData& d) override {
    UiFormLogic::OnClose(isShutdown, d);
    // A shutdown close without data reads "Close(shutdown,)", an ordinary one "Close()".
    Note(std::string("Close(") + (isShutdown ? "shutdown," : "") + Text(d) + ")");
  }
  void OnPause() override {
    UiFormLogic::OnPause();
    paused = true;
    Note("Pause");
  }
  void OnResume() override {
    UiFormLogic::OnResume();
    paused = false;
    Note("Resume");
  }
  void OnCover() override {
    UiFormLogic::OnCover();
    covered = true;
    Note("Cover");
  }
  void OnReveal() override {
    UiFormLogic::OnReveal();
    covered = false;
    Note("Reveal");
  }
  void OnRefocus(const UserData& d) override {
    UiFormLogic::OnRefocus(d);
    Note("Refocus(" + Text(d) + ")");
  }
  // Updates are counted but kept out of the journal: the number of frames a load takes varies, and
  // an entry per frame would break the exact comparisons. The callback still runs, so a test can
  // act from an update.
  void OnUpdate(float elapse, float realElapse) override {
    UiFormLogic::OnUpdate(elapse, realElapse);
    ++updates;
    lastElapse = elapse;
    lastRealElapse = realElapse;
    if (g_onHook) g_onHook(label, "Update");
  }
  void OnDepthChanged(int groupDepth, int depth) override {
    UiFormLogic::OnDepthChanged(groupDepth, depth);
    depthInGroup = depth;
    Note("Depth(" + std::to_string(groupDepth) + "," + std::to_string(depth) + ")");
  }

  std::string label;
  int inits = 0;
  int updates = 0;
  int depthInGroup = 0;
  // A form starts out paused and covered; opening it calls Resume and then Reveal, which clear the
  // two flags.
  bool paused = true;
  bool covered = true;
  float lastElapse = 0.0f;
  float lastRealElapse = 0.0f;

 private:
  // The entry is written before the callback runs, so hooks that the callback sets off appear
  // after the one that caused them.
  void Note(const std::string& hook) {
    g_journal.push_back(label + "." + hook);
    // Calling an empty std::function throws, hence the check.
    if (g_onHook) g_onHook(label, hook);
  }
};

constexpr const char* FormA = "FormA.prefab";
constexpr const char* FormB = "FormB.prefab";
constexpr const char* FormC = "FormC.prefab";

class UIComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    appfw::RegisterFrameworkComponents();
    // The form logic must be known by name before a template that uses it is loaded.
    engine::ComponentRegistry::Register<TestFormLogic>("UiTestFormLogic");
    engine::Paths::SetPersistentDataDir(m_data.Path());
    engine::Paths::SetAssetsDir(std::filesystem::path(BRINDLE_FIXTURES_DIR) / "appfw" / "ui");
    g_journal.clear();
    g_onHook = nullptr;
    m_world.emplace();
    m_entry = &m_world->CreateScene("Launcher").CreateObject("Entry");
    m_resource = &m_entry->AddComponent<appfw::ResourceComponent>();
    m_events = &m_entry->AddComponent<appfw::EventComponent>();
    m_ui = &m_entry->AddComponent<UiComponent>();
    // Subscribes through m_events, so it has to come after the components were added.
    Listen();
  }
  void TearDown() override {
    // A test's callback may hold references to its local variables, which are gone by now. Clear
    // it before the world is destroyed, in case that runs more hooks.
    g_onHook = nullptr;
    m_world.reset();
    engine::Paths::SetAssetsDir(std::nullopt);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  void Frame() { m_world->RunFrame(1.0f / 60.0f); }

  bool PumpUntil(const std::function<bool()>& done, int maxFrames = 5000) {
    return testsupport::PumpUntil(*m_world, done, maxFrames);
  }
  // Waits until the resource component has delivered every load, then one more frame so that
  // the events fired meanwhile are delivered too.
  void Settle() {
    // Both conditions are needed: a form closed while loading leaves the manager's list at once,
    // but its asset is still on the way in the resource component.
    ASSERT_TRUE(PumpUntil([&] {
      return m_resource->LoadingCount() == 0 && m_ui->GetAllLoadingUiFormSerialIds().empty();
    })) << "loads did not complete";
    Frame();
  }

  // Opens a form and waits until it is open.
  UiFormHandle* Open(const char* asset, const char* group = "Default", bool pauseCovered = false,
                     UserData data = {}) {
    const int serialId = m_ui->OpenUiForm(asset, group, 0, pauseCovered, std::move(data));
    // A failed load also ends the wait, so the test reports a missing form instead of running
    // through all the frames. Unlike Settle, this adds no frame for pending events.
    EXPECT_TRUE(PumpUntil([&] { return m_ui->HasUiForm(serialId) || !m_ui->IsLoadingUiForm(serialId); }));
    UiFormHandle* form = m_ui->GetUiForm(serialId);
    EXPECT_NE(form, nullptr) << asset << " did not open";
    return form;
  }
  // Null for a null form and for a form with another kind of logic.
  static TestFormLogic* Logic(UiFormHandle* form) {
    return form ? dynamic_cast<TestFormLogic*>(form->Logic()) : nullptr;
  }

  // Copies what each event carries into plain structs that tests can check later. The handlers
  // capture this fixture, which outlives the world and its event bus.
  void Listen() {
    m_events->Subscribe(
        appfw::OpenUiFormSuccessEventArgs::EventId,
        appfw::EventHandler::Of([this](const appfw::EventSender& sender, appfw::GameEventArgs& e) {
          auto& args = static_cast<appfw::OpenUiFormSuccessEventArgs&>(e);
          EXPECT_TRUE(appfw::Carries(sender, m_ui));
          // A serial id of -1 marks a success event that carries no form.
          successes.push_back({args.UiFormHandle() ? args.UiFormHandle()->SerialId() : -1, args.Duration(),
                               Text(args.UserData())});
        }));
    m_events->Subscribe(
        appfw::OpenUiFormFailureEventArgs::EventId,
        appfw::EventHandler::Of([this](const appfw::EventSender&, appfw::GameEventArgs& e) {
          auto& args = static_cast<appfw::OpenUiFormFailureEventArgs&>(e);
          failures.push_back({args.SerialId(), args.UiFormAssetName(), args.UiGroupName(),
                              args.PauseCoveredUiForm(), args.ErrorMessage(), Text(args.UserData())});
        }));
    m_events->Subscribe(
        appfw::CloseUiFormCompleteEventArgs::EventId,
        appfw::EventHandler::Of([this](const appfw::EventSender&, appfw::GameEventArgs& e) {
          auto& args = static_cast<appfw::CloseUiFormCompleteEventArgs&>(e);
          closes.push_back({args.SerialId(), args.UiFormAssetName(),
                            args.UiGroup() ? args.UiGroup()->Name() : "", Text(args.UserData())});
        }));
  }

  struct Success {
    int serialId;
    float duration;
    std::string userData;
  };
  // Apart from the message, these fields repeat what the caller passed to OpenUiForm, plus the id
  // it got back.
  struct Failure {
    int serialId;
    std::string asset, group;
    bool pauseCovered;
    std::string message, userData;
  };
  struct Closed {
    int serialId;
    std::string asset, group, userData;
  };
  std::vector<Success> successes;
  std::vector<Failure> failures;
  std::vector<Closed> closes;

  testsupport::TempDir m_data;
  std::optional<engine::World> m_world;
  // These pointers refer to objects inside m_world. A test that destroys one of them must replace
  // the pointer or stop using it.
  engine::SceneObject* m_entry = nullptr;
  appfw::ResourceComponent* m_resource = nullptr;
  appfw::EventComponent* m_events = nullptr;
  UiComponent* m_ui = nullptr;
};

using Journal = std::vector<std::string>;

TEST_F(UIComponentTest, StartsWithTheConfiguredGroupsEachWithItsObjectAndHelper) {
  ASSERT_EQ(m_ui->UiGroupCount(), 3);
  // No fields were read into this component, so these are the groups it has by itself.
  const std::vector<std::pair<std::string, int>> expected{{"Default", 0}, {"Root", 1}, {"Popup", 2}};
  for (const auto& [name, depth] : expected) {
    UiGroup* group = m_ui->GetUiGroup(name);
    ASSERT_NE(group, nullptr) << name;
    EXPECT_EQ(group->Depth(), depth);
    ASSERT_NE(group->Object(), nullptr);
    EXPECT_EQ(group->Object()->Parent(), m_entry);
    auto* helper = dynamic_cast<appfw::DefaultUiGroupHelper*>(group->Helper());
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->Depth(), depth);
  }
  // The name alone decides: another depth does not make a duplicate acceptable.
  EXPECT_FALSE(m_ui->AddUiGroup("Default", 7));
  EXPECT_TRUE(m_ui->AddUiGroup("Overlay", 9));
  EXPECT_TRUE(m_ui->HasUiGroup("Overlay"));
  EXPECT_FALSE(m_ui->HasUiGroup("Nope"));
  EXPECT_EQ(m_ui->GetUiGroup("Nope"), nullptr);
}

TEST_F(UIComponentTest, OpenThenCloseRunsTheHooksInOrderAndAnnouncesBoth) {
  const int serialId = m_ui->OpenUiForm(FormA, "Default", 50, false, std::string("open-data"));
  EXPECT_TRUE(m_ui->IsLoadingUiForm(serialId));
  EXPECT_FALSE(m_ui->HasUiForm(serialId));
  Settle();

  UiFormHandle* form = m_ui->GetUiForm(serialId);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->SerialId(), serialId);
  EXPECT_EQ(form->UiFormAssetName(), FormA);
  ASSERT_NE(form->UiGroup(), nullptr);
  EXPECT_EQ(form->UiGroup()->Name(), "Default");
  EXPECT_FALSE(form->PauseCoveredUiForm());
  TestFormLogic* logic = Logic(form);
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(logic->UiFormHandle(), form);
  EXPECT_TRUE(logic->Available());
  EXPECT_TRUE(logic->Visible());
  EXPECT_TRUE(form->Owner().ActiveInHierarchy());
  EXPECT_EQ(form->Owner().Parent(), m_ui->GetUiGroup("Default")->Object());
  // Depth(0,1) reads as group depth 0 and first place in the group. The form learns its depth
  // before it is resumed and revealed.
  EXPECT_EQ(g_journal, (Journal{"A.Init", "A.Open(open-data)", "A.Depth(0,1)", "A.Resume", "A.Reveal"}));
  ASSERT_EQ(successes.size(), 1u);
  EXPECT_EQ(successes[0].serialId, serialId);
  EXPECT_GE(successes[0].duration, 0.0f);
  EXPECT_EQ(successes[0].userData, "open-data");

  g_journal.clear();
  m_ui->CloseUiForm(serialId, std::string("close-data"));
  // Closing undoes this in reverse, covering and pausing before the close hook, and all of it
  // happens inside the call.
  EXPECT_EQ(g_journal, (Journal{"A.Cover", "A.Pause", "A.Close(close-data)", "A.Recycle"}));
  EXPECT_FALSE(m_ui->HasUiForm(serialId));
  EXPECT_FALSE(m_ui->HasUiForm(FormA));
  // The instance went to the pool and was not destroyed, so the form and logic pointers can still
  // be read.
  EXPECT_FALSE(logic->Available());
  EXPECT_FALSE(logic->Visible());
  EXPECT_FALSE(form->Owner().ActiveSelf());
  EXPECT_EQ(m_ui->PooledCount(FormA), 1);
  // The close event is delivered in the next frame, although the form is already gone.
  Frame();
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].serialId, serialId);
  EXPECT_EQ(closes[0].asset, FormA);
  EXPECT_EQ(closes[0].group, "Default");
  EXPECT_EQ(closes[0].userData, "close-data");
  EXPECT_TRUE(failures.empty());
}

TEST_F(UIComponentTest, SerialIdsIncreaseAndLookupsWorkBySerialIdAndAssetName) {
  const int a = m_ui->OpenUiForm(FormA, "Default");
  const int b = m_ui->OpenUiForm(FormB, "Default");
  // The same asset is requested twice before either load is done; each request keeps its own id
  // and ends up with its own instance.
  const int a2 = m_ui->OpenUiForm(FormA, "Popup");
  EXPECT_LT(a, b);
  EXPECT_LT(b, a2);
  EXPECT_TRUE(m_ui->IsLoadingUiForm(FormA));
  EXPECT_TRUE(m_ui->IsLoadingUiForm(b));
  EXPECT_FALSE(m_ui->IsLoadingUiForm(FormC));
  EXPECT_FALSE(m_ui->HasUiForm(FormA));
  EXPECT_EQ(m_ui->GetAllLoadingUiFormSerialIds(), (std::vector<int>{a, b, a2}));
  Settle();

  EXPECT_FALSE(m_ui->IsLoadingUiForm(FormA));
  EXPECT_FALSE(m_ui->IsLoadingUiForm(a));
  EXPECT_TRUE(m_ui->HasUiForm(a));
  EXPECT_TRUE(m_ui->HasUiForm(FormB));
  EXPECT_FALSE(m_ui->HasUiForm(FormC));
  // Ids only grow, so this one has not been given out yet.
  EXPECT_FALSE(m_ui->HasUiForm(a2 + 1));
  EXPECT_EQ(m_ui->GetUiForm(a2 + 1), nullptr);
  EXPECT_EQ(m_ui->GetUiForm(FormC), nullptr);
  EXPECT_EQ(m_ui->GetUiForms(FormA).size(), 2u);
  EXPECT_EQ(m_ui->GetAllLoadedUiForms().size(), 3u);
  EXPECT_NE(m_ui->GetUiForm(a), m_ui->GetUiForm(a2));
  // A group answers only for its own forms, whether asked by id or by asset name.
  EXPECT_TRUE(m_ui->GetUiGroup("Popup")->HasUiForm(FormA));
  EXPECT_TRUE(m_ui->GetUiGroup("Popup")->HasUiForm(a2));
  EXPECT_FALSE(m_ui->GetUiGroup("Popup")->HasUiForm(FormB));
  EXPECT_FALSE(m_ui->GetUiGroup("Root")->HasUiForm(a));
  EXPECT_EQ(m_ui->GetUiGroup("Default")->GetUiForms(FormB).size(), 1u);
}

TEST_F(UIComponentTest, ASecondFormGoesOnTopAndBothGetTheirDepths) {
  UiFormHandle* a = Open(FormA);
  g_journal.clear();
  UiFormHandle* b = Open(FormB);
  ASSERT_TRUE(a && b);
  // The group is walked from the top down: B gets place 2 and is shown, then A is told its place
  // and covered.
  EXPECT_EQ(g_journal, (Journal{"B.Init", "B.Open()", "B.Depth(0,2)", "B.Resume", "B.Reveal", "A.Depth(0,1)",
                                "A.Cover"}));
  UiGroup* group = m_ui->GetUiGroup("Default");
  EXPECT_EQ(group->CurrentUiForm(), b);
  EXPECT_EQ(group->UiFormCount(), 2);
  EXPECT_EQ(group->GetAllUiForms(), (std::vector<UiFormHandle*>{b, a}));
  // A covered form that nothing pauses keeps running.
  EXPECT_FALSE(Logic(a)->paused);

  g_journal.clear();
  // A new group depth is passed on to each form, top first, and to the helper, while the places in
  // the group stay the same.
  group->SetDepth(5);
  EXPECT_EQ(g_journal, (Journal{"B.Depth(5,2)", "A.Depth(5,1)"}));
  EXPECT_EQ(dynamic_cast<appfw::DefaultUiGroupHelper*>(group->Helper())->Depth(), 5);

  g_journal.clear();
  m_ui->CloseUiForm(b);
  // A moves back to the top before B is recycled, so the recycle hook comes last, after the group
  // was put in order.
  EXPECT_EQ(g_journal, (Journal{"B.Cover", "B.Pause", "B.Close()", "A.Depth(5,1)", "A.Reveal", "B.Recycle"}));
}

TEST_F(UIComponentTest, AFormThatPausesCoveredFormsPausesOnlyThoseBelowIt) {
  UiFormHandle* a = Open(FormA);
  // The flag belongs to the form on top: B asks for the forms below it to be paused.
  UiFormHandle* b = Open(FormB, "Default", true);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(Logic(a)->paused);
  EXPECT_TRUE(Logic(a)->covered);
  EXPECT_FALSE(Logic(b)->paused);
  EXPECT_FALSE(Logic(b)->covered);

  UiFormHandle* c = Open(FormC);
  ASSERT_NE(c, nullptr);
  struct State {
    const char* label;
    UiFormHandle* form;
    bool paused, covered;
    int depth;
  };
  // C covers B but pauses nothing, so B keeps running. A stays paused because B, still above it,
  // asks for that.
  for (const State& s :
       {State{"C", c, false, false, 3}, State{"B", b, false, true, 2}, State{"A", a, true, true, 1}}) {
    EXPECT_EQ(Logic(s.form)->paused, s.paused) << s.label;
    EXPECT_EQ(Logic(s.form)->covered, s.covered) << s.label;
    EXPECT_EQ(Logic(s.form)->depthInGroup, s.depth) << s.label;
  }

  // Once the pausing form leaves, the one below it runs again (still covered by C).
  g_journal.clear();
  m_ui->CloseUiForm(b);
  // B was covered already, so no second Cover is sent. C drops from place 3 to 2, and A is told
  // its place again although it stays 1.
  EXPECT_EQ(g_journal,
            (Journal{"B.Pause", "B.Close()", "C.Depth(0,2)", "A.Depth(0,1)", "A.Resume", "B.Recycle"}));
  EXPECT_FALSE(Logic(a)->paused);
  EXPECT_TRUE(Logic(a)->covered);

  // A paused group covers and pauses every form; unpausing reveals the top one again.
  UiGroup* group = m_ui->GetUiGroup("Default");
  group->SetPause(true);
  EXPECT_TRUE(Logic(c)->paused && Logic(c)->covered && Logic(a)->paused);
  g_journal.clear();
  group->SetPause(false);
  // A is resumed but not revealed, because C is still on top of it.
  EXPECT_EQ(g_journal, (Journal{"C.Depth(0,2)", "C.Resume", "C.Reveal", "A.Depth(0,1)", "A.Resume"}));
}

TEST_F(UIComponentTest, RefocusMovesAFormToTheTopBeforeItsHook) {
  UiFormHandle* a = Open(FormA);
  UiFormHandle* b = Open(FormB);
  ASSERT_TRUE(a && b);
  g_journal.clear();
  m_ui->RefocusUiForm(a, std::string("again"));
  // The group is reordered first, so inside the refocus hook A is already on top and B is covered.
  EXPECT_EQ(g_journal, (Journal{"A.Depth(0,2)", "A.Reveal", "B.Depth(0,1)", "B.Cover", "A.Refocus(again)"}));
  EXPECT_EQ(m_ui->GetUiGroup("Default")->CurrentUiForm(), a);

  // Refocusing a form that is not open does nothing but warn.
  m_ui->CloseUiForm(b);
  g_journal.clear();
  engine::LogCapture log;
  // The closed form's instance is in the pool, so the pointer is still valid, but the form belongs
  // to no group now.
  m_ui->RefocusUiForm(b);
  m_ui->RefocusUiForm(nullptr);
  EXPECT_TRUE(g_journal.empty());
  // One warning for the closed form and one for the null pointer.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
}

TEST_F(UIComponentTest, ClosingAFormStillLoadingDropsItWhenItArrives) {
  const int a = m_ui->OpenUiForm(FormA, "Default");
  const int b = m_ui->OpenUiForm(FormB, "Default");
  const int c = m_ui->OpenUiForm(FormC, "Root");
  // Closed by id, while the other two go through the call that closes all loading forms; both ways
  // must give the same result.
  m_ui->CloseUiForm(a);
  EXPECT_FALSE(m_ui->IsLoadingUiForm(a));
  EXPECT_TRUE(m_ui->IsLoadingUiForm(b));
  m_ui->CloseAllLoadingUiForms();
  EXPECT_FALSE(m_ui->IsLoadingUiForm(b));
  EXPECT_FALSE(m_ui->IsLoadingUiForm(c));
  // The loads are not cut short here: Settle waits until each has been delivered, which is when a
  // dropped form could still appear by mistake.
  Settle();

  // Not even Init ran.
  EXPECT_TRUE(g_journal.empty());
  EXPECT_TRUE(m_ui->GetAllLoadedUiForms().empty());
  EXPECT_TRUE(successes.empty());
  EXPECT_TRUE(failures.empty());
  EXPECT_TRUE(closes.empty());
  for (UiGroup* group : m_ui->GetAllUiGroups())
    EXPECT_TRUE(group->Object()->Children().empty()) << group->Name();
}

TEST_F(UIComponentTest, AClosedInstanceIsReusedWithoutASecondInit) {
  UiFormHandle* first = Open(FormA);
  ASSERT_NE(first, nullptr);
  const int firstId = first->SerialId();
  m_ui->CloseUiForm(first);
  g_journal.clear();

  // The pooled instance opens at once, in another group this time, under that group's object.
  const int secondId = m_ui->OpenUiForm(FormA, "Popup", 0, true, std::string("again"));
  EXPECT_GT(secondId, firstId);
  EXPECT_FALSE(m_ui->IsLoadingUiForm(secondId));
  UiFormHandle* second = m_ui->GetUiForm(secondId);
  // The same handle comes back under a new serial id. Keep the id, not the pointer, to tell one
  // opening from another.
  EXPECT_EQ(second, first);
  EXPECT_EQ(Logic(second)->inits, 1);
  // No Init this time, and the depth is that of Popup, which is 2.
  EXPECT_EQ(g_journal, (Journal{"A.Open(again)", "A.Depth(2,1)", "A.Resume", "A.Reveal"}));
  EXPECT_EQ(second->UiGroup()->Name(), "Popup");
  EXPECT_TRUE(second->PauseCoveredUiForm());
  EXPECT_EQ(second->Owner().Parent(), m_ui->GetUiGroup("Popup")->Object());
  EXPECT_TRUE(second->Owner().ActiveInHierarchy());
  EXPECT_EQ(m_ui->PooledCount(FormA), 0);
  EXPECT_FALSE(m_ui->HasUiForm(firstId));
  Frame();
  ASSERT_EQ(successes.size(), 2u);
  EXPECT_EQ(successes[1].serialId, secondId);
  // Exactly zero, since nothing had to be loaded.
  EXPECT_EQ(successes[1].duration, 0.0f);

  // With the pooled one in use, another open of the asset loads a new instance.
  UiFormHandle* third = Open(FormA);
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third, first);
  EXPECT_EQ(Logic(third)->inits, 1);
}

TEST_F(UIComponentTest, FailuresAreLoggedAndAnnouncedAndOpenNothing) {
  // One way for an opening to fail. The reason is looked for in the log as well as in the event's
  // message.
  struct Case {
    const char* asset;
    const char* group;
    const char* reason;  // a fragment of the logged reason
  };
  const Case cases[] = {
      {"Missing.prefab", "Default", "could not be loaded"},
      {"Broken.prefab", "Default", "could not be loaded"},
      {"NoLogic.prefab", "Default", "no UiFormLogic on its root"},
      {FormA, "Nope", "no UI group 'Nope'"},
      {"", "Default", "no asset name"},
  };
  // The first three rows fail on what the asset holds or lacks, the last two on the arguments. In
  // each case the caller gets a serial id, one error and one failure event.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.asset);
    failures.clear();
    // A new capture for each row, so that a message from an earlier row cannot satisfy this one.
    engine::LogCapture log;
    const int serialId = m_ui->OpenUiForm(test.asset, test.group, 0, true, std::string("who"));
    Settle();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, test.reason));
    // The name is expected in quotes, so the row with the empty name looks for two quotes in a
    // row.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("'") + test.asset + "'"));
    EXPECT_FALSE(m_ui->HasUiForm(serialId));
    EXPECT_FALSE(m_ui->IsLoadingUiForm(serialId));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].serialId, serialId);
    EXPECT_EQ(failures[0].asset, test.asset);
    EXPECT_EQ(failures[0].group, test.group);
    EXPECT_TRUE(failures[0].pauseCovered);
    EXPECT_NE(failures[0].message.find(test.reason), std::string::npos) << failures[0].message;
    EXPECT_EQ(failures[0].userData, "who");
  }
  EXPECT_TRUE(successes.empty());
  EXPECT_TRUE(g_journal.empty());
  for (UiGroup* group : m_ui->GetAllUiGroups())
    EXPECT_TRUE(group->Object()->Children().empty()) << group->Name();
}

TEST_F(UIComponentTest, FormsInTwoGroupsAreOrderedEachInItsOwnGroup) {
  UiFormHandle* a = Open(FormA, "Default");
  UiFormHandle* b = Open(FormB, "Popup");
  ASSERT_TRUE(a && b);
  // Each form is first in its own group; only the group depth differs, 0 for Default and 2 for
  // Popup.
  EXPECT_NE(std::find(g_journal.begin(), g_journal.end(), "A.Depth(0,1)"), g_journal.end());
  EXPECT_NE(std::find(g_journal.begin(), g_journal.end(), "B.Depth(2,1)"), g_journal.end());
  // Neither covers the other.
  for (UiFormHandle* form : {a, b}) {
    EXPECT_FALSE(Logic(form)->covered);
    EXPECT_FALSE(Logic(form)->paused);
  }
  EXPECT_EQ(m_ui->GetUiGroup("Default")->CurrentUiForm(), a);
  EXPECT_EQ(m_ui->GetUiGroup("Popup")->CurrentUiForm(), b);
  EXPECT_EQ(b->Owner().Parent(), m_ui->GetUiGroup("Popup")->Object());
}

TEST_F(UIComponentTest, OpenFormsAreUpdatedEveryFrameWithScaledAndRealTime) {
  UiFormHandle* a = Open(FormA);
  UiFormHandle* b = Open(FormB);
  ASSERT_TRUE(a && b);
  // Open ran an unknown number of frames, so count from here.
  const int before = Logic(a)->updates;
  engine::Time::SetTimeScale(0.5f);
  Frame();
  EXPECT_EQ(Logic(a)->updates, before + 1);
  // A frame of 1/60 s at half speed gives 0.5/60 s of scaled time, while the real time stays 1/60
  // s.
  EXPECT_FLOAT_EQ(Logic(a)->lastElapse, 0.5f / 60.0f);
  EXPECT_FLOAT_EQ(Logic(a)->lastRealElapse, 1.0f / 60.0f);
  EXPECT_GT(Logic(b)->updates, 0);

  m_ui->CloseUiForm(b);
  // The closed form sits in the pool, where it can still be read but must not be updated.
  const int closedUpdates = Logic(b)->updates;
  Frame();
  EXPECT_EQ(Logic(b)->updates, closedUpdates);
}

// Lets hooks change the very group that is being worked on, and checks afterwards that the order,
// the depths and the pool are still right.
TEST_F(UIComponentTest, HooksMayCloseAndOpenFormsSafely) {
  UiFormHandle* a = Open(FormA);
  ASSERT_NE(a, nullptr);
  const int aId = a->SerialId();
  // B closes the form it covers as soon as it covers it, and C closes itself on its first frame.
  g_onHook = [&](const std::string& label, const std::string& hook) {
    // A is closed while B is still being opened, so the group shrinks before B has been told its
    // depth. B must end up in place 1, not 2.
    if (label == "B" && hook == "Open()") m_ui->CloseUiForm(aId);
    // This closes a form while the open forms are being updated.
    if (label == "C" && hook == "Update") m_ui->CloseUiForm(m_ui->GetUiForm(FormC));
  };
  UiFormHandle* b = Open(FormB);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(m_ui->HasUiForm(aId));
  EXPECT_EQ(m_ui->GetUiGroup("Default")->GetAllUiForms(), (std::vector<UiFormHandle*>{b}));
  EXPECT_EQ(Logic(b)->depthInGroup, 1);
  EXPECT_FALSE(Logic(b)->covered);

  const int cId = m_ui->OpenUiForm(FormC, "Default");
  // C is loading right after the call, so this holds only once it has opened and closed itself
  // again.
  ASSERT_TRUE(PumpUntil([&] { return !m_ui->IsLoadingUiForm(cId) && !m_ui->HasUiForm(cId); }));
  EXPECT_EQ(m_ui->PooledCount(FormC), 1);
  EXPECT_FALSE(Logic(b)->covered);

  // A form closing itself from its open hook, and another closing a form again from its close hook.
  g_journal.clear();
  g_onHook = [&](const std::string& label, const std::string& hook) {
    if (label == "A" && hook == "Open()") m_ui->CloseUiForm(m_ui->GetUiForm(FormA));
    if (label == "B" && hook == "Close()") {
      m_ui->CloseUiForm(b);                // already closing: refused
      m_ui->OpenUiForm(FormC, "Default");  // from the pool, at once
    }
  };
  // A was pooled when B closed it, so it opens inside this call, and its own hook closes it before
  // the call returns.
  m_ui->OpenUiForm(FormA, "Default");
  EXPECT_FALSE(m_ui->HasUiForm(FormA));
  // The close hook opens C while B is leaving, so C must end up as the only form, in place 1. The
  // new callback has no branch for C, which therefore stays open.
  m_ui->CloseUiForm(b);
  g_onHook = nullptr;
  EXPECT_FALSE(m_ui->HasUiForm(FormB));
  ASSERT_TRUE(m_ui->HasUiForm(FormC));
  EXPECT_EQ(m_ui->GetUiGroup("Default")->UiFormCount(), 1);
  EXPECT_EQ(Logic(m_ui->GetUiForm(FormC))->depthInGroup, 1);
  // One instance each: the refused second close of B did not put it in the pool twice.
  EXPECT_EQ(m_ui->PooledCount(FormA) + m_ui->PooledCount(FormB), 2);
  Frame();
}

TEST_F(UIComponentTest, ShutdownClosesEveryFormAndCancelsLoads) {
  UiFormHandle* a = Open(FormA);
  UiFormHandle* b = Open(FormB, "Root");
  ASSERT_TRUE(a && b);
  const int loading = m_ui->OpenUiForm(FormC, "Popup");
  g_journal.clear();
  // Shuts down through the registry while the world is still alive, so the manager can be queried
  // afterwards.
  appfw::FrameworkRegistry::Shutdown(appfw::ShutdownType::None);
  // Looks for each entry on its own, so the order in which the two groups are closed does not
  // matter.
  EXPECT_NE(std::find(g_journal.begin(), g_journal.end(), "A.Close(shutdown,)"), g_journal.end());
  EXPECT_NE(std::find(g_journal.begin(), g_journal.end(), "B.Close(shutdown,)"), g_journal.end());
  EXPECT_TRUE(m_ui->GetAllLoadedUiForms().empty());
  EXPECT_FALSE(m_ui->IsLoadingUiForm(loading));
  // Gives the cancelled load some frames in which it could still arrive.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FALSE(m_ui->HasUiForm(FormC));
}

TEST_F(UIComponentTest, ADestroyedFormInstanceLeavesItsGroup) {
  UiFormHandle* a = Open(FormA);
  UiFormHandle* b = Open(FormB);
  ASSERT_TRUE(a && b);
  // Read before the object is destroyed, since b must not be used after that.
  const int bId = b->SerialId();
  // Destroys the object directly instead of closing the form, so the manager has to drop it from
  // the group by itself.
  m_world->Destroy(b->Owner());
  Frame();
  EXPECT_FALSE(m_ui->HasUiForm(bId));
  EXPECT_EQ(m_ui->GetUiGroup("Default")->GetAllUiForms(), (std::vector<UiFormHandle*>{a}));
  engine::LogCapture log;
  // The id is no longer known, which gives a warning and nothing else.
  m_ui->CloseUiForm(bId);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "serial id"));
  // The form that is left can still be closed in the normal way.
  m_ui->CloseUiForm(a);
  EXPECT_FALSE(m_ui->HasUiForm(FormA));
}

TEST_F(UIComponentTest, WithoutAResourceComponentOpeningFailsAndALateLoadFindsNoManager) {
  // A load that arrives while the form manager is on its way out, or after it went, is dropped.
  // Waiting for the reader to finish first makes the result come in the frame the manager dies.
  m_ui->OpenUiForm(FormA, "Default");
  // The manager is not gone until the next frame, so the load is finished first.
  m_world->Destroy(*m_ui);
  // Only sleeps and runs no frame, because a frame would destroy the manager before the result is
  // there. It gives up after 2000 waits of 5 ms, about 10 s.
  for (int i = 0; i < 2000 && m_resource->CompletedCount() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(m_resource->CompletedCount(), 1u);
  // In this one frame the manager is destroyed while a finished load is waiting to be delivered.
  Frame();
  ASSERT_EQ(appfw::FrameworkRegistry::Get<UiComponent>(), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return m_resource->LoadingCount() == 0; }));
  Frame();
  EXPECT_TRUE(g_journal.empty());
  EXPECT_TRUE(successes.empty());

  // The old manager is gone, so m_ui must point to a new one. The subscriptions belong to the
  // event component and remain.
  m_ui = &m_entry->AddComponent<UiComponent>();
  // Now the other way round: the manager stays and the resource component goes.
  m_world->Destroy(*m_resource);
  Frame();
  engine::LogCapture log;
  const int serialId = m_ui->OpenUiForm(FormA, "Default");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no resource component"));
  // The failure is known during the call, so the id never stays in the loading list; only the
  // event waits for the next frame.
  EXPECT_FALSE(m_ui->IsLoadingUiForm(serialId));
  Frame();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].serialId, serialId);
}

TEST_F(UIComponentTest, TheHelperKindAndGroupsComeFromTheFields) {
  engine::SceneObject& holder = m_world->FindScene("Launcher")->CreateObject("Other");
  // Kept inactive so that the component gets its fields before it starts up, which happens at
  // SetActive(true) below.
  holder.SetActive(false);
  std::unique_ptr<engine::Component> made = engine::ComponentRegistry::Create("UiComponent");
  ASSERT_NE(made, nullptr);
  // The helper name is a registered component kind, but one for form logic, so looking it up
  // succeeds and only the kind is wrong.
  const nlohmann::json fields = {{"uiGroups", {{{"name", "Only"}, {"depth", 4}}}},
                                 {"uiGroupHelperTypeName", "UiTestFormLogic"}};
  std::vector<engine::FieldError> errors;
  engine::JsonFieldReader reader(fields, errors, "test");
  made->Reflect(reader);
  reader.CheckUnknownKeys();
  ASSERT_TRUE(errors.empty());
  auto& other = static_cast<UiComponent&>(holder.AddComponent(std::move(made)));
  // A second form manager stays out of the registry, but its own groups are still made.
  engine::LogCapture log;
  holder.SetActive(true);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'UiTestFormLogic' is not a UI group helper kind"));
  ASSERT_EQ(other.UiGroupCount(), 1);
  UiGroup* group = other.GetUiGroup("Only");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Depth(), 4);
  // The wrong kind is reported and the default helper takes its place, so the group is still made
  // and its helper has the depth from the fields.
  ASSERT_NE(dynamic_cast<appfw::DefaultUiGroupHelper*>(group->Helper()), nullptr);
  EXPECT_EQ(dynamic_cast<appfw::DefaultUiGroupHelper*>(group->Helper())->Depth(), 4);
}

}  // namespace

/*
 * Drives scene loading and unloading through SceneComponent and checks both the events it fires
 * and the scenes left in the world. The fixture subscribes to six event types and turns each
 * delivery into a Seen record, appended to m_seen in order of arrival. A test makes a request,
 * pumps frames until the record it waits for appears, then compares the records with the
 * component's state queries and the world's scene list. Requests return before their work is done,
 * so results are read after pumping, and m_seen is cleared between phases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appfw/event/EventComponent.h"
#include "appfw/scene/SceneComponent.h"
#include "appfw/scene/SceneEvents.h"
#include "engine/core/Log.h"
#include "tests/appfw/resource/ResourceFixture.h"

namespace {

using namespace appfw;

constexpr const char* Arena = "Assets/Project/Scenes/Arena.scene";

// One delivered scene event, as the test reads it.
struct Seen {
  // This tag decides which of the other fields mean anything; those that an event does not supply
  // keep their defaults.
  std::string what;  // "update", "dependency", "success", "failure", "unloaded", "unload-failed"
  std::string scene;
  std::string detail;  // dependency name, or error message
  float progress = 0.0f;
  int loaded = 0;
  int total = 0;
  bool fromSceneComponent = false;
  bool carriesRequester = false;
};

class SceneComponentTest : public restest::ResourceWorld {
 protected:
  // The base set-up runs first because it provides m_entry. Both components must exist before
  // Listen, which subscribes through m_events and compares senders with m_scenes.
  void SetUp() override {
    ResourceWorld::SetUp();
    m_events = &m_entry->AddComponent<EventComponent>();
    m_scenes = &m_entry->AddComponent<SceneComponent>();
    Listen<LoadSceneUpdateEventArgs>([](Seen& s, const LoadSceneUpdateEventArgs& e) {
      s.what = "update";
      s.scene = e.SceneAssetName();
      s.progress = e.Progress();
      return &e.UserData();
    });
    Listen<LoadSceneDependencyAssetEventArgs>([](Seen& s, const LoadSceneDependencyAssetEventArgs& e) {
      s.what = "dependency";
      s.scene = e.SceneAssetName();
      s.detail = e.DependencyAssetName();
      s.loaded = e.LoadedCount();
      s.total = e.TotalCount();
      return &e.UserData();
    });
    Listen<LoadSceneSuccessEventArgs>([](Seen& s, const LoadSceneSuccessEventArgs& e) {
      s.what = "success";
      s.scene = e.SceneAssetName();
      return &e.UserData();
    });
    Listen<LoadSceneFailureEventArgs>([](Seen& s, const LoadSceneFailureEventArgs& e) {
      s.what = "failure";
      s.scene = e.SceneAssetName();
      s.detail = e.ErrorMessage();
      return &e.UserData();
    });
    Listen<UnloadSceneSuccessEventArgs>([](Seen& s, const UnloadSceneSuccessEventArgs& e) {
      s.what = "unloaded";
      s.scene = e.SceneAssetName();
      return &e.UserData();
    });
    Listen<UnloadSceneFailureEventArgs>([](Seen& s, const UnloadSceneFailureEventArgs& e) {
      s.what = "unload-failed";
      s.scene = e.SceneAssetName();
      return &e.UserData();
    });
  }

  // Subscribes one handler for Args. The reader passed in copies what is special to that event and
  // returns the address of its user data; the sender and requester checks, common to all six, are
  // made here. The reader is captured by value because the handler outlives this call.
  template <class Args, class Read>
  void Listen(Read read) {
    m_events->Subscribe(
        Args::EventId,
        EventHandler::Of(EventHandler::Callable([this, read](const EventSender& sender, GameEventArgs& args) {
          Seen seen;
          // The cast relies on the subscription: this handler is registered under Args::EventId,
          // so the arguments delivered to it are of type Args.
          const UserData* data = read(seen, static_cast<Args&>(args));
          seen.fromSceneComponent = Carries(sender, m_scenes);
          seen.carriesRequester = Carries(*data, &m_requester);
          m_seen.push_back(seen);
        })));
  }

  bool Saw(const std::string& what) const {
    for (const Seen& s : m_seen) {
      if (s.what == what) return true;
    }
    return false;
  }
  // Flattens the records into strings, so that one comparison checks kind, order and number of
  // events. A dependency also carries its asset name, as in "dependency
  // Assets/Project/Prefabs/Coin.prefab".
  std::vector<std::string> Sequence() const {
    std::vector<std::string> out;
    for (const Seen& s : m_seen) out.push_back(s.what == "dependency" ? s.what + " " + s.detail : s.what);
    return out;
  }

  EventComponent* m_events = nullptr;
  SceneComponent* m_scenes = nullptr;
  std::vector<Seen> m_seen;
  // Its value is never used. Its address is passed as user data and must come back with the
  // events.
  int m_requester = 0;
};

TEST_F(SceneComponentTest, LoadThenUnloadReportsEveryStepInOrder) {
  m_scenes->LoadScene(Arena, 0, &m_requester);
  EXPECT_TRUE(m_scenes->SceneIsLoading(Arena));
  // Waiting for either outcome lets a failed load stop the test with its own error message instead
  // of running into the pump's limit.
  ASSERT_TRUE(PumpUntil([&] { return Saw("success") || Saw("failure"); }));
  ASSERT_FALSE(Saw("failure")) << m_seen.back().detail;

  EXPECT_EQ(Sequence(), (std::vector<std::string>{"update", "dependency Assets/Project/Prefabs/Coin.prefab",
                                                  "update", "dependency Assets/Project/Prefabs/Spark.prefab",
                                                  "update", "success"}));
  // Starting from 0 with a strict comparison means that the first update must already be above 0
  // and no value may repeat. After the loop the variable holds the last update, which must be 1.
  float progress = 0.0f;
  for (const Seen& s : m_seen) {
    EXPECT_EQ(s.scene, Arena);
    EXPECT_TRUE(s.fromSceneComponent) << s.what;
    EXPECT_TRUE(s.carriesRequester) << s.what;
    if (s.what == "update") {
      EXPECT_GT(s.progress, progress);
      progress = s.progress;
    }
    if (s.what == "dependency") {
      // The scene holds two coins with a spark in each, yet the total is 2: dependencies are
      // counted by prefab, not by placed copy.
      EXPECT_EQ(s.total, 2);
    }
  }
  EXPECT_FLOAT_EQ(progress, 1.0f);
  // By the sequence checked above, records 1 and 3 are the two dependencies. The loaded count
  // includes the one being reported.
  EXPECT_EQ(m_seen[1].loaded, 1);
  EXPECT_EQ(m_seen[3].loaded, 2);

  EXPECT_TRUE(m_scenes->SceneIsLoaded(Arena));
  EXPECT_FALSE(m_scenes->SceneIsLoading(Arena));
  EXPECT_EQ(m_scenes->GetLoadedSceneAssetNames(), std::vector<std::string>{Arena});
  // The world knows the scene by its short name, while the component is asked by full asset path;
  // both must lead to the same object.
  ASSERT_NE(m_world->FindScene("Arena"), nullptr);
  EXPECT_EQ(m_scenes->GetLoadedScene(Arena), m_world->FindScene("Arena"));
  EXPECT_NE(m_world->Find("Coin_1/Spark_1"), nullptr);
  EXPECT_NE(m_world->Find("Holder/Coin_2/Spark_1"), nullptr);

  m_seen.clear();
  m_scenes->UnloadScene(Arena, &m_requester);
  // The state changes within the call: the scene stops counting as loaded at once, although its
  // removal is reported in a later frame.
  EXPECT_TRUE(m_scenes->SceneIsUnloading(Arena));
  EXPECT_FALSE(m_scenes->SceneIsLoaded(Arena));
  ASSERT_TRUE(PumpUntil([&] { return !m_seen.empty(); }));
  EXPECT_EQ(Sequence(), std::vector<std::string>{"unloaded"});
  EXPECT_TRUE(m_seen[0].carriesRequester);
  EXPECT_EQ(m_world->FindScene("Arena"), nullptr);
  EXPECT_FALSE(m_scenes->SceneIsUnloading(Arena));
  EXPECT_TRUE(m_scenes->GetLoadedSceneAssetNames().empty());

  // Unload and load again at once, as a scene change does: the old copy goes, a new one comes
  // (its templates already at hand).
  m_seen.clear();
  m_scenes->LoadScene(Arena, 0, &m_requester);
  ASSERT_TRUE(PumpUntil([&] { return Saw("success") || Saw("failure"); }));
  m_seen.clear();
  m_scenes->UnloadScene(Arena, &m_requester);
  m_scenes->LoadScene(Arena, 0, &m_requester);
  // Both states hold together for the same asset, so they have to be tracked separately. A load is
  // accepted while the old copy is still on its way out.
  EXPECT_TRUE(m_scenes->SceneIsUnloading(Arena));
  EXPECT_TRUE(m_scenes->SceneIsLoading(Arena));
  // Waits for both events without fixing which of them comes first.
  ASSERT_TRUE(PumpUntil([&] { return Saw("success") && Saw("unloaded"); }));
  EXPECT_FALSE(Saw("failure"));
  int arenas = 0;
  // Counts by name because a lookup that returns one scene would not reveal a leftover second
  // copy.
  for (const auto& scene : m_world->Scenes()) arenas += scene->Name() == "Arena" ? 1 : 0;
  EXPECT_EQ(arenas, 1);
  EXPECT_NE(m_world->Find("Coin_1/Spark_1"), nullptr);
  EXPECT_EQ(m_scenes->GetLoadedSceneAssetNames(), std::vector<std::string>{Arena});
}

TEST_F(SceneComponentTest, RequestsThatDoNotFitTheSceneStateAreErrorsWithFailureEvents) {
  engine::LogCapture log;
  m_scenes->LoadScene(Arena, 0, &m_requester);
  m_scenes->LoadScene(Arena, 0, &m_requester);  // still loading
  m_scenes->UnloadScene(Arena, &m_requester);   // not loaded yet
  // Waits for success alone: the two refused requests above produce failure events, which would
  // end the wait too early.
  ASSERT_TRUE(PumpUntil([&] { return Saw("success"); }));
  m_scenes->LoadScene(Arena, 0, &m_requester);  // loaded
  m_scenes->UnloadScene("Assets/Project/Scenes/Nowhere.scene", &m_requester);
  // A few more frames let the events of the last two refusals arrive.
  for (int i = 0; i < 3; ++i) Frame();

  std::vector<std::string> refusals;
  for (const Seen& s : m_seen) {
    if (s.what == "failure" || s.what == "unload-failed") {
      refusals.push_back(s.what + " " + s.detail);
      EXPECT_TRUE(s.carriesRequester);
    }
  }
  // The refusals come in the order of the requests. The unload entries end in a space because no
  // detail is read from an unload failure, so "unload-failed" is joined to an empty string.
  EXPECT_EQ(refusals,
            (std::vector<std::string>{
                "failure Scene asset '" + std::string(Arena) + "' is being loaded.", "unload-failed ",
                "failure Scene asset '" + std::string(Arena) + "' is already loaded.", "unload-failed "}));
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 4u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot be unloaded: it is still being loaded"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Nowhere.scene' cannot be unloaded: it is not loaded"));
  EXPECT_EQ(m_scenes->GetLoadedSceneAssetNames(), std::vector<std::string>{Arena});
  int arenas = 0;
  for (const auto& scene : m_world->Scenes()) arenas += scene->Name() == "Arena" ? 1 : 0;
  EXPECT_EQ(arenas, 1);
}

struct BadScene {
  const char* asset;
  // Pieces that must all occur in the error message, in no particular order.
  std::vector<const char*> fragments;
};

// Takes over the fixture's listeners and adds a BadScene parameter, so both kinds of failure run
// through the same checks.
class SceneLoadFailure : public SceneComponentTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneLoadFailure, FailsWithTheReasonAndPlacesNothing) {
  const BadScene& c = GetParam();
  // Compared again after the failure, to show that no half-built scene stays in the world.
  const std::size_t scenesBefore = m_world->Scenes().size();
  m_scenes->LoadScene(c.asset, 0, &m_requester);
  ASSERT_TRUE(PumpUntil([&] { return Saw("failure") || Saw("success"); }));
  ASSERT_TRUE(Saw("failure"));
  EXPECT_FALSE(Saw("success"));
  const Seen& failure = m_seen.back();
  EXPECT_EQ(failure.scene, c.asset);
  EXPECT_TRUE(failure.carriesRequester);
  for (const char* fragment : c.fragments) {
    EXPECT_NE(failure.detail.find(fragment), std::string::npos) << failure.detail;
  }
  EXPECT_EQ(m_world->Scenes().size(), scenesBefore);
  EXPECT_FALSE(m_scenes->SceneIsLoaded(c.asset));
  EXPECT_FALSE(m_scenes->SceneIsLoading(c.asset));
}

// The first scene fails on its content, and the message must give the file, the object's path and
// the unknown kind. The second fails because there is no file to read.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneLoadFailure,
    ::testing::Values(BadScene{"Assets/Project/Scenes/Broken.scene",
                               {"Broken.scene: Stage/Prop", "unknown component kind 'NoSuchKind'"}},
                      BadScene{"Assets/Project/Scenes/Missing.scene",
                               {"Assets/Project/Scenes/Missing.scene", "no such file"}}));

TEST_F(SceneComponentTest, DestroyedWhileLoadingFiresNothingAndPlacesNothing) {
  const std::size_t scenesBefore = m_world->Scenes().size();
  m_scenes->LoadScene(Arena, 0, &m_requester);
  // The component goes while its load is still pending, so a late completion must not act on it.
  // The 50 frames give such a completion time to show itself; m_scenes is not used again.
  m_world->Destroy(*m_scenes);
  for (int i = 0; i < 50; ++i) Frame();
  EXPECT_TRUE(m_seen.empty());
  EXPECT_EQ(m_world->Scenes().size(), scenesBefore);
}

TEST_F(SceneComponentTest, LoadWhoseResourceComponentGoesAwayFails) {
  m_scenes->LoadScene(Arena, 0, &m_requester);
  m_world->Destroy(*m_resource);
  // A load that loses its resource component must end in a failure event. Without one the scene
  // would stay in the loading state and its requester would wait for good.
  ASSERT_TRUE(PumpUntil([&] { return Saw("failure") || Saw("success"); }, 50));
  ASSERT_TRUE(Saw("failure"));
  EXPECT_NE(m_seen.back().detail.find("resource component is gone"), std::string::npos);
  EXPECT_FALSE(m_scenes->SceneIsLoading(Arena));
}

}  // namespace

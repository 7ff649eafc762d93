/*
 * Loads fixture assets through ResourceComponent and checks what comes back, when and on which
 * thread. LoadAsset queues a request, a reader thread reads it, and the matching callback runs
 * later on the main thread, inside a frame that the test runs by hand or through PumpUntil. Record
 * turns those callbacks into an Outcome, while GatedSource holds the reader still so that a queue
 * can build up. Whatever a callback captures by reference has to live until its load is delivered
 * or the component is gone.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "appfw/resource/ResourceComponent.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetSource.h"
#include "engine/scene/Clone.h"
#include "engine/scene/TemplateLibrary.h"
#include "tests/appfw/resource/ResourceFixture.h"

namespace {

using appfw::Asset;
using appfw::LoadAssetCallbacks;
using appfw::LoadResourceStatus;
using appfw::UserData;
using restest::ResourceProbe;

// What one load delivered, and where.
struct Outcome {
  // Stays false until a callback runs, which tells a load still waiting from one that failed.
  bool delivered = false;
  bool success = false;
  Asset asset;
  LoadResourceStatus status = LoadResourceStatus::Success;
  std::string message;
  UserData userData;
  bool inFrame = false;
  std::thread::id thread;
};

class ResourceComponentTest : public restest::ResourceWorld {
 protected:
  // Both callbacks hold a reference to out, so it must stay alive for as long as frames may
  // deliver this load.
  LoadAssetCallbacks Record(Outcome& out) {
    LoadAssetCallbacks callbacks;
    callbacks.success = [this, &out](const std::string&, const Asset& asset, float, const UserData& data) {
      // The braces fill Outcome by position, so its fields and both of these lists have to keep
      // the same order.
      out = {true,
             true,
             asset,
             LoadResourceStatus::Success,
             {},
             data,
             m_world->InFrame(),
             std::this_thread::get_id()};
    };
    callbacks.failure = [this, &out](const std::string&, LoadResourceStatus status,
                                     const std::string& message, const UserData& data) {
      out = {true, false, {}, status, message, data, m_world->InFrame(), std::this_thread::get_id()};
    };
    return callbacks;
  }
};

TEST_F(ResourceComponentTest, EditorModeLoadsTextAndTemplateOnTheMainThreadInTheUpdate) {
  EXPECT_TRUE(m_resource->EditorMode());
  Outcome text;
  Outcome coin;
  int requester = 0;
  m_resource->LoadAsset("Assets/Project/Texts/Hello.txt", 0, Record(text), &requester);
  m_resource->LoadAsset("Assets/Project/Prefabs/Coin.prefab", 0, Record(coin));
  // Nothing is delivered before a frame runs, however fast the reader is, so both loads still
  // count as loading.
  EXPECT_FALSE(text.delivered);
  EXPECT_EQ(m_resource->LoadingCount(), 2u);

  ASSERT_TRUE(PumpUntil([&] { return text.delivered && coin.delivered; })) << "loads never completed";
  ASSERT_TRUE(text.success) << text.message;
  EXPECT_EQ(*text.asset.bytes, "hello from the assets folder\n");
  EXPECT_TRUE(appfw::Carries(text.userData, &requester));
  for (const Outcome* o : {&text, &coin}) {
    EXPECT_TRUE(o->inFrame);
    EXPECT_EQ(o->thread, std::this_thread::get_id());
  }
  EXPECT_EQ(m_resource->LoadingCount(), 0u);

  ASSERT_TRUE(coin.success) << coin.message;
  ASSERT_NE(coin.asset.prototype, nullptr);
  engine::SceneObject& copy =
      engine::Instantiate(*coin.asset.prototype, m_entry->GetScene()->CreateObject("Holder"));
  // The prototype is judged by a copy made from it: the label proves that the probe component was
  // created and its field read.
  ASSERT_NE(copy.GetComponent<ResourceProbe>(), nullptr);
  EXPECT_EQ(copy.GetComponent<ResourceProbe>()->label, "coin");
  engine::SceneObject* spark = copy.FindChild("Spark_1");
  ASSERT_NE(spark, nullptr) << "the nested template was not placed";
  EXPECT_EQ(spark->GetComponent<ResourceProbe>()->label, "spark");
  EXPECT_TRUE(m_resource->Templates().IsLoaded("Assets/Project/Prefabs/Coin.prefab"));
  // Spark was never asked for; loading Coin brought in the template nested in it.
  EXPECT_TRUE(m_resource->Templates().IsLoaded("Assets/Project/Prefabs/Spark.prefab"));
}

TEST_F(ResourceComponentTest, AfterAWaitALoadAskedForLaterWaitsForTheNextFrameHoweverQuicklyItIsRead) {
  // What a headless run does before every frame. A load asked for after the wait (in the frame)
  // is read at once here, yet the frame's delivery keeps it for the next frame, as it must when
  // the reader is slow: the run's frames are then the same on any machine.
  Outcome early;
  Outcome late;
  m_resource->LoadAsset("Assets/Project/Texts/Hello.txt", 0, Record(early));
  ASSERT_TRUE(m_resource->WaitForReads(std::chrono::seconds(10)));
  // Asked for after the wait and before the frame, so late misses the group of loads that this
  // frame may deliver.
  m_resource->LoadAsset("Assets/Project/Prefabs/Coin.prefab", 0, Record(late));
  for (int i = 0; i < 1000 && m_resource->CompletedCount() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Both reads are now finished with no frame run, so if late stays back below, that is the
  // delivery rule and not a slow reader.
  ASSERT_EQ(m_resource->CompletedCount(), 2u) << "the reader did not finish";
  m_world->RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(early.delivered);
  EXPECT_FALSE(late.delivered);
  ASSERT_TRUE(m_resource->WaitForReads(std::chrono::seconds(10)));
  m_world->RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(late.delivered);
  EXPECT_TRUE(late.success) << late.message;
}

struct FailureCase {
  const char* asset;
  LoadResourceStatus status;
  std::vector<const char*> fragments;
};

class ResourceFailure : public ResourceComponentTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ResourceFailure, IsReportedThroughTheFailureCallback) {
  const FailureCase& c = GetParam();
  Outcome out;
  m_resource->LoadAsset(c.asset, 0, Record(out));
  EXPECT_FALSE(out.delivered) << "a callback ran inside LoadAsset";
  ASSERT_TRUE(PumpUntil([&] { return out.delivered; }));
  EXPECT_FALSE(out.success);
  EXPECT_TRUE(out.inFrame);
  EXPECT_EQ(out.status, c.status);
  for (const char* fragment : c.fragments)
    EXPECT_NE(out.message.find(fragment), std::string::npos) << out.message;
  EXPECT_EQ(out.asset.prototype, nullptr);
}

// An empty name is reported through the callback like a missing file. Broken.prefab can be read
// but holds an unknown component kind, hence AssetError instead of NotExist, with a message that
// leads to the object and the kind.
INSTANTIATE_TEST_SUITE_P(Cases, ResourceFailure,
                         ::testing::Values(FailureCase{"Assets/Project/Texts/Nope.txt",
                                                       LoadResourceStatus::NotExist,
                                                       {"Assets/Project/Texts/Nope.txt", "no such file"}},
                                           FailureCase{"", LoadResourceStatus::NotExist, {"empty"}},
                                           FailureCase{
                                               "Assets/Project/Prefabs/Broken.prefab",
                                               LoadResourceStatus::AssetError,
                                               {"Assets/Project/Prefabs/Broken.prefab", "Broken.prefab: Part",
                                                "unknown component kind 'NoSuchKind'"}}));

// Serves loose files, but the first read waits at a gate until the test opens it, so that the
// loads queued meanwhile are all waiting when the reader takes the next one.
class GatedSource final : public engine::AssetSource {
 public:
  // Runs on the reader thread. The read is counted before the wait, which lets WaitForFirstRead
  // see that the reader has arrived, and the lock is released before the file is read. Once open,
  // the gate stays open and later reads pass straight through.
  std::optional<std::string> Read(const std::filesystem::path& file, std::string& error) override {
    {
      std::unique_lock lock(m_mutex);
      ++m_reads;
      m_changed.notify_all();
      m_changed.wait(lock, [this] { return m_open; });
    }
    return engine::ReadLooseFile(file, error);
  }
  bool Exists(const std::filesystem::path& file) override { return engine::LooseFileExists(file); }

  bool WaitForFirstRead() {
    // Gives false if no read begins within 30 seconds, so a reader that never starts fails the
    // test instead of hanging it.
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_reads > 0; });
  }
  void Open() {
    // Must be called before the component goes away, because destruction joins the reader and a
    // reader stuck at the gate never ends.
    const std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  // Shared by two conditions, a read has begun and the gate is open, so changes are announced with
  // notify_all; notify_one could wake the wrong waiter.
  std::condition_variable m_changed;
  int m_reads = 0;
  bool m_open = false;
};

TEST_F(ResourceComponentTest, HigherPriorityIsReadFirstAndEqualsInRequestOrder) {
  auto gate = std::make_shared<GatedSource>();
  engine::SetAssetSource(gate);
  std::vector<std::string> order;
  const auto load = [&](const std::string& tag, int priority) {
    LoadAssetCallbacks callbacks;
    callbacks.success = [&order, tag](const std::string&, const Asset&, float, const UserData&) {
      order.push_back(tag);
    };
    callbacks.failure = [&order, tag](const std::string&, LoadResourceStatus, const std::string&,
                                      const UserData&) { order.push_back(tag + "!"); };
    m_resource->LoadAsset("Assets/Project/Texts/Hello.txt", priority, callbacks);
  };
  load("busy", 0);
  // busy has priority 0, so the others would overtake it if they were queued before the reader had
  // taken it.
  ASSERT_TRUE(gate->WaitForFirstRead()) << "the reader never started";
  load("low", 1);
  load("high-a", 50);
  load("mid", 20);
  load("high-b", 50);
  gate->Open();
  ASSERT_TRUE(PumpUntil([&] { return order.size() == 5; }));
  // After busy come the two of priority 50 in the order they were asked for, then 20, then 1.
  EXPECT_EQ(order, (std::vector<std::string>{"busy", "high-a", "high-b", "mid", "low"}));
}

TEST_F(ResourceComponentTest, DestroyedWithLoadsPendingRunsNoCallback) {
  int callbacks = 0;
  LoadAssetCallbacks count;
  count.success = [&callbacks](const std::string&, const Asset&, float, const UserData&) { ++callbacks; };
  count.failure = [&callbacks](const std::string&, LoadResourceStatus, const std::string&, const UserData&) {
    ++callbacks;
  };
  for (int i = 0; i < 40; ++i) m_resource->LoadAsset("Assets/Project/Prefabs/Coin.prefab", i % 3, count);
  // From here m_entry and m_resource must not be used. The frames that follow would deliver any
  // result that outlived the component.
  m_world->Destroy(*m_entry);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(callbacks, 0);

  // A component that never entered a scene joins its reader on destruction too.
  {
    // No frame runs for this one: its destructor at the end of the block has to deal with the
    // loads still queued.
    appfw::ResourceComponent detached;
    for (int i = 0; i < 40; ++i) detached.LoadAsset("Assets/Project/Texts/Hello.txt", 0, count);
  }
  EXPECT_EQ(callbacks, 0);
}

TEST_F(ResourceComponentTest, ThrowingCallbackIsLoggedAndTheOtherResultsStillArrive) {
  LoadAssetCallbacks throwing;
  throwing.success = [](const std::string&, const Asset&, float, const UserData&) {
    throw std::runtime_error("placing went wrong");
  };
  throwing.failure = [](const std::string&, LoadResourceStatus, const std::string&, const UserData&) {
    throw std::runtime_error("reporting went wrong");
  };
  Outcome after;
  // The priorities 9, 8 and 0 put both throwing callbacks ahead of the normal load. Hello.txt
  // exists and throws from success; Nope.txt is missing and throws from failure.
  m_resource->LoadAsset("Assets/Project/Texts/Hello.txt", 9, throwing);
  m_resource->LoadAsset("Assets/Project/Texts/Nope.txt", 8, throwing);
  m_resource->LoadAsset("Assets/Project/Prefabs/Coin.prefab", 0, Record(after));

  // Callbacks run in frames, so starting the capture after LoadAsset misses nothing that they log.
  engine::LogCapture log;
  ASSERT_TRUE(PumpUntil([&] { return after.delivered; })) << "a throwing callback stranded a later result";
  EXPECT_TRUE(after.success) << after.message;
  EXPECT_EQ(m_resource->LoadingCount(), 0u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Hello.txt' failed: placing went wrong"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Nope.txt' failed: reporting went wrong"));
}

TEST_F(ResourceComponentTest, HasAssetChecksTheCurrentSource) {
  // HasAsset answers at once, without a frame, and an empty name simply does not exist.
  EXPECT_TRUE(m_resource->HasAsset("Assets/Project/Texts/Hello.txt"));
  EXPECT_FALSE(m_resource->HasAsset("Assets/Project/Texts/Nope.txt"));
  EXPECT_FALSE(m_resource->HasAsset(""));
}

}  // namespace

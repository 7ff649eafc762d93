/*
 * Drives a WebRequestComponent against a local HTTP server and checks which events come back for a
 * request, in what order and with what payload. The fixture puts the component and an event bus
 * into one world, and its handlers copy what arrives into a shared list of records. A worker does
 * the transfer while the test runs frames, so the usual path is to set a route, add a request, run
 * frames until its serial id has a success or failure, and inspect that record. Routes marked as
 * held stay unanswered until the server is released, which keeps a request in flight for the
 * timeout, removal and destruction cases.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/event/EventComponent.h"
#include "appfw/webrequest/WebRequestComponent.h"
#include "appfw/webrequest/WebRequestFailureEventArgs.h"
#include "appfw/webrequest/WebRequestStartEventArgs.h"
#include "appfw/webrequest/WebRequestSuccessEventArgs.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "tests/support/PumpFrames.h"
#include "tests/support/TestHttpServer.h"

namespace {

using appfw::WebRequestComponent;
using testsupport::TestHttpServer;

// What a handler saw: the kind of event and its payload, copied out of the pooled arguments.
struct Seen {
  enum Kind { Start, Success, Failure } kind;
  int serialId = 0;
  std::string uri;
  // Filled only for Success; stays empty for the other kinds.
  std::string body;
  // Filled only for Failure, so a test can stream it after a failed check and print nothing when
  // there was no error.
  std::string error;
  // True when the event's user data held the address of the fixture's m_requester, not merely an
  // equal number.
  bool carriesRequester = false;
  // True when the event's sender was the very component the fixture created.
  bool sentByComponent = false;
};

class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneObject& entry = m_world.CreateScene("Launcher").CreateObject("Entry");
    m_bus = &entry.AddComponent<appfw::EventComponent>();
    m_web = &entry.AddComponent<WebRequestComponent>();
    // Follow subscribes through m_bus, so these calls have to come after the bus is assigned.
    Follow<appfw::WebRequestStartEventArgs>(Seen::Start);
    Follow<appfw::WebRequestSuccessEventArgs>(Seen::Success);
    Follow<appfw::WebRequestFailureEventArgs>(Seen::Failure);
  }

  // Subscribes one handler for Args' event id that appends a Seen to m_seen. The kind is passed
  // separately and nothing ties it to Args, so each call must pair them correctly.
  template <class Args>
  void Follow(Seen::Kind kind) {
    m_bus->Subscribe(Args::EventId,
                     appfw::EventHandler::Of(appfw::EventHandler::Callable(
                         [this, kind](const appfw::EventSender& sender, appfw::GameEventArgs& e) {
                           // The cast is unchecked; it relies on the bus calling this handler only
                           // for Args::EventId.
                           auto& args = static_cast<Args&>(e);
                           Seen seen{kind, args.SerialId, args.WebRequestUri, {}, {}, false, false};
                           seen.carriesRequester = appfw::Carries(args.UserData, &m_requester);
                           // The pointer form of any_cast yields null when the sender holds
                           // another type, where the reference form would throw.
                           const auto* from = std::any_cast<WebRequestComponent*>(&sender);
                           seen.sentByComponent = from != nullptr && *from == m_web;
                           // Resolved at compile time, so GetWebResponseText need only exist on
                           // the success arguments; the same goes for ErrorMessage below.
                           if constexpr (std::is_same_v<Args, appfw::WebRequestSuccessEventArgs>) {
                             seen.body = args.GetWebResponseText();
                           }
                           if constexpr (std::is_same_v<Args, appfw::WebRequestFailureEventArgs>) {
                             seen.error = args.ErrorMessage;
                           }
                           m_seen.push_back(seen);
                         })));
  }

  // Runs frames until the request with `serialId` has finished; fails after a generous number of
  // frames. Sleeps a little between frames so that the worker gets on with it.
  const Seen* RunUntilFinished(int serialId) {
    // With the sleep of 2 ms a frame, 4000 frames allow at least 8 seconds of real time.
    for (int frame = 0; frame < 4000; ++frame) {
      m_world.RunFrame(1.0f / 60.0f);
      // The whole list is searched after each frame, so an event recorded before this call is
      // found too.
      for (const Seen& seen : m_seen) {
        // The pointer leads into m_seen, and a later push_back may move the elements. Read the
        // result before running more frames.
        if (seen.serialId == serialId && seen.kind != Seen::Start) return &seen;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Records a failure without leaving the test, so callers check for null before using the
    // result.
    ADD_FAILURE() << "request " << serialId << " never finished";
    return nullptr;
  }

  // Waits (bounded) until the server has received `count` requests.
  void WaitForServer(const TestHttpServer& server, std::size_t count) {
    for (int i = 0; i < 4000 && server.RequestCount() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // ASSERT returns from this helper only, which is also why it must return void; the calling
    // test carries on.
    ASSERT_GE(server.RequestCount(), count) << "the server never saw the request";
  }

  // Lists the kinds recorded for one request in order of delivery, so comparing with an exact list
  // also catches repeated or missing events.
  std::vector<Seen::Kind> KindsOf(int serialId) const {
    std::vector<Seen::Kind> kinds;
    for (const Seen& seen : m_seen) {
      if (seen.serialId == serialId) kinds.push_back(seen.kind);
    }
    return kinds;
  }

  TestHttpServer m_server;  // outlives the world, so that the worker never talks to a closed port
  engine::World m_world;
  appfw::EventComponent* m_bus = nullptr;
  WebRequestComponent* m_web = nullptr;
  std::vector<Seen> m_seen;
  int m_requester = 0;  // what the requests carry as user data
};

TEST_F(WebRequestTest, GetDeliversStartThenSuccessWithTheBodyAndTheUserData) {
  m_server.SetRoute("/brindle/Android/version.json", {200, R"({"ForceUpdateGame":false})"});
  const std::string url = m_server.Url("/brindle/Android/version.json");
  const int serialId = m_web->AddWebRequest(url, &m_requester);
  EXPECT_GT(serialId, 0);

  const Seen* done = RunUntilFinished(serialId);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->kind, Seen::Success) << done->error;
  EXPECT_EQ(done->body, R"({"ForceUpdateGame":false})");
  EXPECT_EQ(done->uri, url);
  EXPECT_TRUE(done->carriesRequester);
  EXPECT_TRUE(done->sentByComponent);
  // Exactly one start followed by one success; a doubled event would make the lists differ.
  EXPECT_EQ(KindsOf(serialId), (std::vector<Seen::Kind>{Seen::Start, Seen::Success}));
  EXPECT_TRUE(m_seen.front().carriesRequester);

  // Taken before the second request is added at the end, so exactly one entry is expected.
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/brindle/Android/version.json");
  EXPECT_NE(m_web->AddWebRequest(url), serialId);  // every request has its own serial id
}

TEST_F(WebRequestTest, FailuresNameTheirCause) {
  m_server.SetRoute("/missing", {404, "nothing here"});
  m_server.SetRoute("/broken", {500, "oops"});
  // The route redirects to itself, so only a limit on hops can end the request.
  m_server.SetRoute("/loop", {302, "", "/loop"});
  const std::string closedPort = "http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/x";
  struct Case {
    std::string uri;
    const char* fragment;
    bool starts;  // refused addresses fail before they reach the worker
  };
  const Case cases[] = {
      {m_server.Url("/missing"), "HTTP status 404", true},
      {m_server.Url("/broken"), "HTTP status 500", true},
      {m_server.Url("/loop"), "failed", true},  // the redirect limit
      {closedPort, "failed", true},
      {"file:///etc/passwd", "only http and https", false},
      {"ftp://127.0.0.1/file", "only http and https", false},
      {"", "only http and https", false},
  };
  for (const Case& c : cases) {
    const int serialId = m_web->AddWebRequest(c.uri, &m_requester);
    // Each case finishes before the next is added, so the cases never queue behind one another.
    const Seen* done = RunUntilFinished(serialId);
    ASSERT_NE(done, nullptr) << c.uri;
    EXPECT_EQ(done->kind, Seen::Failure) << c.uri;
    EXPECT_NE(done->error.find(c.fragment), std::string::npos) << c.uri << ": " << done->error;
    EXPECT_NE(done->error.find(c.uri), std::string::npos) << "the message names the address: " << done->error;
    EXPECT_TRUE(done->carriesRequester) << c.uri;
    // A request that starts records Start and Failure, which makes 2, as for the closed port; a
    // refused one such as the ftp address records only Failure, which makes 1.
    EXPECT_EQ(KindsOf(serialId).size(), c.starts ? 2u : 1u) << c.uri;
  }
  // The refused schemes never reached a server; the loop was cut off after a few hops.
  for (const auto& request : m_server.Requests()) EXPECT_NE(request.path, "/etc/passwd");
  // The bound is 9: /missing and /broken take one request each, which leaves at most 7 for /loop.
  EXPECT_LE(m_server.RequestCount(), 2u + 1u + 6u);
}

TEST_F(WebRequestTest, PostSendsItsBytesAndARedirectIsFollowed) {
  m_server.SetRoute("/upload", {201, "stored"});
  m_server.SetRoute("/old", {302, "", "/new"});
  m_server.SetRoute("/new", {200, "moved here"});
  // The zero byte, 0xff and newline show that the body travels by length and unaltered; handling
  // it as a C string would stop after "score".
  const std::vector<std::uint8_t> payload = {'s', 'c', 'o', 'r', 'e', 0, 0xff, '\n'};

  const Seen* posted = RunUntilFinished(m_web->AddWebRequest(m_server.Url("/upload"), payload));
  ASSERT_NE(posted, nullptr);
  EXPECT_EQ(posted->kind, Seen::Success) << posted->error;
  EXPECT_EQ(posted->body, "stored");
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  // Building the string from iterators keeps all 8 bytes, including the zero.
  EXPECT_EQ(requests[0].body, std::string(payload.begin(), payload.end()));

  const Seen* redirected = RunUntilFinished(m_web->AddWebRequest(m_server.Url("/old")));
  ASSERT_NE(redirected, nullptr);
  EXPECT_EQ(redirected->kind, Seen::Success) << redirected->error;
  EXPECT_EQ(redirected->body, "moved here");
}

TEST_F(WebRequestTest, AResponseLargerThanTheCapFails) {
  m_server.SetRoute("/big", {200, std::string(5000, 'x')});
  m_web->SetMaxResponseBytes(1000);
  const Seen* done = RunUntilFinished(m_web->AddWebRequest(m_server.Url("/big")));
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->kind, Seen::Failure);
  EXPECT_NE(done->error.find("larger than 1000 bytes"), std::string::npos) << done->error;
}

TEST_F(WebRequestTest, ARequestPastItsTimeoutFails) {
  // The last value holds the answer back until Release, so only the timeout can end these
  // requests.
  m_server.SetRoute("/stall", {200, "late", {}, true});
  // A limit below a millisecond is still a limit, not "none".
  for (const float timeout : {0.2f, 0.0001f}) {
    m_web->SetTimeout(timeout);
    const Seen* done = RunUntilFinished(m_web->AddWebRequest(m_server.Url("/stall")));
    ASSERT_NE(done, nullptr) << timeout;
    EXPECT_EQ(done->kind, Seen::Failure) << timeout;
    EXPECT_NE(done->error.find("failed"), std::string::npos) << timeout << ": " << done->error;
  }
  m_server.Release();
}

TEST_F(WebRequestTest, ATimeoutTooLargeForTheTransferMeansNoLimit) {
  m_server.SetRoute("/ok", {200, "fine"});
  // 1e30 s is 1e33 ms, far beyond a 64-bit integer (about 9.2e18), so it cannot be converted
  // directly.
  m_web->SetTimeout(1e30f);
  const Seen* done = RunUntilFinished(m_web->AddWebRequest(m_server.Url("/ok")));
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->kind, Seen::Success) << done->error;
  EXPECT_EQ(done->body, "fine");
}

TEST_F(WebRequestTest, OnlyAWaitingRequestCanBeRemoved) {
  m_server.SetRoute("/slow", {200, "slow"});
  m_server.SetRoute("/slow", {200, "slow", {}, true});
  m_server.SetRoute("/fast", {200, "fast"});
  // The test depends on there being a single agent: one held request is then enough to make the
  // next one wait.
  EXPECT_EQ(m_web->TotalAgentCount(), 1);

  const int running = m_web->AddWebRequest(m_server.Url("/slow"));
  // Once the server has seen the request it is certainly with the agent, so the counts below do
  // not depend on timing.
  WaitForServer(m_server, 1);
  EXPECT_EQ(m_web->WorkingAgentCount(), 1);
  EXPECT_EQ(m_web->FreeAgentCount(), 0);
  const int waiting = m_web->AddWebRequest(m_server.Url("/fast"));
  EXPECT_EQ(m_web->WaitingTaskCount(), 1);

  // Four cases in turn: already running, still waiting, already removed, and an id this test never
  // received.
  EXPECT_FALSE(m_web->RemoveWebRequest(running));
  EXPECT_TRUE(m_web->RemoveWebRequest(waiting));
  EXPECT_FALSE(m_web->RemoveWebRequest(waiting));
  EXPECT_FALSE(m_web->RemoveWebRequest(9999));
  EXPECT_EQ(m_web->WaitingTaskCount(), 0);

  // Without this the held request could not succeed and the wait below would not end well.
  m_server.Release();
  const Seen* done = RunUntilFinished(running);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->kind, Seen::Success);
  // Extra frames give the freed agent time to pick up the removed request if it were still queued.
  testsupport::RunFrames(m_world, 10, 1.0f / 60.0f);
  EXPECT_TRUE(KindsOf(waiting).empty());
  EXPECT_EQ(m_server.RequestCount(), 1u);
}

TEST_F(WebRequestTest, DestroyedWithARequestInFlightItJoinsAndDeliversNothing) {
  m_server.SetRoute("/held", {200, "never read", {}, true});
  const int serialId = m_web->AddWebRequest(m_server.Url("/held"), &m_requester);
  m_web->AddWebRequest(m_server.Url("/held"));  // still waiting when the component goes
  WaitForServer(m_server, 1);

  // The object lives until the end of the next frame; after that m_web must not be used.
  m_world.Destroy(*m_web);
  m_world.RunFrame(1.0f / 60.0f);  // the destruction at the end of the frame joins the worker
  EXPECT_EQ(appfw::FrameworkRegistry::Get<WebRequestComponent>(), nullptr);
  // Any result still queued for delivery would surface in these frames.
  testsupport::RunFrames(m_world, 10, 1.0f / 60.0f);
  for (const Seen& seen : m_seen) EXPECT_NE(seen.kind, Seen::Success) << "request " << seen.serialId;
  for (const Seen& seen : m_seen) EXPECT_NE(seen.kind, Seen::Failure) << "request " << seen.serialId;
  EXPECT_LE(KindsOf(serialId).size(), 1u);  // at most its start, delivered before the end
  // Only the first request got out; the one waiting behind it was dropped unsent.
  EXPECT_EQ(m_server.RequestCount(), 1u);
}

// Builds its own world because the fixture always adds an event bus.
TEST(WebRequestComponent, WithoutAnEventBusResultsAreLoggedAndDropped) {
  TestHttpServer server;
  server.SetRoute("/ok", {200, "fine"});
  engine::World world;
  auto& web = world.CreateScene("Launcher").CreateObject("Entry").AddComponent<WebRequestComponent>();
  engine::LogCapture log;
  web.AddWebRequest(server.Url("/ok"));
  // Stops at the first warning, and the frame limit keeps a silent component from hanging the
  // test.
  for (int frame = 0; frame < 4000 && log.Count(engine::LogLevel::Warning) == 0; ++frame) {
    world.RunFrame(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no event bus"));
}

}  // namespace

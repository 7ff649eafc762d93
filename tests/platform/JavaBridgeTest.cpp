/*
 * Checks the message queue between posting threads and the main thread. Post stores a message
 * under a receiver and an operation name; Pump later runs the matching handlers in posting order
 * and returns how many of them finished without throwing. DesktopJavaBridge only serves as a
 * concrete bridge here, with no advertisement script in use.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "platform/DesktopJavaBridge.h"
#include "platform/JavaBridge.h"

namespace Brindle {
namespace {

using engine::LogLevel;

TEST(JavaBridge, DeliversInOrderAndDropsMessagesForUnknownReceiversOrOperations) {
  DesktopJavaBridge bridge;
  std::vector<std::string> seen;
  bridge.RegisterReceiver("Platform", "OnVideoAdReward", [&](const std::string& m) { seen.push_back(m); });
  bridge.Post("Platform", "OnVideoAdReward", "first");
  bridge.Post("Nobody", "OnVideoAdReward", "lost");
  bridge.Post("Platform", "Unknown", "lost too");
  bridge.Post("Platform", "OnVideoAdReward", "second");

  engine::LogCapture log;
  // The log capture starts after the posts, so both warnings come from Pump: names are looked up
  // at delivery, not in Post. Four messages leave the queue and two count as delivered.
  EXPECT_EQ(bridge.Pump(), 2u);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown receiver 'Nobody'"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no operation 'Unknown'"));
  EXPECT_EQ(bridge.QueuedCount(), 0u);

  bridge.UnregisterReceiver("Platform");
  bridge.Post("Platform", "OnVideoAdReward", "after");
  EXPECT_EQ(bridge.Pump(), 0u);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(JavaBridge, MessagesPostedByAHandlerWaitForTheNextPump) {
  DesktopJavaBridge bridge;
  int runs = 0;
  bridge.RegisterReceiver("R", "Op", [&](const std::string&) {
    ++runs;
    bridge.Post("R", "Op", "again");
    EXPECT_EQ(bridge.Pump(), 0u) << "a pump from inside a handler does nothing";
  });
  bridge.Post("R", "Op", "once");
  // Pump takes only what was queued when it began. If it also took "again", this handler would
  // feed itself without end.
  EXPECT_EQ(bridge.Pump(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(bridge.QueuedCount(), 1u);
}

TEST(JavaBridge, AThrowingHandlerIsLoggedAndTheRestIsStillDelivered) {
  DesktopJavaBridge bridge;
  int later = 0;
  bridge.RegisterReceiver("R", "Bad", [](const std::string&) { throw std::runtime_error("broken"); });
  bridge.RegisterReceiver("R", "Odd", [](const std::string&) { throw 7; });
  bridge.RegisterReceiver("R", "Good", [&](const std::string&) { ++later; });
  bridge.Post("R", "Bad", "x");
  bridge.Post("R", "Odd", "x");
  bridge.Post("R", "Good", "y");
  engine::LogCapture log;
  // Three messages, one counted: a handler that throws does not count. The thrown 7 carries no
  // text, so its log line is found by the operation name.
  EXPECT_EQ(bridge.Pump(), 1u);
  EXPECT_EQ(later, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "broken"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "failed on 'Odd'"));

  // The pump is not left marked as running: the next one delivers again.
  bridge.Post("R", "Good", "z");
  EXPECT_EQ(bridge.Pump(), 1u);
  EXPECT_EQ(later, 2);
}

TEST(JavaBridge, MessagesPostedFromOtherThreadsWhileTheMainThreadPumpsAllArriveInTheirOrder) {
  DesktopJavaBridge bridge;
  constexpr int Senders = 4;
  constexpr int PerSender = 250;
  std::vector<std::vector<int>> received(Senders);
  bridge.RegisterReceiver("R", "Op", [&](const std::string& m) {
    const std::size_t colon = m.find(':');
    // "2:17" appends 17 to received[2]. Handlers run on the pumping thread, so the vectors need no
    // lock.
    received[std::stoul(m.substr(0, colon))].push_back(std::stoi(m.substr(colon + 1)));
  });
  std::vector<std::thread> senders;
  senders.reserve(Senders);
  for (int t = 0; t < Senders; ++t) {
    senders.emplace_back([&bridge, t] {
      for (int i = 0; i < PerSender; ++i) bridge.Post("R", "Op", std::to_string(t) + ":" + std::to_string(i));
    });
  }
  // Pumped while the senders run, as frames go on while Java threads answer.
  std::size_t delivered = 0;
  // The pump limit turns a lost message into a failed count below instead of an endless loop.
  for (int pump = 0; pump < 1000000 && delivered < std::size_t{Senders} * PerSender; ++pump) {
    delivered += bridge.Pump();
    std::this_thread::yield();
  }
  for (std::thread& sender : senders) sender.join();
  // After the joins nothing more can be posted, so this pump collects whatever the loop left.
  delivered += bridge.Pump();
  EXPECT_EQ(delivered, std::size_t{Senders} * PerSender);
  std::vector<int> inOrder(PerSender);
  for (int i = 0; i < PerSender; ++i) inOrder[i] = i;
  // Order holds within one sender only; how the four mix is left open.
  for (int t = 0; t < Senders; ++t) EXPECT_EQ(received[t], inOrder) << "sender " << t;
}

}  // namespace
}  // namespace Brindle

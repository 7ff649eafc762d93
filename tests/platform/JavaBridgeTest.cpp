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
  EXPECT_EQ(bridge.Pump(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(bridge.QueuedCount(), 1u);
}

TEST(JavaBridge, AThrowingHandlerIsLoggedAndTheRestIsStillDelivered) {
  DesktopJavaBridge bridge;
  int later = 0;
  bridge.RegisterReceiver("R", "Bad", [](const std::string&) { throw std::runtime_error("broken"); });
  bridge.RegisterReceiver("R", "Good", [&](const std::string&) { ++later; });
  bridge.Post("R", "Bad", "x");
  bridge.Post("R", "Good", "y");
  engine::LogCapture log;
  EXPECT_EQ(bridge.Pump(), 1u);
  EXPECT_EQ(later, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "broken"));
}

TEST(JavaBridge, MessagesFromOtherThreadsAllArrive) {
  DesktopJavaBridge bridge;
  int received = 0;
  bridge.RegisterReceiver("R", "Op", [&](const std::string&) { ++received; });
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&bridge] {
      for (int i = 0; i < 250; ++i) bridge.Post("R", "Op", "m");
    });
  }
  for (std::thread& sender : senders) sender.join();
  EXPECT_EQ(bridge.Pump(), 1000u);
  EXPECT_EQ(received, 1000);
}

}  // namespace
}  // namespace Brindle

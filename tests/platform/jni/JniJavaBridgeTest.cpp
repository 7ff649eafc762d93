/*
 * Runs the game's Java bridge against a real JVM, from single static calls up to the whole
 * Platform component. Calls go out through JniJavaBridge to a Java service that records them, and
 * the tests read that record back as text. Answers travel the other way as messages addressed to a
 * receiver and a method name, and they wait until the native side pumps. The JVM, the bridge and
 * the Java statics outlive each test, so the fixture resets the service first, and tests that
 * register receivers remove them again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/scene/World.h"
#include "framework/GlobalSettings.h"
#include "platform/Platform.h"
#include "platform/jni/JniJavaBridge.h"
#include "tests/support/TempDir.h"

namespace Brindle {
namespace {

using engine::LogLevel;
using TovikFrameWork::GlobalSettings;

constexpr const char* Service = "com.pivo.service.JniService";

// One bridge for the whole program: the JVM it starts stays for the rest of the process.
std::shared_ptr<JniJavaBridge> SharedBridge() {
  // The static local is built on the first call and shared afterwards. The -Xcheck:jni option
  // makes the JVM check JNI use as the tests run, so wrong calls show up here rather than as later
  // corruption.
  static std::shared_ptr<JniJavaBridge> bridge = std::make_shared<JniJavaBridge>(
      JniJavaBridge::Options{BRINDLE_JAVA_CLASSPATH, {"-Xcheck:jni"}, "brindle.bridge.MessageBridge"});
  return bridge;
}

std::string RecordedCalls() {
  return SharedBridge()->CallStaticString(Service, "calls", {});
}

class JniJavaBridgeTest : public ::testing::Test {
 protected:
  // The Java side keeps its record in statics of a JVM that is not restarted, so without this
  // reset the calls of one test would appear in the next one's RecordedCalls().
  void SetUp() override { SharedBridge()->CallStatic(Service, "reset", {}); }
};

TEST_F(JniJavaBridgeTest, CallsWithIntegerAndTextArgumentsAndStringResults) {
  JniJavaBridge& bridge = *SharedBridge();
  const std::shared_ptr<JavaObject> service = bridge.NewObject(Service);
  EXPECT_EQ(service->ClassName(), Service);
  bridge.CallStatic(Service, "vibrate", {std::int32_t{-7}});
  bridge.CallStatic(Service, "closeAd", {std::int32_t{2}});
  // The record starts with the number of service objects created, here the one from NewObject,
  // followed by the calls in order, separated by semicolons.
  EXPECT_EQ(RecordedCalls(), "instances=1;vibrate -7;closeAd 2");
  EXPECT_EQ(bridge.CallStaticString(Service, "GetDeviceIdAS", {}), "java-stand-in-device");
}

TEST_F(JniJavaBridgeTest, MissingClassesMethodsAndJavaExceptionsBecomeBridgeErrors) {
  JniJavaBridge& bridge = *SharedBridge();
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* fragment;
  };
  // Arguments choose the Java overload: a string passed to vibrate looks up
  // vibrate(Ljava/lang/String;)V, which does not exist although the integer form does. The result
  // type counts as well, so asking vibrate(I) for a string is also an error.
  const Case cases[] = {
      {"missing class", [&] { bridge.NewObject("com.pivo.service.Missing"); }, "com.pivo.service.Missing"},
      {"missing method", [&] { bridge.CallStatic(Service, "vibrate", {std::string("500")}); },
       "vibrate(Ljava/lang/String;)V"},
      {"wrong result", [&] { bridge.CallStaticString(Service, "vibrate", {std::int32_t{1}}); }, "vibrate(I)"},
      {"Java exception",
       [&] {
         bridge.CallStatic(Service, "showAd",
                           {std::int32_t{4}, std::string("throw"), std::int32_t{0}, std::int32_t{0}});
       },
       "java.lang.IllegalStateException: no advertisement network for throw"},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const JavaBridgeError& error) {
      // Only a fragment is compared, enough to prove that the error names the class, signature or
      // Java exception at fault.
      EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
  // Nothing is left pending: the next call works.
  EXPECT_EQ(bridge.CallStaticString(Service, "GetDeviceIdAS", {}), "java-stand-in-device");
}

TEST_F(JniJavaBridgeTest, TextCrossesInBothDirectionsUnchanged) {
  JniJavaBridge& bridge = *SharedBridge();
  std::string received;
  bridge.RegisterReceiver("Platform", "OnVideoAdReward", [&](const std::string& m) { received = m; });
  // The emoji lies outside the 16-bit range: four bytes in UTF-8, but a surrogate pair in Java.
  // JNI's own modified UTF-8 encodes such characters differently, so a conversion that relied on
  // it would change this text.
  const std::string placement = "fail-关卡-😀";
  bridge.CallStatic(Service, "showAd", {std::int32_t{3}, placement, std::int32_t{0}, std::int32_t{0}});
  // The message is only queued until Pump delivers it, and the return value counts the deliveries.
  EXPECT_EQ(bridge.Pump(), 1u);
  EXPECT_EQ(received, "3#2#" + placement + "#adUnitId#0#观看完成");
  // The lambda refers to a local string while the bridge lives on, so the receiver must go before
  // the test returns.
  bridge.UnregisterReceiver("Platform");
}

TEST_F(JniJavaBridgeTest, MessagesSentFromAJavaThreadWhileTheGamePumpsArriveInOrder) {
  JniJavaBridge& bridge = *SharedBridge();
  constexpr int Count = 500;
  std::vector<int> received;
  bridge.RegisterReceiver("Stress", "Op", [&](const std::string& m) { received.push_back(std::stoi(m)); });
  bridge.CallStatic(Service, "sendMany", {std::string("Stress"), std::string("Op"), std::int32_t{Count}});
  // The bound turns a lost message into a failed comparison instead of an endless loop. Yielding
  // gives the sending thread a chance to run between pumps.
  for (int pump = 0; pump < 1000000 && received.size() < std::size_t{Count}; ++pump) {
    bridge.Pump();
    std::this_thread::yield();
  }
  bridge.UnregisterReceiver("Stress");
  std::vector<int> inOrder(Count);
  for (int i = 0; i < Count; ++i) inOrder[i] = i;
  EXPECT_EQ(received, inOrder);
}

// The whole way, as on a phone: the game's Platform over JNI against the Java stand-in.
TEST_F(JniJavaBridgeTest, PlatformEndToEnd) {
  // Platform, settings and paths are process-wide state. They are pointed at a temporary folder
  // and fresh settings here, and put back at the end.
  testsupport::TempDir data;
  engine::Paths::SetPersistentDataDir(data.Path());
  GlobalSettings::SetInstance(std::make_shared<GlobalSettings>());
  Platform::UseBridge(SharedBridge());
  {
    engine::LogCapture log;
    engine::World world;
    auto& platform = world.CreateScene("Test").CreateObject("Entry").AddComponent<Platform>();
    world.RunFrame(0.05f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    int revived = 0;
    int failed = 0;
    platform.ShowAD(
        AdsType::AT_RewardVideo, "SettleView-RewardVideo", [&] { ++revived; }, [&] { ++failed; }, 0, 0);
    EXPECT_TRUE(platform.mIsShowingAd);
    // The stand-in answers from a Java thread of its own; the answer waits for the main thread.
    for (int frame = 0; frame < 100 && revived == 0; ++frame) world.RunFrame(0.05f);
    EXPECT_EQ(revived, 1) << "no answer within 100 frames";
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(platform.mIsShowingAd);

    // A Java exception in showAd turns into the failure result at once.
    platform.ShowAD(
        AdsType::AT_RewardVideo, "throw", nullptr, [&] { ++failed; }, 0, 0);
    // No frame runs between the call and this check, so the failure callback must have been called
    // from inside ShowAD.
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(platform.mIsShowingAd);

    platform.Vibrate(500, false);
    EXPECT_EQ(platform.GetDeviceId(), "java-stand-in-device");
    // The call that threw is absent from the record, and the reward video type arrives in Java as
    // 4. One instance means that all these calls shared a single service object.
    EXPECT_EQ(RecordedCalls(), "instances=1;showAd 4 SettleView-RewardVideo 0 0;vibrate 500");
  }
  // The inner scope has already destroyed the world and its Platform, so no component is left
  // using the bridge when it is taken away.
  Platform::UseBridge(nullptr);
  GlobalSettings::SetInstance(nullptr);
  engine::Paths::SetPersistentDataDir(std::nullopt);
}

}  // namespace
}  // namespace Brindle

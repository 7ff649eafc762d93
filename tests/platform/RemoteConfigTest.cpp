/*
 * Covers the typed configuration store, the component in front of it and the change event. Getters
 * look for the key first and then demand exactly the stored type, with one exception type for a
 * missing key and another for a wrong type. The component forwards the getters to its manager and
 * passes the manager's change report on to its listeners. The event tests settle what happens when
 * listeners are removed while it is being raised.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "appfw/base/FrameworkComponent.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "platform/EditorRemoteConfigManager.h"
#include "platform/PlatformKinds.h"
#include "platform/RemoteConfigComponent.h"

namespace {

using Brindle::EditorRemoteConfigManager;
using Brindle::RemoteConfigComponent;
using Brindle::RemoteConfigKeyError;
using Brindle::RemoteConfigTypeError;

// The message of the exception `call` throws as E; fails the test when it throws nothing or
// something else.
template <class E, class F>
std::string MessageOf(F call) {
  // Only the first return is a pass. The other two paths record a failure and return an empty
  // string, so a caller's search for a key or type name in the text fails as well.
  try {
    call();
  } catch (const E& e) {
    return e.what();
  } catch (...) {
    ADD_FAILURE() << "threw another exception type";
    return {};
  }
  ADD_FAILURE() << "threw nothing";
  return {};
}

TEST(EditorRemoteConfigManager, InitConfigStoresTheAdvertisementDefaultsAsIntegers) {
  EditorRemoteConfigManager manager;
  EXPECT_EQ(EditorRemoteConfigManager::TAG, "Config");
  EXPECT_TRUE(manager.defaultConfig.empty());
  manager.initConfig();
  EXPECT_EQ(manager.getIntByKey("adMaxGames"), 2);
  EXPECT_EQ(manager.getIntByKey("adDelay"), 100);
  EXPECT_EQ(manager.getIntByKey("adCd"), 100);
  EXPECT_EQ(manager.defaultConfig.size(), 3u);
}

TEST(EditorRemoteConfigManager, WithoutInitConfigEveryGetterReportsTheMissingKey) {
  EditorRemoteConfigManager manager;
  // The missing key is reported whichever getter asks. Even "adCd", an integer once the defaults
  // are in, gives a key error to the string getter here: types matter only for an entry that
  // exists.
  EXPECT_NE(MessageOf<RemoteConfigKeyError>([&] { manager.getIntByKey("adDelay"); }).find("'adDelay'"),
            std::string::npos);
  EXPECT_NE(MessageOf<RemoteConfigKeyError>([&] { manager.getStringByKey("adCd"); }).find("'adCd'"),
            std::string::npos);
  EXPECT_NE(MessageOf<RemoteConfigKeyError>([&] { manager.getDoubleByKey("x"); }).find("'x'"),
            std::string::npos);
  EXPECT_NE(MessageOf<RemoteConfigKeyError>([&] { manager.getBooleanByKey("y"); }).find("'y'"),
            std::string::npos);
}

TEST(EditorRemoteConfigManager, AValueOfAnotherTypeIsAConversionErrorNamingKeyAndTypes) {
  EditorRemoteConfigManager manager;
  manager.initConfig();
  manager.defaultConfig["name"] = std::string("brindle");
  manager.defaultConfig["ratio"] = 0.5;
  manager.defaultConfig["on"] = true;

  struct Case {
    const char* key;
    // Turning each result into a string lets one signature fit all the getters, and lambdas
    // without captures convert to this plain pointer. The text itself is not checked, since each
    // read is expected to throw.
    std::string (*read)(EditorRemoteConfigManager&, const char*);
    const char* stored;
    const char* requested;
  };
  const Case cases[] = {
      // The defaults are integers: even a widening read as double is refused.
      {"adCd",
       [](EditorRemoteConfigManager& m, const char* k) { return std::to_string(m.getDoubleByKey(k)); },
       "int32", "double"},
      {"adDelay", [](EditorRemoteConfigManager& m, const char* k) { return m.getStringByKey(k); }, "int32",
       "string"},
      {"adMaxGames",
       [](EditorRemoteConfigManager& m, const char* k) { return std::to_string(m.getBooleanByKey(k)); },
       "int32", "bool"},
      {"ratio", [](EditorRemoteConfigManager& m, const char* k) { return std::to_string(m.getIntByKey(k)); },
       "double", "int32"},
      {"on", [](EditorRemoteConfigManager& m, const char* k) { return std::to_string(m.getIntByKey(k)); },
       "bool", "int32"},
      {"name",
       [](EditorRemoteConfigManager& m, const char* k) { return std::to_string(m.getDoubleByKey(k)); },
       "string", "double"},
  };
  for (const Case& c : cases) {
    // For the first case the message has to hold 'adCd', int32 and double.
    const std::string message = MessageOf<RemoteConfigTypeError>([&] { c.read(manager, c.key); });
    EXPECT_NE(message.find(std::string("'") + c.key + "'"), std::string::npos) << message;
    EXPECT_NE(message.find(c.stored), std::string::npos) << message;
    EXPECT_NE(message.find(c.requested), std::string::npos) << message;
  }
  // Values of the getter's own type read back.
  EXPECT_EQ(manager.getStringByKey("name"), "brindle");
  EXPECT_DOUBLE_EQ(manager.getDoubleByKey("ratio"), 0.5);
  EXPECT_TRUE(manager.getBooleanByKey("on"));
}

TEST(RemoteConfigComponent, ForwardsGettersAndFetchLeavesValuesAndRaisesNothing) {
  RemoteConfigComponent component;
  int changes = 0;
  component.OnConfigChanged.Add([&] { ++changes; });

  EXPECT_THROW(component.getIntByKey("adDelay"), RemoteConfigKeyError);
  // Constructing the component loads no defaults, as the throw above shows; the getters have
  // values only after this call.
  component.Manager().initConfig();
  component.fetchConfig();
  EXPECT_EQ(component.getIntByKey("adDelay"), 100);
  EXPECT_EQ(component.getIntByKey("adMaxGames"), 2);
  EXPECT_THROW(component.getDoubleByKey("adCd"), RemoteConfigTypeError);
  EXPECT_THROW(component.getStringByKey("adCd"), RemoteConfigTypeError);
  EXPECT_THROW(component.getBooleanByKey("missing"), RemoteConfigKeyError);
  // The listener was attached before initConfig and fetchConfig ran, so neither of them raised the
  // event.
  EXPECT_EQ(changes, 0);
}

TEST(RemoteConfigComponent, RaisesItsEventWhenTheManagerReportsFreshValues) {
  RemoteConfigComponent component;
  int first = 0;
  int second = 0;
  const int firstId = component.OnConfigChanged.Add([&] { ++first; });
  component.OnConfigChanged.Add([&] { ++second; });

  // No value changes here: the event follows the manager's report and does not compare old and new
  // values.
  component.Manager().afterConfigChanged();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);

  component.OnConfigChanged.Remove(firstId);
  component.Manager().afterConfigChanged();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST(ConfigChangedEvent, AListenerThatRemovesItselfWhileRaisedDoesNotDisturbTheOthers) {
  Brindle::ConfigChangedEvent event;
  int calls = 0;
  int self = 0;
  // The id is known only after Add returns. The listener holds self by reference, so it reads the
  // final id when it runs.
  self = event.Add([&] {
    ++calls;
    event.Remove(self);
  });
  event.Add([&] { ++calls; });
  // An empty function gets 0 and is not stored, which is why Count ends at 1 below.
  EXPECT_EQ(event.Add({}), 0);
  event.Invoke();
  EXPECT_EQ(calls, 2);
  event.Invoke();
  // The first round ran both listeners, 2 calls; this one runs only the remaining listener, which
  // makes 3.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(event.Count(), 1u);
}

TEST(ConfigChangedEvent, AListenerRemovedByAnEarlierOneIsNotCalledAnyMore) {
  Brindle::ConfigChangedEvent event;
  // The second listener belongs to an object that the first one ends; calling it afterwards
  // would reach into that object.
  auto owner = std::make_unique<int>(0);
  int later = 0;
  int laterId = 0;
  // laterId is the id of the second listener, set after this one is added and therefore captured
  // by reference. The counter named later belongs to the third.
  event.Add([&] {
    event.Remove(laterId);
    owner.reset();
  });
  // Once owner is reset this would dereference a null pointer, so a call after the removal would
  // not pass unnoticed.
  laterId = event.Add([&] { ++*owner; });
  event.Add([&] { ++later; });
  event.Invoke();
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(later, 1) << "the listener behind the removed one still runs";
  EXPECT_EQ(event.Count(), 2u);
}

TEST(RemoteConfigComponent, PlacedByKindItJoinsTheFrameworkRegistryUntilDestroyed) {
  // The kind has to be registered before Create can find it by name.
  Brindle::RegisterPlatformComponents();
  engine::World world;
  engine::SceneObject& entry = world.CreateScene("Launcher").CreateObject("Entry");
  auto component = engine::ComponentRegistry::Create("RemoteConfigComponent");
  ASSERT_NE(component, nullptr);
  auto& added = entry.AddComponent(std::move(component));
  EXPECT_EQ(appfw::FrameworkRegistry::Get<RemoteConfigComponent>(), &added);
  world.Destroy(added);
  // The registry is checked after a frame, so the entry need not be gone the moment Destroy
  // returns. The reference added must not be used from here on.
  world.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(appfw::FrameworkRegistry::Get<RemoteConfigComponent>(), nullptr);
}

}  // namespace

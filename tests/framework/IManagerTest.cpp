#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"
#include "framework/ClassCatalog.h"
#include "framework/IManager.h"

namespace TovikFrameWork {
namespace {

std::vector<std::string> g_events;

template <class Self>
class RecordingManager : public IManager<Self> {
 public:
  explicit RecordingManager(const char* name) : m_name(name) { g_events.push_back("new " + m_name); }
  void Init() override { g_events.push_back("init " + m_name); }
  void OnUpdate() override { g_events.push_back("tick " + m_name); }
  void OnFixedUpdate() override { g_events.push_back("fixed " + m_name); }
  void Dispose() override {
    g_events.push_back("dispose " + m_name);
    IManager<Self>::Dispose();
  }

 private:
  std::string m_name;
};

class AlphaManager : public RecordingManager<AlphaManager> {
 public:
  AlphaManager() : RecordingManager("Alpha") {}
};
class BetaManager : public RecordingManager<BetaManager> {
 public:
  BetaManager() : RecordingManager("Beta") {}
};
class LowManager : public RecordingManager<LowManager> {
 public:
  LowManager() : RecordingManager("Low") {}
  static ManagerPriority DeclaredPriority() { return ManagerPriority(1); }
};
class HighManager : public RecordingManager<HighManager> {
 public:
  HighManager() : RecordingManager("High") {}
  static ManagerPriority DeclaredPriority() { return ManagerPriority(10); }
};
class DormantManager : public RecordingManager<DormantManager> {
 public:
  DormantManager() : RecordingManager("Dormant") {}
  static ManagerPriority DeclaredPriority() { return ManagerPriority(0); }
};
// Asking this one for its priority would throw, so it shows that abstract classes are never asked.
class AbstractManager : public IManager<AbstractManager> {
 public:
  static ManagerPriority DeclaredPriority() { return ManagerPriority(11); }
  virtual void Special() = 0;
};
class BadManager : public IManager<BadManager> {
 public:
  static ManagerPriority DeclaredPriority() { return ManagerPriority(11); }
};
struct NotAManager {};

class MidBase : public IManager<MidBase> {
 public:
  static ManagerPriority DeclaredPriority() { return ManagerPriority(7); }
};
class MidChild : public MidBase {};
class MidGrandchild : public MidChild {
 public:
  static ManagerPriority DeclaredPriority() { return ManagerPriority(2); }
};

class IManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IManager<>::ResetForTesting();
    g_events.clear();
  }
  void TearDown() override { IManager<>::ResetForTesting(); }
};

TEST_F(IManagerTest, InitAllCreatesByPriorityThenDeclarationOrderAndTicksInThatOrder) {
  ClassCatalog catalog;
  catalog.Add<LowManager>("LowManager");
  catalog.Add<AlphaManager>("AlphaManager");
  catalog.Add<AbstractManager>("AbstractManager");
  catalog.Add<NotAManager>("NotAManager");
  catalog.Add<DormantManager>("DormantManager");
  catalog.Add<HighManager>("HighManager");
  catalog.Add<BetaManager>("BetaManager");

  EXPECT_TRUE(IManager<>::list.empty());
  EXPECT_EQ(AlphaManager::Instance(), nullptr);
  EXPECT_EQ(HighManager::Instance(), nullptr);

  IManager<>::InitAll(catalog);

  // Each manager is registered and initialised before the next one is constructed.
  EXPECT_EQ(g_events, (std::vector<std::string>{"new High", "init High", "new Alpha", "init Alpha",
                                                "new Beta", "init Beta", "new Low", "init Low"}));
  ASSERT_EQ(IManager<>::list.size(), 4u);
  EXPECT_EQ(IManager<>::list[0], HighManager::Instance());
  EXPECT_EQ(IManager<>::list[1], AlphaManager::Instance());
  EXPECT_EQ(IManager<>::list[2], BetaManager::Instance());
  EXPECT_EQ(IManager<>::list[3], LowManager::Instance());
  EXPECT_EQ(DormantManager::Instance(), nullptr);

  g_events.clear();
  IManager<>::Update();
  IManager<>::FixedUpdate();
  EXPECT_EQ(g_events, (std::vector<std::string>{"tick High", "tick Alpha", "tick Beta", "tick Low",
                                                "fixed High", "fixed Alpha", "fixed Beta", "fixed Low"}));
}

TEST_F(IManagerTest, PriorityIsTheNearestDeclaration) {
  EXPECT_EQ(IManager<>::GetPriority<AlphaManager>(), 5);
  EXPECT_EQ(IManager<>::GetPriority<MidBase>(), 7);
  EXPECT_EQ(IManager<>::GetPriority<MidChild>(), 7);
  EXPECT_EQ(IManager<>::GetPriority<MidGrandchild>(), 2);
}

TEST_F(IManagerTest, PriorityOutsideZeroToTenIsRejected) {
  for (const int value : {-1, 11, 1000}) {
    try {
      ManagerPriority priority(value);
      ADD_FAILURE() << value << " was accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "优先级范围必须为0~10") << value;
    }
  }
  EXPECT_EQ(ManagerPriority(0).priority, 0);
  EXPECT_EQ(ManagerPriority(10).priority, 10);

  ClassCatalog catalog;
  catalog.Add<BadManager>("BadManager");
  EXPECT_THROW(IManager<>::InitAll(catalog), std::invalid_argument);
  EXPECT_EQ(BadManager::Instance(), nullptr);
}

// Registers another manager from inside its own tick.
class SpawningManager : public IManager<SpawningManager> {
 public:
  IManager<>* toRegister = nullptr;
  void OnUpdate() override {
    if (toRegister != nullptr) Register(std::exchange(toRegister, nullptr));
  }
};

TEST_F(IManagerTest, ManagerRegisteredDuringATickIsTickedInTheSamePass) {
  SpawningManager spawner;
  AlphaManager late;
  spawner.toRegister = &late;
  IManager<>::Register(&spawner);
  g_events.clear();

  IManager<>::Update();

  EXPECT_EQ(g_events, std::vector<std::string>{"tick Alpha"});
  IManager<>::list.clear();
}

// Its ticks fail the way a failed settings store does.
class ThrowingManager : public IManager<ThrowingManager> {
 public:
  void OnUpdate() override {
    throw std::system_error(std::make_error_code(std::errc::read_only_file_system), "store");
  }
  void OnFixedUpdate() override { throw std::runtime_error("fixed step failed"); }
};

TEST_F(IManagerTest, ATickThatThrowsIsLoggedWithTheManagerAndTheOthersStillTick) {
  ThrowingManager throwing;
  AlphaManager after;
  IManager<>::Register(&throwing);
  IManager<>::Register(&after);
  g_events.clear();

  engine::LogCapture log;
  IManager<>::Update();
  IManager<>::FixedUpdate();

  EXPECT_EQ(g_events, (std::vector<std::string>{"tick Alpha", "fixed Alpha"}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ThrowingManager: OnUpdate threw: store"));
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "ThrowingManager: OnFixedUpdate threw: fixed step failed"));
  IManager<>::list.clear();
}

TEST_F(IManagerTest, DisposeAllDisposesEachRegisteredManagerOnceAndEmptiesTheRegistry) {
  ClassCatalog catalog;
  catalog.Add<AlphaManager>("AlphaManager");
  catalog.Add<BetaManager>("BetaManager");
  IManager<>::InitAll(catalog);
  AlphaManager* alpha = AlphaManager::Instance();
  // A second reference to the same manager: Remove takes out the first occurrence only.
  IManager<>::Register(alpha);
  IManager<>::Remove(alpha);
  ASSERT_EQ(IManager<>::list, (std::vector<IManager<>*>{BetaManager::Instance(), alpha}));
  g_events.clear();

  IManager<>::DisposeAll();

  EXPECT_EQ(g_events, (std::vector<std::string>{"dispose Beta", "dispose Alpha"}));
  EXPECT_TRUE(IManager<>::list.empty());
  EXPECT_EQ(AlphaManager::Instance(), nullptr);
  EXPECT_EQ(BetaManager::Instance(), nullptr);
}

}  // namespace
}  // namespace TovikFrameWork

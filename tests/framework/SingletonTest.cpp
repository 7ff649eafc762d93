#include <gtest/gtest.h>

#include "framework/Singleton.h"

namespace TovikFrameWork {
namespace {

int g_constructed = 0;
int g_initialised = 0;

class Counter : public Singleton<Counter> {
 public:
  Counter() { ++g_constructed; }
  void Init() override { ++g_initialised; }
  int value = 0;
};

TEST(Singleton, CreatesItsObjectOnFirstReadAndKeepsIt) {
  EXPECT_EQ(g_constructed, 0);
  Counter& first = Counter::Instance();
  first.value = 42;
  Counter& second = Counter::Instance();

  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.value, 42);
  EXPECT_EQ(g_constructed, 1);
  EXPECT_EQ(g_initialised, 0);
}

}  // namespace
}  // namespace TovikFrameWork

/*
 * Checks that EventIds gives each name a positive id of its own, and the same id when asked again.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "appfw/event/GameEventArgs.h"

namespace {

using appfw::EventIds;

TEST(EventIds, SameNameSameIdOtherNamesOtherIds) {
  std::set<int> ids;
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "tests.Event" + std::to_string(i);
    const int id = EventIds::Allocate(name);
    EXPECT_GT(id, 0) << name;
    // insert reports false when the id is already in the set, which exposes two names sharing one.
    EXPECT_TRUE(ids.insert(id).second) << name << " got an id already taken";
    EXPECT_EQ(EventIds::Allocate(name), id) << "stable for the process";
  }
}

TEST(EventIds, NamesWhoseHashesMeetStillGetTwoIds) {
  // These two names have the same 31-bit hash.
  const int first = EventIds::Allocate("Probe168724");
  const int second = EventIds::Allocate("Probe598200");
  EXPECT_NE(first, second);
  // Looking both up again shows that settling the clash moved neither name.
  EXPECT_EQ(EventIds::Allocate("Probe168724"), first);
  EXPECT_EQ(EventIds::Allocate("Probe598200"), second);
}

}  // namespace

/*
 * Follows objects through the static `ReferencePool`: acquired, used, released, cleared and handed
 * out again. The pool refuses objects it did not make or already has back, and logs an error for
 * both. Its contents outlive a single test, so each test releases what it acquired.
 */
#include <gtest/gtest.h>

#include "appfw/base/ReferencePool.h"
#include "engine/core/Log.h"

namespace {

using appfw::ReferencePool;

class Note final : public appfw::IReference {
 public:
  void Clear() override {
    text.clear();
    ++clears;
  }
  std::string text;
  int clears = 0;
};

class ReferencePoolTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetPrinting(false); }
  void TearDown() override { engine::Log::SetPrinting(true); }
};

TEST_F(ReferencePoolTest, ReleasedObjectIsClearedAndHandedOutAgain) {
  Note* first = ReferencePool::Acquire<Note>();
  first->text = "kept";
  Note* second = ReferencePool::Acquire<Note>();
  EXPECT_NE(first, second);
  // The exact counts here need a pool with no `Note` left from an earlier test. The next test
  // compares with a starting value instead.
  EXPECT_EQ(ReferencePool::UsingCount<Note>(), 2u);

  ReferencePool::Release(first);
  EXPECT_TRUE(first->text.empty());
  EXPECT_EQ(ReferencePool::UsingCount<Note>(), 1u);
  EXPECT_EQ(ReferencePool::UnusedCount<Note>(), 1u);
  // One object is unused at this point, so the pool has to reuse it rather than make another.
  EXPECT_EQ(ReferencePool::Acquire<Note>(), first);
  ReferencePool::Release(first);
  ReferencePool::Release(second);
}

TEST_F(ReferencePoolTest, RefusesDoubleAndForeignReleases) {
  Note* note = ReferencePool::Acquire<Note>();
  ReferencePool::Release(note);
  // Taken after the valid release, so any change seen later comes from the refused ones.
  const int clears = note->clears;
  const std::size_t unused = ReferencePool::UnusedCount<Note>();

  engine::LogCapture log;
  ReferencePool::Release(note);  // already back
  Note stranger;                 // never came from the pool
  ReferencePool::Release(&stranger);
  ReferencePool::Release(nullptr);  // ignored without a word

  // Two errors for three calls: the null release adds none.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "already back in its pool"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "did not make"));
  EXPECT_EQ(note->clears, clears) << "a refused release does not clear again";
  EXPECT_EQ(stranger.clears, 0);
  EXPECT_EQ(ReferencePool::UnusedCount<Note>(), unused) << "the pool holds each object once";
  // The pool still hands out distinct objects.
  Note* a = ReferencePool::Acquire<Note>();
  Note* b = ReferencePool::Acquire<Note>();
  // Had the double release stored `note` twice, both calls would return the same pointer.
  EXPECT_NE(a, b);
  ReferencePool::Release(a);
  ReferencePool::Release(b);
}

}  // namespace

namespace {

// Clears itself by assigning a fresh object, as play parameters do.
class Stamp final : public appfw::IReference {
 public:
  // The assignment also runs the base class's assignment, so whatever `IReference` keeps for the
  // pool must survive it.
  void Clear() override { *this = Stamp(); }
  int value = 0;
};

TEST_F(ReferencePoolTest, CopiesAreStrangersAndSelfAssigningClearKeepsThePlace) {
  Stamp* pooled = ReferencePool::Acquire<Stamp>();
  pooled->value = 3;
  Stamp copy = *pooled;  // a copy of a pooled object was never made by the pool
  engine::LogCapture log;
  ReferencePool::Release(&copy);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "did not make"));
  EXPECT_EQ(copy.value, 3) << "a refused object is not cleared";

  ReferencePool::Release(pooled);
  EXPECT_EQ(pooled->value, 0);
  // The one error is the copy's. A second would mean that `Clear` had made the pool lose track of
  // `pooled` during its release.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << "assigning in Clear keeps the object the pool's";
  ReferencePool::Release(pooled);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "already back in its pool"));
  EXPECT_EQ(ReferencePool::Acquire<Stamp>(), pooled);
  ReferencePool::Release(pooled);
}

}  // namespace

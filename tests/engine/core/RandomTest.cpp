/*
 * Checks a seeded random stream from three sides: which values its integer and float ranges may
 * return, how raw bits become a unit float, and whether a seed fixes the sequence. The range tests
 * draw repeatedly from streams with a fixed seed, so a run gives the same result each time. The
 * later tests compare whole sequences, where the number and order of draws matter as much as the
 * values. The last one goes through the shared stream, whose state outlives the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "engine/core/Random.h"

namespace engine {
namespace {

TEST(Random, IntRangeNeverReturnsUpperEnd) {
  RandomStream stream(7);
  std::set<int> seen;
  // With five possible values, 2000 draws leave practically no chance that one is missed, so the
  // set below can be compared exactly.
  for (int i = 0; i < 2000; ++i) {
    const int value = stream.Range(-2, 3);
    ASSERT_GE(value, -2);
    ASSERT_LT(value, 3);
    seen.insert(value);
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
}

TEST(Random, IntRangeEmptyOrReversedGivesMin) {
  RandomStream stream;
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(stream.Range(4, 4), 4);
    // The upper end is excluded, so 4 is the only value in this range, the same answer as for the
    // empty one.
    EXPECT_EQ(stream.Range(4, 5), 4);
    EXPECT_EQ(stream.Range(9, 1), 9);
  }
}

TEST(Random, IntRangeSpanningAllInts) {
  RandomStream stream(3);
  bool sawNegative = false;
  bool sawPositive = false;
  for (int i = 0; i < 200; ++i) {
    // The width here is 2^32 - 1, which does not fit in an int, so the subtraction has to be done
    // in a wider or unsigned type.
    const int value = stream.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    ASSERT_LT(value, std::numeric_limits<int>::max());
    sawNegative |= value < 0;
    sawPositive |= value > 0;
  }
  EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Random, UnitValueReachesBothEnds) {
  EXPECT_EQ(RandomStream::UnitFromBits(0u), 0.0f);
  // The top 24 bits are 16777215 here and must give exactly 1; dividing by 2^24 would stop just
  // below it.
  EXPECT_EQ(RandomStream::UnitFromBits(0xFFFFFFFFu), 1.0f);
  EXPECT_EQ(RandomStream::UnitFromBits(0x000000FFu), 0.0f);  // only the top 24 bits count
  RandomStream stream(11);
  for (int i = 0; i < 2000; ++i) {
    const float value = stream.Value();
    ASSERT_GE(value, 0.0f);
    ASSERT_LE(value, 1.0f);
  }
}

TEST(Random, FloatRangeIncludesBothEnds) {
  // Two representable steps wide, so both ends come up often and rounding is put to the test.
  const float min = 1.0f;
  const float max = std::nextafter(std::nextafter(min, 2.0f), 2.0f);
  RandomStream stream(5);
  bool sawMin = false;
  bool sawMax = false;
  for (int i = 0; i < 500; ++i) {
    const float value = stream.Range(min, max);
    ASSERT_GE(value, min);
    ASSERT_LE(value, max);
    sawMin |= value == min;
    sawMax |= value == max;
  }
  EXPECT_TRUE(sawMin);
  EXPECT_TRUE(sawMax);
  EXPECT_EQ(stream.Range(2.5f, 2.5f), 2.5f);
  // Unlike the integer version, a reversed float range is not pinned to its first argument: any
  // value between the two ends passes.
  const float reversed = stream.Range(3.0f, 1.0f);
  EXPECT_TRUE(reversed >= 1.0f && reversed <= 3.0f) << reversed;
}

// Takes the stream by reference so that the caller's stream moves on. Integers below 1000 are
// exact as floats, so the sequences can be compared with plain equality.
std::vector<float> Draw(RandomStream& stream) {
  std::vector<float> values;
  for (int i = 0; i < 8; ++i) {
    values.push_back(static_cast<float>(stream.Range(0, 1000)));
    values.push_back(stream.Range(-5.0f, 5.0f));
  }
  return values;
}

TEST(Random, SameSeedSameSequence) {
  RandomStream a(42);
  RandomStream b(42);
  RandomStream c(43);
  const std::vector<float> first = Draw(a);
  EXPECT_EQ(first, Draw(b));
  EXPECT_NE(first, Draw(c));
  // The stream has already been drawn from, so this shows that seeding rewinds it fully.
  a.Seed(42);
  EXPECT_EQ(Draw(a), first);
}

TEST(Random, SequenceIsFixedAcrossPlatforms) {
  // The generator is specified, not the standard library's: these values must never change,
  // or recorded runs and seeds stop reproducing.
  RandomStream stream(1);
  const std::uint32_t expected[] = {0x650941BAu, 0x54D30301u, 0x25D2F321u, 0x3FABDCA9u};
  for (std::uint32_t bits : expected) EXPECT_EQ(stream.NextBits(), bits);
}

TEST(Random, SharedStreamFollowsItsSeed) {
  Random::Seed(99);
  const int first = Random::Range(0, 1000000);
  const float second = Random::Value();
  Random::Seed(99);
  EXPECT_EQ(Random::Range(0, 1000000), first);
  EXPECT_EQ(Random::Value(), second);
  // Puts the shared stream back to its default, so that later tests in this process do not inherit
  // seed 99.
  Random::Seed(RandomStream::DefaultSeed);
}

}  // namespace
}  // namespace engine

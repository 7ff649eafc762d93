#pragma once

#include <cstdint>

namespace engine {

// A deterministic stream of random numbers: xoshiro128** seeded through splitmix64, so a seed
// gives the same sequence on every platform and standard library. Owners that need a stream of
// their own (not disturbed by other users) hold one; everyone else uses Random.
class RandomStream {
 public:
  static constexpr std::uint64_t DefaultSeed = 0x62726E646C65ull;

  explicit RandomStream(std::uint64_t seed = DefaultSeed) { Seed(seed); }

  void Seed(std::uint64_t seed);
  // An integer in [minInclusive, maxExclusive); minInclusive when maxExclusive ≤ minInclusive.
  int Range(int minInclusive, int maxExclusive);
  // A float between min and max, both ends included.
  float Range(float min, float max);
  // A float in [0, 1], both ends included.
  float Value();
  // The next raw 32 random bits.
  std::uint32_t NextBits();
  // How Value() turns 32 random bits into [0, 1]: the top 24 bits over 2^24 − 1.
  static float UnitFromBits(std::uint32_t bits);

 private:
  std::uint32_t m_state[4] = {};
};

// The process-wide random numbers (main thread only). Starts from RandomStream::DefaultSeed, so
// runs repeat unless seeded (--seed).
class Random {
 public:
  static void Seed(std::uint64_t seed);
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float min, float max);
  static float Value();
  static RandomStream& Shared();
};

}  // namespace engine

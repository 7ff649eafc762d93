#include "engine/core/Random.h"

namespace engine {

namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr std::uint32_t RotateLeft(std::uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

}  // namespace

void RandomStream::Seed(std::uint64_t seed) {
  std::uint64_t mix = seed;
  const std::uint64_t a = SplitMix64(mix);
  const std::uint64_t b = SplitMix64(mix);
  m_state[0] = static_cast<std::uint32_t>(a);
  m_state[1] = static_cast<std::uint32_t>(a >> 32);
  m_state[2] = static_cast<std::uint32_t>(b);
  m_state[3] = static_cast<std::uint32_t>(b >> 32);
  // xoshiro never leaves the all-zero state; splitmix practically never produces it, but be sure.
  if ((m_state[0] | m_state[1] | m_state[2] | m_state[3]) == 0) m_state[0] = 1;
}

std::uint32_t RandomStream::NextBits() {
  const std::uint32_t result = RotateLeft(m_state[1] * 5, 7) * 9;
  const std::uint32_t t = m_state[1] << 9;
  m_state[2] ^= m_state[0];
  m_state[3] ^= m_state[1];
  m_state[1] ^= m_state[2];
  m_state[0] ^= m_state[3];
  m_state[2] ^= t;
  m_state[3] = RotateLeft(m_state[3], 11);
  return result;
}

int RandomStream::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
  // Multiply-and-shift with rejection of the few low products that would favour some values.
  std::uint64_t product = static_cast<std::uint64_t>(NextBits()) * span;
  auto low = static_cast<std::uint32_t>(product);
  if (low < span) {
    const std::uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(NextBits()) * span;
      low = static_cast<std::uint32_t>(product);
    }
  }
  const auto offset = static_cast<std::int64_t>(product >> 32);
  return static_cast<int>(minInclusive + offset);
}

float RandomStream::UnitFromBits(std::uint32_t bits) {
  // 24 bits fill a float's mantissa exactly; dividing by 2^24 − 1 reaches both 0 and 1.
  return static_cast<float>(bits >> 8) / 16777215.0f;
}

float RandomStream::Value() {
  return UnitFromBits(NextBits());
}

float RandomStream::Range(float min, float max) {
  const float t = Value();
  if (t >= 1.0f) return max;
  const float value = min + (max - min) * t;
  // Rounding may step just past max for wide ranges; keep the result between the ends.
  if (min <= max) return value > max ? max : value;
  return value < max ? max : value;
}

RandomStream& Random::Shared() {
  static RandomStream stream;
  return stream;
}

void Random::Seed(std::uint64_t seed) {
  Shared().Seed(seed);
}
int Random::Range(int minInclusive, int maxExclusive) {
  return Shared().Range(minInclusive, maxExclusive);
}
float Random::Range(float min, float max) {
  return Shared().Range(min, max);
}
float Random::Value() {
  return Shared().Value();
}

}  // namespace engine

#pragma once

#include <cstdint>

namespace testsupport {

// Counts calls of the global operator new in this process. Linking test_support replaces the
// global allocation functions, so every heap allocation made through new is seen.
std::uint64_t AllocationCount();

// Counts the allocations made between its construction and Count().
class AllocationScope {
 public:
  AllocationScope() : m_start(AllocationCount()) {}
  std::uint64_t Count() const { return AllocationCount() - m_start; }

 private:
  std::uint64_t m_start;
};

}  // namespace testsupport

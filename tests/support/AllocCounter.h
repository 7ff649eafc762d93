#pragma once

#include <cstdint>

namespace testsupport {

// Counts heap allocations in this process. Linking test_support replaces the global operator new
// and, outside the address sanitizer build, the C allocator too (malloc, calloc, realloc,
// aligned_alloc, posix_memalign, memalign, valloc), so that what libraries allocate behind our
// back is seen as well. Under the address sanitizer, which owns the C allocator itself, only
// operator new is counted (see CountsCAllocations()).
std::uint64_t AllocationCount();

// The allocations whose caller is code linked into this program (our own code, statically
// linked), leaving out those made inside shared libraries (the GL driver, the physics library).
// An operator new called from a shared library is not ours either.
std::uint64_t OwnAllocationCount();

// Whether the C allocator's functions are counted in this build.
bool CountsCAllocations();

// Counts the allocations made between its construction and Count() / OwnCount().
class AllocationScope {
 public:
  AllocationScope() : m_start(AllocationCount()), m_ownStart(OwnAllocationCount()) {}
  std::uint64_t Count() const { return AllocationCount() - m_start; }
  std::uint64_t OwnCount() const { return OwnAllocationCount() - m_ownStart; }

 private:
  std::uint64_t m_start;
  std::uint64_t m_ownStart;
};

}  // namespace testsupport

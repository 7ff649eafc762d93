/*
 * Checks the counter against code whose number of allocations is known: C allocator calls, a
 * realloc that must keep its content, operator new, and a shared library. The counters run for the
 * whole process, so a test opens an AllocationScope right before the calls it measures and looks
 * at the difference.
 */
#include <gtest/gtest.h>
#include <malloc.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/AllocCounter.h"

namespace {

// Keeps the compiler from pairing an allocation with its free and dropping both.
void* volatile g_sink = nullptr;

TEST(AllocCounter, CountsEveryEntryOfTheCAllocator) {
  if (!testsupport::CountsCAllocations()) GTEST_SKIP() << "the sanitizer owns the C allocator here";
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const std::vector<Case> cases = {
      {"malloc",
       [] {
         g_sink = std::malloc(24);
         std::free(g_sink);
       }},
      {"calloc",
       [] {
         g_sink = std::calloc(3, 8);
         std::free(g_sink);
       }},
      {"realloc",
       [] {
         // realloc of null acts as malloc, so no earlier block adds to the count.
         g_sink = std::realloc(nullptr, 40);
         std::free(g_sink);
       }},
      {"aligned_alloc",
       [] {
         g_sink = std::aligned_alloc(64, 128);
         std::free(g_sink);
       }},
      {"posix_memalign",
       [] {
         void* p = nullptr;
         ASSERT_EQ(posix_memalign(&p, 32, 96), 0);
         g_sink = p;
         std::free(p);
       }},
      {"memalign",
       [] {
         g_sink = memalign(16, 48);
         std::free(g_sink);
       }},
  };
  // The table, with its function objects, is built before the first scope opens and so is not
  // counted.
  for (const Case& c : cases) {
    testsupport::AllocationScope scope;
    c.call();
    EXPECT_EQ(scope.Count(), 1u) << c.name;
    EXPECT_EQ(scope.OwnCount(), 1u) << c.name << " was called from this program";
  }
}

TEST(AllocCounter, ReallocKeepsTheContent) {
  auto* p = static_cast<char*>(std::malloc(8));
  ASSERT_NE(p, nullptr);
  // Seven letters and the closing zero fill the eight bytes exactly.
  std::memcpy(p, "brindle", 8);
  testsupport::AllocationScope scope;
  p = static_cast<char*>(std::realloc(p, 4096));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "brindle");
  std::free(p);
  // The malloc came before the scope, so only the realloc counts; under the sanitizer just the
  // content is checked.
  if (testsupport::CountsCAllocations()) {
    EXPECT_EQ(scope.Count(), 1u);
  }
}

TEST(AllocCounter, CountsNewOnceNotAlsoItsMalloc) {
  testsupport::AllocationScope scope;
  auto number = std::make_unique<long>(42);
  auto text = std::make_unique<std::string>(100, 'x');  // the object and its buffer
  // An optimising compiler may drop an allocation nothing reads; these two are read.
  asm volatile("" : : "g"(number.get()), "g"(text->data()) : "memory");
  // The long, the string object and its buffer, as 100 characters do not fit inside the object. If
  // new went through the counted malloc, this would be 6.
  EXPECT_EQ(scope.Count(), 3u);
  EXPECT_EQ(scope.OwnCount(), 3u);
}

TEST(AllocCounter, AllocationsInsideASharedLibraryAreNotOurOwn) {
  if (!testsupport::CountsCAllocations()) GTEST_SKIP() << "the sanitizer owns the C allocator here";
  testsupport::AllocationScope scope;
  z_stream stream{};
  ASSERT_EQ(deflateInit(&stream, Z_DEFAULT_COMPRESSION), Z_OK);  // the library mallocs its state
  deflateEnd(&stream);
  EXPECT_GT(scope.Count(), 0u);
  // The return address lies in the library's code, which is not among the recorded ranges.
  EXPECT_EQ(scope.OwnCount(), 0u);
}

}  // namespace

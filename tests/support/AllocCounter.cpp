/*
 * Replaces the global operator new and delete and, outside the address sanitizer build, the C
 * allocator's functions; requests are counted and passed on to the allocator underneath, which
 * dlsym finds. An entry point hands its own return address to Count, which raises the total and,
 * if the address lies in the program or a C or C++ runtime, a second counter. Operator new goes to
 * RawAlloc and not through the replaced malloc, or it would count twice. While the lookup runs,
 * plain requests are served from a static block whose pieces RawFree recognises and leaves alone.
 */
#include "tests/support/AllocCounter.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

// The address sanitizer replaces the C allocator with its own; a second replacement in front of
// it would hide its bookkeeping, so that build counts operator new alone.
#if defined(__SANITIZE_ADDRESS__)
#define BRINDLE_COUNT_C_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang's way of telling. The test is nested because a compiler without __has_feature could not
// parse the call within a single condition.
#define BRINDLE_COUNT_C_ALLOCATIONS 0
#endif
#endif
#ifndef BRINDLE_COUNT_C_ALLOCATIONS
#define BRINDLE_COUNT_C_ALLOCATIONS 1
#endif

// The counter's machinery sits in testsupport, so a profile can tell its cost from the code it
// measures (bench/compare hands it to whoever allocated).
namespace testsupport {
namespace {

// Constant-initialised, as is the other state here: malloc can be called before any constructor of
// this program has run.
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_ownAllocations{0};

// ---- whose allocation it is -------------------------------------------------------------------

// Executable code of this program and of the C and C++ runtimes (which allocate on behalf of
// whoever called them: a std::string built out of line, a strdup). Filled once before main, when
// no other thread runs; read without a lock afterwards.
struct CodeRange {
  std::uintptr_t begin;
  std::uintptr_t end;
};
constexpr int MaxRanges = 32;
// A fixed array, since a growing container would allocate and so come back into the counter.
CodeRange g_ownCode[MaxRanges];
// Zero until FindOwnCode has run; an allocation made before that raises the total but not the own
// count.
std::atomic<int> g_ownCodeCount{0};

// Compares the start of the file name, so that a version suffix does not matter: "/lib/libc.so.6"
// gives "libc.so.6" and matches, "libcrypto.so.3" does not.
bool IsRuntimeLibrary(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (std::string_view runtime : {"libc.so", "libm.so", "libstdc++.so", "libgcc_s.so"})
    if (file.starts_with(runtime)) return true;
  return false;
}

// Called once for each loaded object. Returning 0 keeps the iteration going; another value would
// end it.
int CollectOwnCode(dl_phdr_info* info, std::size_t /*size*/, void* data) {
  int& count = *static_cast<int*>(data);
  // The main program is reported with an empty name.
  const bool program = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
  if (!program && !IsRuntimeLibrary(info->dlpi_name)) return 0;
  for (int i = 0; i < info->dlpi_phnum && count < MaxRanges; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    // Only loaded, executable segments can contain a return address.
    if (header.p_type != PT_LOAD || (header.p_flags & PF_X) == 0) continue;
    // p_vaddr is relative to where the object was loaded: with a base of 0x500000 and a p_vaddr of
    // 0x1000 the code begins at 0x501000.
    const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
    g_ownCode[count++] = {begin, begin + header.p_memsz};
  }
  return 0;
}

// 101 is the first priority not reserved for the implementation, so this runs ahead of
// constructors that have no priority.
__attribute__((constructor(101))) void FindOwnCode() {
  int count = 0;
  dl_iterate_phdr(CollectOwnCode, &count);
  // Stored after the ranges are written; a reader that sees the count through its acquire load
  // also sees the ranges.
  g_ownCodeCount.store(count, std::memory_order_release);
}

bool IsOwnCaller(const void* returnAddress) {
  const auto at = reinterpret_cast<std::uintptr_t>(returnAddress);
  const int count = g_ownCodeCount.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i)
    if (at >= g_ownCode[i].begin && at < g_ownCode[i].end) return true;
  return false;
}

// Runs inside malloc, so neither this nor IsOwnCaller may allocate: that would recurse without
// end.
void Count(const void* returnAddress) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (IsOwnCaller(returnAddress)) g_ownAllocations.fetch_add(1, std::memory_order_relaxed);
}

// ---- the allocator underneath -------------------------------------------------------------------

#if BRINDLE_COUNT_C_ALLOCATIONS
using MallocFn = void* (*)(std::size_t);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);
using FreeFn = void (*)(void*);
using MemalignFn = void* (*)(std::size_t, std::size_t);
using PosixMemalignFn = int (*)(void**, std::size_t, std::size_t);
using VallocFn = void* (*)(std::size_t);

struct RealAllocator {
  MallocFn malloc = nullptr;
  CallocFn calloc = nullptr;
  ReallocFn realloc = nullptr;
  FreeFn free = nullptr;
  MemalignFn memalign = nullptr;
  MemalignFn alignedAlloc = nullptr;
  PosixMemalignFn posixMemalign = nullptr;
  VallocFn valloc = nullptr;
};
RealAllocator g_real;
// True once every pointer in g_real is set.
std::atomic<bool> g_resolved{false};
// Set by the first caller and not cleared again; g_resolved alone tells that the lookup is over.
std::atomic<bool> g_resolving{false};

// dlsym may allocate (its error buffer) while the real functions are being looked up; those few
// blocks come from here and are never given back. Each carries its size in front, for realloc.
constexpr std::size_t BootstrapBytes = std::size_t{64} * 1024;
// Sixteen bytes although the size needs fewer, so that the block behind it stays aligned to 16.
constexpr std::size_t BootstrapHeader = 16;
alignas(16) unsigned char g_bootstrap[BootstrapBytes];
std::atomic<std::size_t> g_bootstrapUsed{0};

// Rounds header and size up to 16: for 24 bytes, (24 + 16 + 15) / 16 * 16 = 48, with the caller's
// part starting 16 bytes in. Returns null when the block is used up.
void* BootstrapAlloc(std::size_t size) {
  const std::size_t rounded = (size + BootstrapHeader + 15) / 16 * 16;
  const std::size_t at = g_bootstrapUsed.fetch_add(rounded, std::memory_order_relaxed);
  if (at + rounded > BootstrapBytes) return nullptr;
  std::memcpy(g_bootstrap + at, &size, sizeof size);
  return g_bootstrap + at + BootstrapHeader;
}

bool IsBootstrap(const void* p) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  return bytes >= g_bootstrap && bytes < g_bootstrap + BootstrapBytes;
}

// Only for the exact pointer BootstrapAlloc returned, as the size is read from just before it.
std::size_t BootstrapSize(const void* p) {
  std::size_t size = 0;
  std::memcpy(&size, static_cast<const unsigned char*>(p) - BootstrapHeader, sizeof size);
  return size;
}

template <typename Fn>
Fn Lookup(const char* name) {
  // RTLD_NEXT searches the objects after this one; the default search would find the replacements
  // below, which would then call themselves.
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// False while the lookup itself is running (the caller then serves from the bootstrap block).
bool Resolve() {
  if (g_resolved.load(std::memory_order_acquire)) return true;
  // The first caller gets false and does the lookup. A call nested in dlsym gets true, as does
  // another thread arriving meanwhile, and both are told to do without the real functions.
  if (g_resolving.exchange(true)) return false;
  g_real.malloc = Lookup<MallocFn>("malloc");
  g_real.calloc = Lookup<CallocFn>("calloc");
  g_real.realloc = Lookup<ReallocFn>("realloc");
  g_real.free = Lookup<FreeFn>("free");
  g_real.memalign = Lookup<MemalignFn>("memalign");
  g_real.alignedAlloc = Lookup<MemalignFn>("aligned_alloc");
  g_real.posixMemalign = Lookup<PosixMemalignFn>("posix_memalign");
  g_real.valloc = Lookup<VallocFn>("valloc");
  if (g_real.malloc == nullptr || g_real.free == nullptr || g_real.calloc == nullptr ||
      g_real.realloc == nullptr || g_real.memalign == nullptr || g_real.alignedAlloc == nullptr ||
      g_real.posixMemalign == nullptr || g_real.valloc == nullptr)
    std::abort();  // no allocator underneath: nothing can run
  g_resolved.store(true, std::memory_order_release);
  return true;
}

void* RawAlloc(std::size_t size) {
  if (!Resolve()) return BootstrapAlloc(size);
  return g_real.malloc(size);
}
void* RawAlignedAlloc(std::size_t alignment, std::size_t size) {
  if (!Resolve()) return nullptr;
  return g_real.memalign(alignment, size);
}
void RawFree(void* p) {
  // Bootstrap pieces must be caught before the real free, which does not know them.
  if (p == nullptr || IsBootstrap(p)) return;
  if (!Resolve()) return;  // a block from before the lookup cannot be the real allocator's
  g_real.free(p);
}
#else
void* RawAlloc(std::size_t size) {
  return std::malloc(size);
}
void* RawAlignedAlloc(std::size_t alignment, std::size_t size) {
  // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become (100 + 63) / 64 * 64 =
  // 128.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void RawFree(void* p) {
  std::free(p);
}
#endif

void* CountedNew(std::size_t size, const void* caller) {
  Count(caller);
  // malloc(0) may return null, which would be taken for a failure here, while operator new must
  // return a real pointer.
  if (size == 0) size = 1;
  if (void* p = RawAlloc(size)) return p;
  throw std::bad_alloc();
}

void* CountedAlignedNew(std::size_t size, std::align_val_t align, const void* caller) {
  Count(caller);
  const auto alignment = static_cast<std::size_t>(align);
  if (size == 0) size = 1;
  // Mind the order: alignment first here, size first in the function around it.
  if (void* p = RawAlignedAlloc(alignment, size)) return p;
  throw std::bad_alloc();
}

}  // namespace

std::uint64_t AllocationCount() {
  return g_allocations.load(std::memory_order_relaxed);
}
std::uint64_t OwnAllocationCount() {
  return g_ownAllocations.load(std::memory_order_relaxed);
}
bool CountsCAllocations() {
  return BRINDLE_COUNT_C_ALLOCATIONS != 0;
}
}  // namespace testsupport

using namespace testsupport;

// ---- the C allocator ------------------------------------------------------------------------------

#if BRINDLE_COUNT_C_ALLOCATIONS
extern "C" {

void* malloc(std::size_t size) noexcept {
  // Has to be taken in the entry point itself; read in a helper, it could point into this file and
  // make every caller look like our own.
  Count(__builtin_return_address(0));
  return RawAlloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  Count(__builtin_return_address(0));
  if (!Resolve()) {
    // Without this the product could wrap: SIZE_MAX / 8 + 1 items of 8 bytes come to 0.
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return BootstrapAlloc(count * size);  // the block is zero: it has never been handed out
  }
  return g_real.calloc(count, size);
}

void* realloc(void* p, std::size_t size) noexcept {
  Count(__builtin_return_address(0));
  if (p != nullptr && IsBootstrap(p)) {
    // The real realloc cannot take a bootstrap piece, so the content moves to a new block and the
    // piece is abandoned. RawAlloc does not count, so the move remains one allocation.
    void* moved = RawAlloc(size);
    if (moved != nullptr) {
      const std::size_t old = BootstrapSize(p);
      // Copies the smaller of the two sizes: 24 bytes when growing from 24 to 40, 10 when
      // shrinking to 10.
      std::memcpy(moved, p, old < size ? old : size);
    }
    return moved;
  }
  if (!Resolve()) return BootstrapAlloc(size);
  return g_real.realloc(p, size);
}

void* reallocarray(void* p, std::size_t count, std::size_t size) noexcept {
  // Refused before Count, so an overflowing request is not counted.
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  Count(__builtin_return_address(0));
  if (!Resolve()) return BootstrapAlloc(count * size);
  return g_real.realloc(p, count * size);
}

void free(void* p) noexcept {
  RawFree(p);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
  Count(__builtin_return_address(0));
  if (!Resolve()) return nullptr;
  return g_real.memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  Count(__builtin_return_address(0));
  if (!Resolve()) return nullptr;
  return g_real.alignedAlloc(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  Count(__builtin_return_address(0));
  // Reports failure by its return value, as posix_memalign does, and leaves *out alone.
  if (!Resolve()) return ENOMEM;
  return g_real.posixMemalign(out, alignment, size);
}

void* valloc(std::size_t size) noexcept {
  Count(__builtin_return_address(0));
  if (!Resolve()) return nullptr;
  return g_real.valloc(size);
}

}  // extern "C"
#endif

// ---- operator new and delete ------------------------------------------------------------------------

void* operator new(std::size_t size) {
  return CountedNew(size, __builtin_return_address(0));
}
void* operator new[](std::size_t size) {
  return CountedNew(size, __builtin_return_address(0));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    // CountedNew reports failure by throwing; the nothrow form turns that into null.
    return CountedNew(size, __builtin_return_address(0));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(size, __builtin_return_address(0));
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) {
  return CountedAlignedNew(size, align, __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return CountedAlignedNew(size, align, __builtin_return_address(0));
}
// The forms of delete all end in RawFree: free takes plain and aligned blocks alike and needs
// neither size nor alignment. Frees are not counted.
void operator delete(void* p) noexcept {
  RawFree(p);
}
void operator delete[](void* p) noexcept {
  RawFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
  RawFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  RawFree(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  RawFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  RawFree(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  RawFree(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  RawFree(p);
}

#include "engine/physics/PhysicsHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool UsePool = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool UsePool = false;
#else
constexpr bool UsePool = true;
#endif
#else
constexpr bool UsePool = true;
#endif

// Every block starts with this header; the payload after it keeps malloc's 16-byte alignment.
struct alignas(16) Header {
  std::uint32_t sizeClass;
};
static_assert(sizeof(Header) == 16);

constexpr std::size_t SmallestBlock = 16;
constexpr std::size_t ClassCount = 13;  // 16 B to 64 KiB
constexpr std::uint32_t Direct = 0xffffffffu;

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex lock;
  std::array<FreeBlock*, ClassCount> free{};
  std::atomic<std::size_t> systemBlocks{0};
};

// Blocks of each class stocked when the heap is installed: about one and a half times what the
// first level takes at its busiest, loading included (some 700 KiB), so that a run's first
// overlaps find blocks ready. Beyond the stock, blocks come from the system heap and are kept.
constexpr std::array<std::size_t, ClassCount> Stock{0, 768, 256, 640, 32, 128, 128, 16, 8, 8, 4, 2, 2};

Pool& ThePool() {
  // Never destroyed: the library may free blocks while statics are torn down.
  static Pool* pool = new Pool;
  return *pool;
}

std::uint32_t ClassOf(std::size_t size) {
  std::size_t block = SmallestBlock;
  for (std::uint32_t c = 0; c < ClassCount; ++c, block *= 2) {
    if (size <= block) return c;
  }
  return Direct;
}

void* Take(std::size_t size) {
  Pool& pool = ThePool();
  const std::uint32_t sizeClass = ClassOf(size);
  if (sizeClass != Direct) {
    const std::lock_guard<std::mutex> guard(pool.lock);
    if (FreeBlock* block = pool.free[sizeClass]) {
      pool.free[sizeClass] = block->next;
      return block;
    }
  }
  const std::size_t payload = sizeClass == Direct ? size : SmallestBlock << sizeClass;
  void* raw = std::malloc(sizeof(Header) + payload);
  if (raw == nullptr) return nullptr;
  pool.systemBlocks.fetch_add(1, std::memory_order_relaxed);
  auto* header = static_cast<Header*>(raw);
  header->sizeClass = sizeClass;
  return header + 1;
}

void Give(void* p) {
  if (p == nullptr) return;
  Header* header = static_cast<Header*>(p) - 1;
  if (header->sizeClass == Direct) {
    std::free(header);
    return;
  }
  Pool& pool = ThePool();
  auto* block = static_cast<FreeBlock*>(p);
  const std::lock_guard<std::mutex> guard(pool.lock);
  block->next = pool.free[header->sizeClass];
  pool.free[header->sizeClass] = block;
}

}  // namespace

void InstallPhysicsHeap() {
  if constexpr (UsePool) {
    // The library aligns on top of these itself.
    static const bool installed = [] {
      Pool& pool = ThePool();
      for (std::uint32_t c = 0; c < ClassCount; ++c) {
        // One slab per class, carved into blocks that are never handed back to the system.
        const std::size_t stride = sizeof(Header) + (SmallestBlock << c);
        auto* slab = static_cast<unsigned char*>(std::malloc(stride * Stock[c]));
        if (slab == nullptr) continue;
        for (std::size_t i = 0; i < Stock[c]; ++i) {
          auto* header = reinterpret_cast<Header*>(slab + i * stride);
          header->sizeClass = c;
          auto* block = reinterpret_cast<FreeBlock*>(header + 1);
          block->next = pool.free[c];
          pool.free[c] = block;
        }
      }
      btAlignedAllocSetCustom(&Take, &Give);
      return true;
    }();
    (void)installed;
  }
}

std::size_t PhysicsHeapSystemBlocks() {
  return ThePool().systemBlocks.load(std::memory_order_relaxed);
}

}  // namespace engine

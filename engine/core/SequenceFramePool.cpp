#include "engine/core/SequenceFramePool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LONGSHOT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define LONGSHOT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define LONGSHOT_POISON(p, n) ((void)(p), (void)(n))
#define LONGSHOT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::SequenceFramePool {

namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClassCount = 32;  // up to 2 KiB

struct FreeBlock {
  FreeBlock* next;
};

// Set once this thread's lists are gone: a sequence that outlives them (one
// held by a static, torn down after the thread's locals) uses the heap.
thread_local bool listsGone = false;

struct Lists {
  FreeBlock* heads[kClassCount] = {};
  Stats stats;
  ~Lists() {
    listsGone = true;
    for (std::size_t k = 0; k < kClassCount; ++k)
      while (FreeBlock* b = heads[k]) {
        LONGSHOT_UNPOISON(b, sizeof(FreeBlock));
        heads[k] = b->next;
        ::operator delete(static_cast<void*>(b));
      }
  }
};

thread_local Lists lists;

// Class k holds blocks of (k + 1) * kGranule bytes; kClassCount means none.
std::size_t ClassOf(std::size_t size) {
  const std::size_t k = (size + kGranule - 1) / kGranule;
  return k == 0 ? 0 : (k <= kClassCount ? k - 1 : kClassCount);
}

}  // namespace

void* Allocate(std::size_t size) {
  if (listsGone) return ::operator new(size);
  const std::size_t k = ClassOf(size);
  ++lists.stats.inUse;
  if (k < kClassCount) {
    if (FreeBlock* b = lists.heads[k]) {
      LONGSHOT_UNPOISON(b, (k + 1) * kGranule);
      lists.heads[k] = b->next;
      --lists.stats.pooled;
      return b;
    }
    ++lists.stats.fromHeap;
    return ::operator new((k + 1) * kGranule);
  }
  ++lists.stats.fromHeap;
  return ::operator new(size);
}

void Free(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  if (listsGone) {
    ::operator delete(frame);
    return;
  }
  const std::size_t k = ClassOf(size);
  --lists.stats.inUse;
  if (k >= kClassCount) {
    ::operator delete(frame);
    return;
  }
  auto* b = static_cast<FreeBlock*>(frame);
  b->next = lists.heads[k];
  lists.heads[k] = b;
  ++lists.stats.pooled;
  // A frame used after its sequence ended is caught in the checked build.
  LONGSHOT_POISON(reinterpret_cast<char*>(b) + sizeof(FreeBlock), (k + 1) * kGranule - sizeof(FreeBlock));
}

Stats CurrentStats() { return lists.stats; }

}  // namespace engine::SequenceFramePool

#include "engine/physics/BulletAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace engine {

namespace {

// Every block has a 16-byte prefix holding where it came from: the raw
// pointer to give back and its size class (0: straight from the heap).
constexpr std::size_t kPrefix = 16;
constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 24;  // blocks up to 384 bytes are kept

struct Prefix {
  void* raw;
  std::size_t sizeClass;
};

struct FreeLists {
  std::mutex lock;
  void* head[kClasses + 1] = {};
};

FreeLists& Lists() {
  // Kept for the whole run: a world may outlive the statics at exit.
  static FreeLists* lists = new FreeLists;
  return *lists;
}

Prefix* PrefixOf(void* p) { return reinterpret_cast<Prefix*>(static_cast<char*>(p) - kPrefix); }

void* Allocate(std::size_t size, int alignment) {
  const std::size_t sizeClass = (size + kStep - 1) / kStep;
  if (alignment <= int(kPrefix) && sizeClass >= 1 && sizeClass <= kClasses) {
    FreeLists& lists = Lists();
    void* block = nullptr;
    {
      std::lock_guard<std::mutex> guard(lists.lock);
      block = lists.head[sizeClass];
      if (block) lists.head[sizeClass] = *static_cast<void**>(block);
    }
    if (!block) block = std::malloc(kPrefix + sizeClass * kStep);
    if (!block) return nullptr;
    void* user = static_cast<char*>(block) + kPrefix;
    *PrefixOf(user) = {block, sizeClass};
    return user;
  }
  const std::size_t align = alignment > int(kPrefix) ? std::size_t(alignment) : kPrefix;
  void* raw = std::malloc(size + align + kPrefix);
  if (!raw) return nullptr;
  auto at = reinterpret_cast<std::uintptr_t>(raw) + kPrefix;
  at = (at + align - 1) & ~(std::uintptr_t(align) - 1);
  void* user = reinterpret_cast<void*>(at);
  *PrefixOf(user) = {raw, 0};
  return user;
}

void Release(void* user) {
  if (!user) return;
  const Prefix prefix = *PrefixOf(user);
  if (prefix.sizeClass == 0) {
    std::free(prefix.raw);
    return;
  }
  FreeLists& lists = Lists();
  std::lock_guard<std::mutex> guard(lists.lock);
  *static_cast<void**>(prefix.raw) = lists.head[prefix.sizeClass];
  lists.head[prefix.sizeClass] = prefix.raw;
}

}  // namespace

void InstallBulletAllocator() {
  static const bool installed = [] {
    Lists();
    btAlignedAllocSetCustomAligned(&Allocate, &Release);
    return true;
  }();
  (void)installed;
}

}  // namespace engine

#pragma once
// Where the frames of timed sequences live. Weapons and soldiers start a
// sequence on every shot, so a frame comes from a free list of its size
// class, and a finished frame goes back there for the next one: in steady
// play starting a sequence touches no allocator. Frames above the largest
// class go to the heap as usual. Each thread has its own lists.
#include <cstddef>

namespace engine::SequenceFramePool {

void* Allocate(std::size_t size);
void Free(void* frame, std::size_t size) noexcept;

struct Stats {
  long fromHeap = 0;  // blocks ever taken from the heap (pooled or not)
  long inUse = 0;     // frames handed out and not yet freed
  long pooled = 0;    // blocks waiting on the free lists
};
// This thread's figures.
Stats CurrentStats();

}  // namespace engine::SequenceFramePool

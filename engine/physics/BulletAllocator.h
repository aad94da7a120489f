#pragma once
// Routes the physics library's aligned allocations through free lists of
// small blocks, so that a body entering the world again (a pooled shell or
// grenade switched on for a shot) reuses the broad-phase proxy and tree
// node the last one gave back instead of asking the heap each time. Large
// blocks go to the heap as before. Installed once, before the first world
// makes anything.
namespace engine {

void InstallBulletAllocator();

}  // namespace engine

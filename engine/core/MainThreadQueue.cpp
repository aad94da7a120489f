/*
 * Collects closures under a lock and runs them outside it, cycling two vectors so their storage is
 * reused.
 */
#include "engine/core/MainThreadQueue.h"

#include <utility>

namespace engine {

void MainThreadQueue::Post(Task task) {
  if (!task) return;
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(task));
}

void MainThreadQueue::Drain() {
  std::vector<Task> batch;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return;
    batch.swap(pending_);
    pending_.swap(spare_);  // later posts land in last frame's storage
  }
  for (Task& task : batch) task();
  // Emptied before the swap below: tasks left in spare_ would re-enter pending_ at the next Drain
  // and run twice.
  batch.clear();
  std::lock_guard lock(mutex_);
  if (spare_.capacity() < batch.capacity()) spare_.swap(batch);
}

std::size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace engine

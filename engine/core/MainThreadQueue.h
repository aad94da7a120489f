#pragma once
// Hand-over point from other threads (the ad network's worker, loaders) to the
// single thread of game logic. Any thread may Post; the main loop calls Drain
// once per frame, so a posted closure runs on the main thread at the next
// frame boundary, never in the middle of a component's update.
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  // Thread-safe. An empty task is ignored.
  void Post(Task task);

  // Main thread only. Runs, in posting order, every task posted before the
  // call. The lock is not held while tasks run, so a task may Post again; what
  // it posts waits for the next Drain, which keeps one frame's work bounded
  // even when a task re-posts itself. Tasks must not throw.
  void Drain();

  // Tasks waiting for the next Drain (a snapshot; other threads may post).
  std::size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Task> pending_;
  // The batch vector of the previous Drain, kept so a steady trickle of posts
  // reuses its capacity instead of allocating every frame.
  std::vector<Task> spare_;
};

}  // namespace engine

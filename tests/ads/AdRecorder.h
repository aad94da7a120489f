/*
 * Each handler appends its event name and the delivering thread's id under one mutex, then wakes
 * the waiters. The readers return copies made under the same lock, so a test can inspect results
 * while a worker is still delivering. The handlers capture the recorder itself, so it must stay
 * alive for as long as a network may call them.
 */
#pragma once
// Records the notifications an ad network delivers, from whatever thread
// delivers them, and lets a test wait for them with a timeout.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/AdNetwork.h"

namespace adtest {

class AdRecorder {
 public:
  engine::AdHandlers Handlers() {
    // Initialised by position: interstitial closed, video availability, video rewarded. The order
    // must follow the members of AdHandlers.
    return {
        [this] { Record("closed"); },
        [this](bool available) { Record(available ? "available" : "unavailable"); },
        [this](const std::string& placement) { Record("rewarded", &placement); },
    };
  }

  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  int Count(const std::string& event) const {
    std::lock_guard lock(mutex_);
    return int(std::count(events_.begin(), events_.end(), event));
  }
  std::vector<std::string> Placements() const {
    std::lock_guard lock(mutex_);
    return placements_;
  }
  std::vector<std::thread::id> Threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    placements_.clear();
    threads_.clear();
  }

  // For the threaded network: true once `event` has arrived `times` times.
  bool WaitFor(const std::string& event, int times = 1,
               std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so events that arrived earlier count too. On
    // timeout the result is the condition's final value.
    return changed_.wait_for(lock, timeout, [&] {
      return std::count(events_.begin(), events_.end(), event) >= times;
    });
  }

 private:
  void Record(const char* event, const std::string* placement = nullptr) {
    {
      std::lock_guard lock(mutex_);
      events_.emplace_back(event);
      // Grows only for rewards, so its indices do not line up with events_, while those of
      // threads_ do.
      if (placement) placements_.push_back(*placement);
      threads_.push_back(std::this_thread::get_id());
    }
    // Notified after the lock is released, so a woken waiter does not at once block on the mutex.
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  std::vector<std::string> placements_;
  std::vector<std::thread::id> threads_;
};

}  // namespace adtest

#pragma once
// Timed sequences as C++20 coroutines on the game clock:
//
//   Sequence LevelManager::SuccessSequence() {
//     co_await Wait(1.2f);
//     ...
//   }
//   StartSequence(SuccessSequence());
//
// A started sequence runs at once up to its first wait, then is resumed by
// its scene's runner after Update once its wait is over. Waits count game
// time (halted at time scale 0) unless they say real time. A sequence may
// co_await another Sequence, which runs to its end before the caller goes on.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/core/SequenceFramePool.h"

namespace engine {

enum class WaitKind { None, NextFrame, GameTime, RealTime };

class [[nodiscard]] Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    double wakeAt = 0;      // clock value at which the wait is over
    long frame = 0;         // frame on which the wait began; every wait lasts a frame
    Handle child;           // the sequence this one is awaiting, if any
    Handle parent;          // who awaits this one, if anyone
    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Frames come from the sequence frame pool, not the heap.
    static void* operator new(std::size_t size) { return SequenceFramePool::Allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { SequenceFramePool::Free(frame, size); }
  };

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})), awaitedBy_(std::exchange(o.awaitedBy_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }

  // Awaiting a sequence runs it inside the caller.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    parent.promise().child = handle_;
    handle_.promise().parent = parent;
    awaitedBy_ = parent;
    return handle_;
  }
  void await_resume() noexcept {
    if (awaitedBy_) awaitedBy_.promise().child = {};
  }

 private:
  Handle handle_;
  Handle awaitedBy_;
};

struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Resumes after `seconds` of game time (at least one frame later).
inline WaitAwaiter Wait(float seconds) { return {WaitKind::GameTime, seconds}; }
// Resumes after `seconds` of real time, whatever the time scale.
inline WaitAwaiter WaitRealtime(float seconds) { return {WaitKind::RealTime, seconds}; }
// Resumes on the next frame.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0}; }

struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};
struct TimerHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

}  // namespace engine

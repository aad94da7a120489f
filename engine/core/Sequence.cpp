#include "engine/core/Sequence.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
  // A child sequence hands control straight back to the sequence awaiting it.
  if (auto parent = h.promise().parent) return parent;
  return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() {
  // No exception may cross a frame: the sequence ends here, with a log line.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("<color=red>Sequence:</color> ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("<color=red>Sequence:</color> ended by an unknown exception");
  }
}

void WaitAwaiter::await_suspend(Sequence::Handle h) const noexcept {
  auto& p = h.promise();
  const Clock& clock = Time();
  p.waitKind = kind;
  p.wakeAt = kind == WaitKind::RealTime ? clock.unscaledTime + seconds
           : kind == WaitKind::GameTime ? clock.time + seconds
                                        : 0;
  p.frame = clock.frameCount;
}

}  // namespace engine

#pragma once
// Shared by the benchmarks. Each benchmark is one executable built from one
// .cpp, so this header is included once per program: the allocation
// counter below is that program's own.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/PrefStore.h"
#include "engine/core/SceneFile.h"
#include "engine/input/InputSystem.h"

namespace bench {
// Heap allocations since the start, to report allocations per frame or step.
inline std::atomic<long> allocations{0};
}  // namespace bench

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns malloc; count at operator new only, which is enough to
// keep these programs running in the checked build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
#else
// Counted at malloc itself: a definition in the executable takes the place
// of the C library's for every shared library too (libstdc++'s operator new,
// the physics and audio libraries), so nothing allocates unseen. Each one
// forwards to the C library's own allocator.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) noexcept {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  bench::allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  void* p = memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* p) noexcept { __libc_free(p); }
}
#endif

namespace bench {

// An engine over the game's content with the real build order, seed 7 and
// an in-memory saved game holding the chosen level. With `input` it also
// gets the shipped bindings and a per-frame input update, as the app does.
inline std::unique_ptr<engine::Engine> MissionEngine(int level, engine::InputSystem* input = nullptr) {
  engine::SetContentRoot(LONGSHOT_CONTENT_DIR);
  engine::Engine::Options options;
  options.contentDir = LONGSHOT_CONTENT_DIR;
  options.buildScenes = {"scenes/menu.json", "scenes/mission.json"};
  options.seed = 7;
  auto engine = std::make_unique<engine::Engine>(std::move(options));
  if (input) {
    input->LoadConfig(std::string(LONGSHOT_CONTENT_DIR) + "/input/input.cfg");
    engine->SetService<engine::InputSystem>(input);
    engine::Engine* e = engine.get();
    engine->beforeFrame = [input, e] {
      input->BeginFrame();
      input->Update(e->clock().unscaledDeltaTime);
    };
  }
  engine->prefs().SetInt("LevelId", level);
  return engine;
}

}  // namespace bench

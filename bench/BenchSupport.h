#pragma once
// Shared by the benchmarks. Each benchmark is one executable built from one
// .cpp, so this header is included once per program: the allocation
// counter below is that program's own.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/PrefStore.h"
#include "engine/core/SceneFile.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"

#include <execinfo.h>
#include <unistd.h>

namespace bench {
// Heap allocations since the start, to report allocations per frame or step.
inline std::atomic<long> allocations{0};

// With LONGSHOT_ALLOC_TRACE set in the environment, a benchmark that calls
// TraceAllocations(true) around its measured frames writes the call stack
// of every allocation to stderr (addresses; tools/alloc_trace.sh names
// them), to find what still allocates in a frame that should not.
inline std::atomic<bool> tracing{false};
inline void TraceAllocations(bool on) {
  if (on && !std::getenv("LONGSHOT_ALLOC_TRACE")) return;
  void* warm[1];
  backtrace(warm, 1);  // loads the unwinder before the first traced call
  tracing.store(on, std::memory_order_relaxed);
}
inline void TraceAllocation() {
  static thread_local bool inside = false;
  if (inside) return;
  inside = true;
  void* frames[24];
  const int n = backtrace(frames, 24);
  backtrace_symbols_fd(frames, n, 2);
  const char end[] = "--\n";
  (void)!write(2, end, sizeof end - 1);
  inside = false;
}
}  // namespace bench

#define LONGSHOT_COUNT_ALLOCATION()                                         \
  do {                                                                      \
    bench::allocations.fetch_add(1, std::memory_order_relaxed);             \
    if (bench::tracing.load(std::memory_order_relaxed)) bench::TraceAllocation(); \
  } while (0)

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns malloc; count at operator new only, which is enough to
// keep these programs running in the checked build.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  LONGSHOT_COUNT_ALLOCATION();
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
  LONGSHOT_COUNT_ALLOCATION();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  LONGSHOT_COUNT_ALLOCATION();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  LONGSHOT_COUNT_ALLOCATION();
  return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  LONGSHOT_COUNT_ALLOCATION();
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

// Physics and the navigation mesh in every loaded scene, as the app sets
// them up: without them the soldiers find no mesh and stand inert, and a
// mission frame measures none of their walking. The mission's mesh is the
// one shipped with the content, as in the game, so a run does not build it.
inline void InstallNavigation() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  engine::NavigationSystem::SetShippedDirectory(std::string(LONGSHOT_CONTENT_DIR) + "/navmesh");
  engine::RegisterPhysicsModule();
  engine::Engine::RegisterSceneSystem([](engine::Scene& s) { engine::NavigationSystem::Of(s); });
  engine::NavigationSystem::SetGeometrySource(
      [](engine::Scene& s, std::vector<engine::Vec3>& vertices, std::vector<int>& indices) {
        engine::PhysicsScene::Of(s).GatherStaticGeometry(vertices, indices);
      });
}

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

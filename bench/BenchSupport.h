#pragma once
// Shared by the benchmarks. Each benchmark is one executable built from one
// .cpp, so this header is included once per program: the allocator
// replacement below is that program's own.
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

// Counting replacements of the global allocator. GCC cannot see that the
// matching new below uses malloc, hence the pragma.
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

// One physics step of the heaviest mission (level 24) with the player
// walking on the mission map: every component's FixedUpdate (the walker's
// ground, slope, obstacle and step tests among them) plus the physics
// world's step; and the walker's share of it on its own.
// "allocs/step" counts heap allocations per step; the budget is none.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/input/Input.h"
#include "player/FPSRigidBodyWalker.h"

using bench::allocations;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Mission {
  engine::InputSystem input;
  std::unique_ptr<engine::Engine> engine;
  FPSRigidBodyWalker* walker = nullptr;

  bool Load() {
    engine = bench::MissionEngine(24, &input);
    if (!engine->LoadSceneNow(1)) return false;
    engine::Scene* s = engine->activeScene();
    for (int i = 0; i < s->rootCount() && !walker; ++i)
      walker = s->root(i)->GetComponentInChildren<FPSRigidBodyWalker>();
    // Walking in a wide circle, so the steps see moving, turning and the
    // odd obstacle rather than a player at rest.
    input.Hold("Forward");
    input.SetAxis("Mouse X", 0.05f);
    for (int i = 0; i < 120; ++i) engine->Frame(kFrame);
    return walker != nullptr;
  }
};

void BM_MissionPhysicsStep(benchmark::State& state) {
  Mission m;
  if (!m.Load()) {
    state.SkipWithError("mission scene or player failed to load");
    return;
  }
  engine::Scene* scene = m.engine->activeScene();
  const float step = m.engine->clock().fixedDeltaTime;
  long allocs = 0;
  int sinceFrame = 0;
  for (auto _ : state) {
    const long before = allocations.load();
    scene->FixedUpdate(step);
    allocs += allocations.load() - before;
    if (++sinceFrame == 3) {  // the frame's own work (view, stances) between steps, untimed
      state.PauseTiming();
      m.engine->Frame(kFrame);
      sinceFrame = 0;
      state.ResumeTiming();
    }
  }
  state.counters["allocs/step"] = benchmark::Counter(double(allocs) / double(state.iterations()));
}
BENCHMARK(BM_MissionPhysicsStep);

void BM_WalkerStep(benchmark::State& state) {
  Mission m;
  if (!m.Load()) {
    state.SkipWithError("mission scene or player failed to load");
    return;
  }
  long allocs = 0;
  for (auto _ : state) {
    const long before = allocations.load();
    m.walker->FixedUpdate();
    allocs += allocations.load() - before;
  }
  state.counters["allocs/step"] = benchmark::Counter(double(allocs) / double(state.iterations()));
}
BENCHMARK(BM_WalkerStep);

}  // namespace

BENCHMARK_MAIN();

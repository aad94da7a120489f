// One frame of the heaviest mission (level 24, 16 targets) with the real
// mission scene loaded headless: the whole engine frame, and the mission
// spine's own share of it (the HUD's read-outs and the controller's checks).
// "allocs/frame" counts heap allocations per iteration; the budget is none.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "flow/GameUI.h"
#include "flow/LevelManager.h"

using bench::allocations;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::unique_ptr<engine::Engine> LoadMission(int level, int warmFrames = 90) {
  auto engine = bench::MissionEngine(level);
  if (!engine->LoadSceneNow(1)) return nullptr;
  // Past start-up and the first countdown tick, into the steady state.
  for (int i = 0; i < warmFrames; ++i) engine->Frame(kFrame);
  return engine;
}

void BM_MissionFrame(benchmark::State& state) {
  auto engine = LoadMission(24);
  if (!engine) {
    state.SkipWithError("mission scene failed to load");
    return;
  }
  long before = allocations.load();
  for (auto _ : state) engine->Frame(kFrame);
  state.counters["allocs/frame"] =
      benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
}
BENCHMARK(BM_MissionFrame);

void BM_HudAndControllerChecks(benchmark::State& state) {
  auto engine = LoadMission(24);
  if (!engine) {
    state.SkipWithError("mission scene failed to load");
    return;
  }
  engine::Scene& scene = *engine->activeScene();
  auto* hud = scene.Find("/HUD")->GetComponent<GameUI>();
  auto* controller = scene.Find("/LevelManager")->GetComponent<LevelManager>();
  long before = allocations.load();
  for (auto _ : state) {
    hud->Update();
    controller->LateUpdate();
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
}
BENCHMARK(BM_HudAndControllerChecks);

// Loading the scene file and waking it, up to the first frame.
void BM_MissionSceneLoad(benchmark::State& state) {
  for (auto _ : state) {
    auto engine = LoadMission(24, 0);
    if (!engine) state.SkipWithError("mission scene failed to load");
  }
}
BENCHMARK(BM_MissionSceneLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

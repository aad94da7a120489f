// One frame of the heaviest mission (level 24, 16 targets) with the real
// mission scene loaded headless: the whole engine frame (the player standing,
// then walking, turning and firing), the same frame with
// every target of every level switched on at once (the stress case), and the
// mission spine's own share of it (the HUD's read-outs and the controller's
// checks). "allocs/frame" counts heap allocations per iteration, at malloc;
// the budget is none.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsScene.h"
#include "flow/GameUI.h"
#include "flow/LevelCatalogue.h"
#include "flow/LevelManager.h"
#include "player/FPSPlayer.h"

using bench::allocations;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Five minutes of play: well inside level 24's time limit, so every measured
// frame is one of a running mission rather than of its fail panel.
constexpr int kSteadyFrames = 18000;

// The soldiers hunt the player and would end the mission on its fail panel
// within the measured frames; the player cannot die, so every frame is one
// of a running fight.
void KeepPlayerAlive(engine::Engine& engine) {
  if (engine::Node* p = engine.activeScene()->FindByName("Player"))
    if (auto* player = p->GetComponent<FPSPlayer>()) player->invulnerable = true;
}

// Thirty seconds in: the soldiers have met the player, and the pools that
// grow to the fight's size (sequence frames, effects) have done so.
std::unique_ptr<engine::Engine> LoadMission(int level, int warmFrames = 1800) {
  bench::InstallNavigation();
  auto engine = bench::MissionEngine(level);
  if (!engine->LoadSceneNow(1)) return nullptr;
  KeepPlayerAlive(*engine);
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
  bench::TraceAllocations(true);
  for (auto _ : state) engine->Frame(kFrame);
  bench::TraceAllocations(false);
  state.counters["allocs/frame"] =
      benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
}
BENCHMARK(BM_MissionFrame)->Unit(benchmark::kMicrosecond)->Iterations(kSteadyFrames)->Repetitions(3);

// The same mission with the player on the move: walking forward, turning
// and holding the trigger, through the shipped bindings as the app feeds them.
void BM_MissionFrameInPlay(benchmark::State& state) {
  bench::InstallNavigation();
  engine::InputSystem input;
  auto engine = bench::MissionEngine(24, &input);
  if (!engine->LoadSceneNow(1)) {
    state.SkipWithError("mission scene failed to load");
    return;
  }
  KeepPlayerAlive(*engine);
  input.Hold("Forward");
  input.Hold("Fire");
  input.SetAxis("Mouse X", 0.05f);
  // Twenty seconds on the move first: the player has met the walls by then,
  // and the physics library's own lists have grown to their working size.
  for (int i = 0; i < 1200; ++i) engine->Frame(kFrame);
  long before = allocations.load();
  bench::TraceAllocations(true);
  for (auto _ : state) engine->Frame(kFrame);
  bench::TraceAllocations(false);
  state.counters["allocs/frame"] =
      benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
}
BENCHMARK(BM_MissionFrameInPlay)->Unit(benchmark::kMicrosecond)->Iterations(kSteadyFrames)->Repetitions(3);

// Level 24 loaded, then the target groups of all the other levels placed and
// switched on as their own missions would, so every target patrols at once.
void BM_AllTargetsFrame(benchmark::State& state) {
  auto engine = LoadMission(24);
  if (!engine) {
    state.SkipWithError("mission scene failed to load");
    return;
  }
  auto* controller = engine->activeScene()->Find("/LevelManager")->GetComponent<LevelManager>();
  int targets = 0;
  for (int level = LevelCatalogue::kFirstLevel; level <= LevelCatalogue::kLastLevel; ++level) {
    engine::Node* group = controller->TargetGroup(level);
    if (!group) continue;
    if (level != 24) controller->SpawnEnemies(level);
    for (int i = 0; i < group->childCount(); ++i) targets += group->child(i)->activeInHierarchy() ? 1 : 0;
  }
  for (int i = 0; i < 1800; ++i) engine->Frame(kFrame);
  long before = allocations.load();
  bench::TraceAllocations(true);
  for (auto _ : state) engine->Frame(kFrame);
  bench::TraceAllocations(false);
  state.counters["allocs/frame"] =
      benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
  state.counters["targets"] = targets;
  state.counters["colliders"] = engine::PhysicsScene::Of(*engine->activeScene()).colliderCount();
}
BENCHMARK(BM_AllTargetsFrame)->Unit(benchmark::kMicrosecond)->Iterations(kSteadyFrames)->Repetitions(3);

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

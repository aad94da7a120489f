// The soldiers' share of the simulation frame, on the real mission scene
// loaded headless (logic, physics, crowd and AI; nothing is drawn):
//   - mission 24 with its 16 targets idle (patrolling, the player far away)
//     and with all of them hunting the player, who cannot die;
//   - all 191 targets of the scene switched on and patrolling at once.
// "allocs/frame" counts heap allocations per frame; the budget in combat is
// none. Budgets: mission 24 in combat <= 0.5 ms, 191 active <= 4 ms.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <memory>
#include <vector>

#include "enemies/AI.h"
#include "enemies/NPCAttack.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"
#include "flow/LevelManager.h"
#include "player/FPSPlayer.h"

using bench::allocations;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void Run(const char* line) {
  engine::Console::Execute(line, [](const std::string&) {});
}

std::unique_ptr<engine::Engine> LoadMission(int level) {
  bench::InstallNavigation();
  auto engine = bench::MissionEngine(level);
  if (!engine->LoadSceneNow(1)) return nullptr;
  engine->Frame(kFrame);
  if (engine::Node* p = engine->activeScene()->FindByName("Player"))
    if (auto* player = p->GetComponent<FPSPlayer>()) player->invulnerable = true;
  return engine;
}

std::vector<AI*> Targets(engine::Scene& scene, int level) {
  std::vector<AI*> out;
  engine::Node* group = scene.Find("/LevelManager")->child(level - 1);
  for (int i = 0; i < group->childCount(); ++i)
    if (AI* ai = group->child(i)->GetComponent<AI>()) out.push_back(ai);
  return out;
}

int ShotsFired(const std::vector<AI*>& soldiers) {
  int shots = 0;
  for (AI* ai : soldiers)
    if (NPCAttack* a = ai->attack()) shots += a->shotsTotal;
  return shots;
}

// Also reports how many shots the soldiers fired per game second of the
// measured frames, to show they were really fighting.
void Measure(benchmark::State& state, engine::Engine& engine, const std::vector<AI*>& soldiers) {
  const int shotsBefore = ShotsFired(soldiers);
  const long before = allocations.load();
  bench::TraceAllocations(true);
  for (auto _ : state) engine.Frame(kFrame);
  bench::TraceAllocations(false);
  state.counters["allocs/frame"] =
      benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
  state.counters["shots/s"] = double(ShotsFired(soldiers) - shotsBefore) / (state.iterations() * kFrame);
}

void BM_Mission24Idle(benchmark::State& state) {
  auto engine = LoadMission(24);
  if (!engine) return state.SkipWithError("mission scene failed to load");
  // Far from every target of level 24: they patrol and see no one.
  Run("teleport 95 0 95");
  for (int i = 0; i < 1800; ++i) engine->Frame(kFrame);
  Measure(state, *engine, Targets(*engine->activeScene(), 24));
}
BENCHMARK(BM_Mission24Idle);

void BM_Mission24Combat(benchmark::State& state) {
  auto engine = LoadMission(24);
  if (!engine) return state.SkipWithError("mission scene failed to load");
  const std::vector<AI*> targets = Targets(*engine->activeScene(), 24);
  for (AI* ai : targets) {
    ai->huntPlayer = true;
    ai->SpawnNPC();
  }
  // Into the steady fight: every target running, turning and shooting.
  for (int i = 0; i < 5400; ++i) engine->Frame(kFrame);
  Measure(state, *engine, targets);
}
BENCHMARK(BM_Mission24Combat);

void BM_AllTargetsPatrolling(benchmark::State& state) {
  auto engine = LoadMission(24);
  if (!engine) return state.SkipWithError("mission scene failed to load");
  engine::Scene& scene = *engine->activeScene();
  auto* controller = scene.Find("/LevelManager")->GetComponent<LevelManager>();
  std::vector<AI*> all;
  // Each level's targets on the first points of their routes, switched on,
  // as the controller does for the level being played.
  for (int level = 1; level <= 24; ++level) {
    if (level != 24) controller->SpawnEnemies(level);
    for (AI* ai : Targets(scene, level)) all.push_back(ai);
  }
  Run("teleport 95 0 95");
  for (int i = 0; i < 1800; ++i) engine->Frame(kFrame);
  int active = 0;
  for (AI* ai : all) active += ai->state == AIState::Patrol;
  state.counters["patrolling"] = active;
  Measure(state, *engine, all);
}
BENCHMARK(BM_AllTargetsPatrolling);

}  // namespace

BENCHMARK_MAIN();

// Twenty explosives blowing up in one frame of the mission (each blast
// gathering the others, testing its line to each and setting them off),
// against the frame just before, when they stand armed and still. A fresh
// ring is built for every iteration, outside the timing.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "weapons/ExplosiveObject.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRing = 20;
const engine::Vec3 kCentre{70, 0.6f, -85};

std::vector<ExplosiveObject*> BuildRing(engine::Engine& e, int round) {
  engine::Scene* scene = e.activeScene();
  std::vector<ExplosiveObject*> ring;
  for (int i = 0; i < kRing; ++i) {
    engine::Node* n = scene->CreateNode("Bench Barrel " + std::to_string(round) + "." + std::to_string(i));
    const float a = 6.2831853f * float(i) / kRing;
    n->SetPosition(kCentre + engine::Vec3(2.5f * std::cos(a), 0, 2.5f * std::sin(a)));
    n->AddComponent<engine::BoxCollider>()->size = engine::Vec3(0.8f, 1.2f, 0.8f);
    ring.push_back(n->AddComponent<ExplosiveObject>());
  }
  engine::Physics::SyncTransforms();
  e.Frame(kFrame);  // start-up of the new objects
  for (ExplosiveObject* x : ring) {
    x->damageDelay = kFrame * 1.5f;  // all go off in the same frame, the second from now
    x->ApplyDamage(x->hitPoints);
  }
  return ring;
}

void Run(benchmark::State& state, bool blastFrame) {
  auto engine = bench::MissionEngine(1);
  if (!engine->LoadSceneNow(1)) {
    state.SkipWithError("mission scene failed to load");
    return;
  }
  for (int i = 0; i < 90; ++i) engine->Frame(kFrame);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<ExplosiveObject*> ring = BuildRing(*engine, round++);
    if (blastFrame) engine->Frame(kFrame);  // the frame before
    state.ResumeTiming();
    engine->Frame(kFrame);
    state.PauseTiming();
    if (!blastFrame) engine->Frame(kFrame);
    if (ring.front()->state() != ExplosiveObject::State::Exploded) state.SkipWithError("the ring did not go off");
    for (ExplosiveObject* x : ring) x->node().Destroy();
    engine->Frame(kFrame);
    state.ResumeTiming();
  }
}

void BM_FrameBeforeChain(benchmark::State& state) { Run(state, false); }
void BM_ChainOfTwentyInOneFrame(benchmark::State& state) { Run(state, true); }

}  // namespace

BENCHMARK(BM_FrameBeforeChain)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_ChainOfTwentyInOneFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);

BENCHMARK_MAIN();

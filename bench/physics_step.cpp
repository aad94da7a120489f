// One physics step of a mission-sized world: a floor, ~300 static boxes,
// a few trigger volumes, and ~30 dynamic bodies (props, projectiles, the
// player capsule) kept in motion. Contact events are built every step, as
// the scene bridge needs them.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 50;
// Dynamic bodies are thrown again this often, so most steps have moving,
// colliding bodies rather than a world asleep.
constexpr int kRelaunchSteps = 150;

struct Lcg {
  uint32_t state = 777;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24);
  }
  float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

struct Mission {
  PhysicsWorld world;
  std::vector<BodyId> dynamic;
  std::vector<Vec3> starts;
  Lcg rng;

  Mission() {
    BodyDesc floor;
    floor.shape = ShapeDesc::Box(Vec3(60, 0.5f, 60));
    floor.position = Vec3(0, -0.5f, 0);
    world.CreateBody(floor);
    for (int i = 0; i < 300; ++i) {
      BodyDesc d;
      d.shape = ShapeDesc::Box(Vec3(rng.Range(0.3f, 2), rng.Range(0.3f, 3), rng.Range(0.3f, 2)));
      d.position = Vec3(rng.Range(-50, 50), d.shape.halfExtents.y, rng.Range(-50, 50));
      d.layer = i % 10 == 0 ? 1 : 0;
      world.CreateBody(d);
    }
    for (int i = 0; i < 8; ++i) {
      BodyDesc d;
      d.shape = ShapeDesc::Sphere(2);
      d.position = Vec3(rng.Range(-20, 20), 1, rng.Range(-20, 20));
      d.trigger = true;
      world.CreateBody(d);
    }
    for (int i = 0; i < 30; ++i) {
      BodyDesc d;
      switch (i % 3) {
        case 0: d.shape = ShapeDesc::Box(Vec3(0.4f)); break;
        case 1: d.shape = ShapeDesc::Sphere(0.3f); break;
        default: d.shape = ShapeDesc::Capsule(0.4f, 2); break;
      }
      d.mass = i % 3 == 2 ? 80 : 5;
      d.freezeRotation = i % 3 == 2;
      d.position = Vec3(rng.Range(-15, 15), rng.Range(1, 6), rng.Range(-15, 15));
      dynamic.push_back(world.CreateBody(d));
      starts.push_back(d.position);
    }
  }

  void Relaunch() {
    for (size_t i = 0; i < dynamic.size(); ++i) {
      world.SetPose(dynamic[i], starts[i], Quat(1, 0, 0, 0));
      world.SetVelocity(dynamic[i], Vec3(rng.Range(-4, 4), rng.Range(0, 3), rng.Range(-4, 4)));
    }
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Mission m;
  m.Relaunch();
  int step = 0;
  size_t events = 0;
  for (auto _ : state) {
    if (++step % kRelaunchSteps == 0) m.Relaunch();
    m.world.Step(kStep);
    events += m.world.Events().size();
  }
  state.counters["events/step"] = double(events) / double(state.iterations());
}

// The same world once everything has settled and fallen asleep.
void BM_PhysicsStepResting(benchmark::State& state) {
  Mission m;
  for (int i = 0; i < 500; ++i) m.world.Step(kStep);
  for (auto _ : state) m.world.Step(kStep);
}

BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepResting)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

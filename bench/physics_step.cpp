// One physics step of a mission-sized world: a floor, ~300 static boxes,
// a few trigger volumes, and ~30 dynamic bodies (props, projectiles, the
// player capsule) kept in motion. Contact events are built every step. The
// same world is then stepped through the scene bridge (colliders on nodes,
// poses written back, callbacks delivered). Heap allocations per step are
// counted: the budget is none once the world has warmed up.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

using bench::allocations;

using namespace engine;

namespace {

// Measures fixed steps in three situations: bodies in motion, a world left to rest, and the scene
// layer driving the physics. Mission creates its bodies straight in a PhysicsWorld, while
// MissionScene sets up a matching layout from nodes and components. Each benchmark builds its own
// world and runs it for a while before timing. The two moving ones read the shared allocation
// counter only after that, so set-up and warm-up stay out of allocs/step.
constexpr float kStep = 1.0f / 50;
// Dynamic bodies are thrown again this often, so most steps have moving,
// colliding bodies rather than a world asleep.
constexpr int kRelaunchSteps = 150;


struct Mission {
  PhysicsWorld world;
  std::vector<BodyId> dynamic;
  std::vector<Vec3> starts;
  // Used for the layout first and for the throws afterwards, so adding a draw to the constructor
  // changes every later launch as well.
  engine::Random rng{777};

  Mission() {
    BodyDesc floor;
    floor.shape = ShapeDesc::Box(Vec3(60, 0.5f, 60));
    floor.position = Vec3(0, -0.5f, 0);
    world.CreateBody(floor);
    for (int i = 0; i < 300; ++i) {
      BodyDesc d;
      d.shape = ShapeDesc::Box(Vec3(rng.Range(0.3f, 2.0f), rng.Range(0.3f, 3.0f), rng.Range(0.3f, 2.0f)));
      d.position = Vec3(rng.Range(-50.0f, 50.0f), d.shape.halfExtents.y, rng.Range(-50.0f, 50.0f));
      d.layer = i % 10 == 0 ? 1 : 0;
      world.CreateBody(d);
    }
    for (int i = 0; i < 8; ++i) {
      BodyDesc d;
      d.shape = ShapeDesc::Sphere(2);
      d.position = Vec3(rng.Range(-20.0f, 20.0f), 1, rng.Range(-20.0f, 20.0f));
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
      // The remainder picks shape and mass together: i = 2, 5, 8 and so on are the ten upright
      // capsules of mass 80, and the other twenty are boxes and spheres of mass 5.
      d.mass = i % 3 == 2 ? 80 : 5;
      d.freezeRotation = i % 3 == 2;
      d.position = Vec3(rng.Range(-15.0f, 15.0f), rng.Range(1.0f, 6.0f), rng.Range(-15.0f, 15.0f));
      dynamic.push_back(world.CreateBody(d));
      // Pushed together with the body id, so index i means the same body in both lists; Relaunch
      // depends on that.
      starts.push_back(d.position);
    }
  }

  // Puts each body back at its start, upright, with a new random velocity. The generator runs on,
  // so successive launches differ and do not replay one set of collisions.
  void Relaunch() {
    for (size_t i = 0; i < dynamic.size(); ++i) {
      world.SetPose(dynamic[i], starts[i], Quat(1, 0, 0, 0));
      world.SetVelocity(dynamic[i], Vec3(rng.Range(-4.0f, 4.0f), rng.Range(0.0f, 3.0f), rng.Range(-4.0f, 4.0f)));
    }
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Mission m;
  m.Relaunch();
  // 300 steps are six simulated seconds following a single launch.
  for (int i = 0; i < 2 * kRelaunchSteps; ++i) m.world.Step(kStep);  // warm up the library's pools
  int step = 0;
  size_t events = 0;
  long before = allocations.load();
  for (auto _ : state) {
    // Counting up before the test puts the first relaunch on step 150, three simulated seconds in,
    // not on the first step. Its cost is part of the measured time.
    if (++step % kRelaunchSteps == 0) m.Relaunch();
    m.world.Step(kStep);
    events += m.world.Events().size();
  }
  state.counters["events/step"] = double(events) / double(state.iterations());
  state.counters["allocs/step"] = double(allocations.load() - before) / double(state.iterations());
}

// The same world once everything has settled and fallen asleep.
void BM_PhysicsStepResting(benchmark::State& state) {
  Mission m;
  // Ten simulated seconds with no Relaunch: the bodies just drop from their starting heights of 1
  // to 6.
  for (int i = 0; i < 500; ++i) m.world.Step(kStep);
  for (auto _ : state) m.world.Step(kStep);
}

// The mission as scene nodes with collider components.
struct MissionScene {
  Scene scene{"bench", 1};
  // Members are initialised in declaration order, so this must stay below scene, which it is
  // obtained from.
  PhysicsScene& physics = PhysicsScene::Of(scene);
  std::vector<Node*> dynamic;
  std::vector<Vec3> starts;
  engine::Random rng{777};

  MissionScene() {
    Node* level = scene.CreateNode("Level");
    Node* floor = scene.CreateNode("Floor", level);
    floor->SetPosition(Vec3(0, -0.5f, 0));
    // Colliders take full sizes where ShapeDesc::Box takes half extents: 120 by 1 by 120 here is
    // the 60, 0.5, 60 floor of Mission.
    floor->AddComponent<BoxCollider>()->size = Vec3(120, 1, 120);
    for (int i = 0; i < 300; ++i) {
      Node* n = scene.CreateNode("Block", level);
      Vec3 size(rng.Range(0.6f, 4.0f), rng.Range(0.6f, 6.0f), rng.Range(0.6f, 4.0f));
      // Half the full height puts the block's base at y = 0, on top of the floor.
      n->SetPosition(Vec3(rng.Range(-50.0f, 50.0f), size.y * 0.5f, rng.Range(-50.0f, 50.0f)));
      n->layer = i % 10 == 0 ? 1 : 0;
      n->AddComponent<BoxCollider>()->size = size;
    }
    for (int i = 0; i < 8; ++i) {
      Node* n = scene.CreateNode("Zone", level);
      n->SetPosition(Vec3(rng.Range(-20.0f, 20.0f), 1, rng.Range(-20.0f, 20.0f)));
      auto* s = n->AddComponent<SphereCollider>();
      s->radius = 2;
      s->isTrigger = true;
    }
    for (int i = 0; i < 30; ++i) {
      Node* n = scene.CreateNode("Prop");
      Vec3 at(rng.Range(-15.0f, 15.0f), rng.Range(1.0f, 6.0f), rng.Range(-15.0f, 15.0f));
      n->SetPosition(at);
      switch (i % 3) {
        case 0: n->AddComponent<BoxCollider>()->size = Vec3(0.8f); break;
        case 1: n->AddComponent<SphereCollider>()->radius = 0.3f; break;
        default: n->AddComponent<CapsuleCollider>()->radius = 0.4f; break;
      }
      auto* rb = n->AddComponent<RigidBody>();
      rb->mass = i % 3 == 2 ? 80 : 5;
      rb->freezeRotation = i % 3 == 2;
      dynamic.push_back(n);
      starts.push_back(at);
    }
    // Called once the nodes and components are complete, so the scene starts with their sizes,
    // masses and layers already set.
    scene.Begin();
  }

  void Relaunch() {
    for (size_t i = 0; i < dynamic.size(); ++i) {
      // Goes through the node and its RigidBody, not the physics world, so the measured steps
      // include carrying these changes across the bridge.
      dynamic[i]->SetPositionAndRotation(starts[i], Quat(1, 0, 0, 0));
      dynamic[i]->GetComponent<RigidBody>()->SetVelocity(
          Vec3(rng.Range(-4.0f, 4.0f), rng.Range(0.0f, 3.0f), rng.Range(-4.0f, 4.0f)));
    }
  }
};

void BM_PhysicsSceneStep(benchmark::State& state) {
  MissionScene m;
  m.Relaunch();
  for (int i = 0; i < 2 * kRelaunchSteps; ++i) m.scene.FixedUpdate(kStep);
  int step = 0;
  // Taken after the warm-up; an earlier reading would charge the building of the scene to the
  // steps.
  long before = allocations.load();
  for (auto _ : state) {
    if (++step % kRelaunchSteps == 0) m.Relaunch();
    m.scene.FixedUpdate(kStep);
  }
  state.counters["allocs/step"] = double(allocations.load() - before) / double(state.iterations());
}

BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepResting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsSceneStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

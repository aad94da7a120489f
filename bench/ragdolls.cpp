// Sixteen soldiers' ragdolls falling and settling at once: one physics
// step of the scene in the second after they are killed, when every part
// is awake and the joints work hardest. The bodies use the soldier
// prefab's parts and joints. "steps" counts the measured steps.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/RigidBody.h"

namespace {

struct Part {
  const char* name;
  const char* parent;
  engine::Vec3 head, size, center;
  float mass;
};

const Part kParts[] = {
    {"Hips", nullptr, {0, 0.98f, 0}, {0.34f, 0.24f, 0.22f}, {0, -0.02f, 0}, 8},
    {"Chest", "Hips", {0, 1.30f, 0}, {0.38f, 0.40f, 0.24f}, {0, 0.04f, 0}, 8},
    {"Head", "Chest", {0, 1.60f, 0.01f}, {0.2f, 0.25f, 0.22f}, {0, 0.11f, 0.01f}, 4},
    {"UpperArm.L", "Chest", {-0.21f, 1.45f, 0}, {0.11f, 0.30f, 0.11f}, {-0.01f, -0.15f, 0}, 3},
    {"LowerArm.L", "UpperArm.L", {-0.23f, 1.16f, 0}, {0.09f, 0.34f, 0.09f}, {0, -0.17f, 0}, 2.5f},
    {"UpperArm.R", "Chest", {0.21f, 1.45f, 0}, {0.11f, 0.30f, 0.11f}, {0.01f, -0.15f, 0}, 3},
    {"LowerArm.R", "UpperArm.R", {0.23f, 1.16f, 0}, {0.09f, 0.34f, 0.09f}, {0, -0.17f, 0}, 2.5f},
    {"UpperLeg.L", "Hips", {-0.10f, 0.94f, 0}, {0.15f, 0.43f, 0.15f}, {0, -0.215f, 0}, 6},
    {"LowerLeg.L", "UpperLeg.L", {-0.10f, 0.51f, 0.01f}, {0.12f, 0.48f, 0.14f}, {0, -0.23f, 0.02f}, 4},
    {"UpperLeg.R", "Hips", {0.10f, 0.94f, 0}, {0.15f, 0.43f, 0.15f}, {0, -0.215f, 0}, 6},
    {"LowerLeg.R", "UpperLeg.R", {0.10f, 0.51f, 0.01f}, {0.12f, 0.48f, 0.14f}, {0, -0.23f, 0.02f}, 4},
};

struct Field {
  std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>("ragdolls", 1);
  std::vector<engine::Ragdoll*> ragdolls;

  Field() {
    engine::PhysicsScene::Of(*scene);
    engine::Node* ground = scene->CreateNode("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {60, 1, 60};
    for (int i = 0; i < 16; ++i) {
      engine::Node* root = scene->CreateNode("Soldier");
      root->SetPositionAndRotation({float(i % 4) * 2.5f, 0, float(i / 4) * 2.5f},
                                   engine::EulerDegrees({0, float(i) * 37.0f, 0}));
      std::vector<engine::Node*> made;
      for (const Part& p : kParts) {
        engine::Node* parent = root;
        for (size_t k = 0; k < made.size(); ++k)
          if (p.parent && made[k]->name() == p.parent) parent = made[k];
        engine::Node* n = scene->CreateNode(p.name, parent);
        n->SetPositionAndRotation(root->TransformPoint(p.head), root->rotation());
        auto* box = n->AddComponent<engine::BoxCollider>();
        box->size = p.size;
        box->center = p.center;
        auto* rb = n->AddComponent<engine::RigidBody>();
        rb->mass = p.mass;
        rb->isKinematic = true;
        made.push_back(n);
      }
      ragdolls.push_back(root->AddComponent<engine::Ragdoll>());
    }
    scene->Begin();
    Step();
    for (size_t i = 0; i < ragdolls.size(); ++i)
      ragdolls[i]->Activate(engine::Vec3(float(i % 3) * 10 - 10, 0, 20), ragdolls[i]->node().position() + engine::Vec3(0, 1.4f, 0));
  }
  void Step() {
    scene->RunPendingStarts();
    scene->FixedUpdate(0.02f);
  }
};

void BM_RagdollsSettling(benchmark::State& state) {
  auto field = std::make_unique<Field>();
  int step = 0;
  long steps = 0;
  for (auto _ : state) {
    if (step == 50) {  // a second later: kill them all again
      state.PauseTiming();
      field = std::make_unique<Field>();
      step = 0;
      state.ResumeTiming();
    }
    field->Step();
    ++step;
    ++steps;
  }
  state.counters["steps"] = double(steps);
  state.counters["ragdolls"] = 16;
}
BENCHMARK(BM_RagdollsSettling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

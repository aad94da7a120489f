// Sixteen soldiers' ragdolls falling and settling at once: one physics
// step of the scene in the second after they are killed, when every part
// is awake and the joints work hardest. The bodies use the soldier
// prefab's parts and joints. "steps" counts the measured steps.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "tests/support/HumanoidParts.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/RigidBody.h"

namespace {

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
      testsupport::AddHumanoidParts(*scene, *root, *root, 0);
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

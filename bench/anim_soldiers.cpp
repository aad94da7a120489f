// Animation of a full mission's soldiers: 191 skinned models, each with its
// controller, cycling through idle, walk, run and shooting, evaluated every
// frame (their bones written as nodes), plus the joint matrices the
// renderer takes for each. "allocs/frame" counts heap allocations at malloc
// and must stay 0.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "engine/anim/Animator.h"
#include "engine/anim/SkinnedModel.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace {

struct Crowd {
  std::unique_ptr<engine::Engine> engine;
  std::vector<engine::Animator*> animators;
  std::vector<engine::SkinnedModel*> models;

  Crowd() {
    engine::Engine::Options o;
    o.contentDir = LONGSHOT_CONTENT_DIR;
    engine = std::make_unique<engine::Engine>(std::move(o));
    engine::Scene* scene = engine->SetScene(std::make_unique<engine::Scene>("bench", 1));
    scene->Begin();
    for (int i = 0; i < 191; ++i) {
      engine::Node* root = scene->CreateNode("Soldier " + std::to_string(i));
      root->SetPosition({float(i % 14) * 3.0f, 0, float(i / 14) * 3.0f});
      engine::Node* model = root->CreateChild("Model");
      model->SetActive(false);
      auto* skinned = model->AddComponent<engine::SkinnedModel>();
      skinned->model = "models/Soldier.gltf";
      skinned->createRenderers = false;
      auto* animator = model->AddComponent<engine::Animator>();
      animator->controller = "anim/Soldier.controller.json";
      model->SetActive(true);
      animators.push_back(animator);
      models.push_back(skinned);
    }
    engine->Frame(1.0f / 60);
  }

  // Every soldier changes what it does now and then, as patrols and fights do.
  void Drive(long frame) {
    for (size_t i = 0; i < animators.size(); ++i) {
      const long phase = (frame + long(i) * 7) % 240;
      if (phase == 0) animators[i]->SetInt("AnimState", int((i + size_t(frame / 240)) % 4));
      if (phase == 120 && i % 3 == 0) animators[i]->SetTrigger("Attack");
    }
  }
};

void BM_AnimateSoldiers(benchmark::State& state) {
  Crowd crowd;
  long frame = 0;
  // Warm up: every state and transition once, so bindings are made.
  for (; frame < 1000; ++frame) {
    crowd.Drive(frame);
    crowd.engine->Frame(1.0f / 60);
  }
  const long before = bench::allocations.load();
  long frames = 0;
  for (auto _ : state) {
    crowd.Drive(frame++);
    crowd.engine->Frame(1.0f / 60);
    for (engine::SkinnedModel* m : crowd.models) benchmark::DoNotOptimize(m->SkinPalette().data());
    ++frames;
  }
  state.counters["allocs/frame"] = double(bench::allocations.load() - before) / double(std::max(1L, frames));
  state.counters["soldiers"] = double(crowd.animators.size());
}
BENCHMARK(BM_AnimateSoldiers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

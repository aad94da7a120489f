// The baked sky light's cost on the CPU: the mission map's first frame
// with the map baked (as a scene's first rendered frame does) against the
// same frame without it; the difference is the bake. Headless: the frame
// builder needs no GL context.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/SceneFrame.h"

namespace {

void FirstFrame(benchmark::State& state, bool bake) {
  bench::InstallNavigation();
  auto engine = bench::MissionEngine(3);
  if (!engine->LoadSceneNow(1)) {
    state.SkipWithError("the mission does not load");
    return;
  }
  for (int i = 0; i < 2; ++i) engine->Frame(1.0f / 60.0f);
  engine::RenderAssets assets(LONGSHOT_CONTENT_DIR);
  engine::SceneFrame frame;
  for (auto _ : state) {
    // A builder of its own each time: nothing kept from the last frame.
    engine::SceneFrameBuilder builder(assets.materials, assets.meshes, assets.pictures);
    builder.SetLimits(engine::kMaxLights, true, bake);
    builder.Build(*engine->activeScene(), 1, frame);
    benchmark::DoNotOptimize(frame.ambientOcclusion.map);
  }
  if (bake && frame.ambientOcclusion.map) {
    state.counters["texels"] = double(frame.ambientOcclusion.map->width() * frame.ambientOcclusion.map->height());
  }
}

void BM_MissionFirstFrameBaked(benchmark::State& state) { FirstFrame(state, true); }
void BM_MissionFirstFrameUnbaked(benchmark::State& state) { FirstFrame(state, false); }

}  // namespace

BENCHMARK(BM_MissionFirstFrameBaked)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);
BENCHMARK(BM_MissionFirstFrameUnbaked)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

BENCHMARK_MAIN();

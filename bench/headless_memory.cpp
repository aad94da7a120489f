// Peak resident memory of a headless mission run: the heaviest level loaded
// and played for 30 s of game time with the player walking and the soldiers
// patrolling. Reported as the counter "peak_rss_MiB" (getrusage ru_maxrss of
// the whole process, so it includes the benchmark harness).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include <sys/resource.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/PrefStore.h"
#include "engine/core/SceneFile.h"
#include "engine/input/Input.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void BM_HeadlessMissionPeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    engine::InputSystem input;
    auto engine = bench::MissionEngine(24, &input);
    if (!engine->LoadSceneNow(1)) {
      state.SkipWithError("mission scene failed to load");
      return;
    }
    input.Hold("Forward");
    input.SetAxis("Mouse X", 0.05f);
    for (int i = 0; i < int(30 / kFrame); ++i) engine->Frame(kFrame);
  }
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_HeadlessMissionPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

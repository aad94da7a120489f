// Peak resident memory of a mission run, headless and rendered: the
// heaviest level loaded and played for 30 s of game time with the player
// walking and turning and the soldiers patrolling. The rendered run draws
// every frame offscreen at 1280x720 on the Medium preset (the window's
// default) after loading every picture and mesh of the content, so its
// figure holds all the art the game could draw at once. Each run is made in
// a child process of its own, so one does not count in the other's peak;
// the counter "peak_rss_MiB" is the child's getrusage ru_maxrss (which
// includes what it inherited from the harness).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/PrefStore.h"
#include "engine/core/SceneFile.h"
#include "engine/input/Input.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderQuality.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSeconds = 30;

// Runs `run` in a child process; its peak resident memory in MiB, or a
// negative number when it failed.
double PeakRssOfChild(const std::function<bool()>& run) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(run() ? 0 : 1);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void Play(engine::Engine& engine, engine::InputSystem& input, const std::function<void()>& afterFrame) {
  input.Hold("Forward");
  input.SetAxis("Mouse X", 0.05f);
  for (int i = 0; i < int(kSeconds / kFrame); ++i) {
    engine.Frame(kFrame);
    afterFrame();
  }
}

bool HeadlessRun() {
  bench::InstallNavigation();
  engine::InputSystem input;
  auto engine = bench::MissionEngine(24, &input);
  if (!engine->LoadSceneNow(1)) return false;
  Play(*engine, input, [] {});
  return true;
}

// Every picture and mesh file of the content, through the device's own
// libraries, as if all of it were in view.
void LoadAllArt(engine::RenderAssets& assets) {
  namespace fs = std::filesystem;
  const fs::path content = LONGSHOT_CONTENT_DIR;
  for (const auto& e : fs::recursive_directory_iterator(content / "pictures")) {
    if (!e.is_regular_file() || e.path().extension() != ".png") continue;
    fs::path rel = fs::relative(e.path(), content / "pictures");
    rel.replace_extension();
    assets.pictures.Get(rel.generic_string());
  }
  for (const auto& e : fs::directory_iterator(content / "meshes"))
    if (e.is_regular_file() && e.path().extension() == ".obj") assets.meshes.Get(e.path().stem().string());
}

bool RenderedRun() {
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  bench::InstallNavigation();
  engine::InputSystem input;
  auto engine = bench::MissionEngine(24, &input);
  engine::RenderOptions o;
  o.mode = engine::RenderMode::Offscreen;
  o.contentDir = LONGSHOT_CONTENT_DIR;
  o.quality = engine::RenderQuality::For(engine::GraphicsPreset::Medium);
  std::string error;
  auto device = engine::RenderDevice::Create(o, &error);
  if (!device) {
    std::fprintf(stderr, "no GL context: %s\n", error.c_str());
    return false;
  }
  engine->SetService<engine::RenderDevice>(device.get());
  if (!engine->LoadSceneNow(1)) return false;
  LoadAllArt(device->assets());
  Play(*engine, input, [&] {
    device->RenderFrame(engine->activeScene(), 1);
    device->Present();
  });
  device->WaitForGpu();
  return true;
}

void Report(benchmark::State& state, bool (*run)()) {
  double peak = -1;
  for (auto _ : state) peak = PeakRssOfChild(run);
  if (peak < 0) {
    state.SkipWithError("the run failed");
    return;
  }
  state.counters["peak_rss_MiB"] = peak;
}

void BM_HeadlessMissionPeakMemory(benchmark::State& state) { Report(state, HeadlessRun); }
void BM_RenderedMissionPeakMemory(benchmark::State& state) { Report(state, RenderedRun); }
BENCHMARK(BM_HeadlessMissionPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderedMissionPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Whole rendered frames of the mission map at 1280x720 on the software
// rasteriser, for each graphics preset and a set of fixed views a player
// meets: the open field, the training yard, inside a house, over the pond,
// sixteen soldiers in sight, a firefight with its flashes, tracers and
// impacts, the main menu over its backdrop, and the scoped rifle's view.
// Each iteration is one game frame and its
// draw as a window's (the same commands and the same wait for the frame
// before; only the swap is left out). The budget is 16.7 ms (60 fps) with two
// rasteriser threads (LP_NUM_THREADS=2, set here unless the caller chose).
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderQuality.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct View {
  const char* name;
  int level;
  std::vector<std::string> lines;  // console lines that set the view up
  std::vector<std::string> before = {};  // console lines run before the scene loads (the saved game)
  int scene = 1;                         // build index: 0 the menu, 1 the mission
};

const std::vector<View>& Views() {
  static const std::vector<View> views = {
      {"field", 3, {}},
      {"yard",
       3,
       {"teleport -46 0 30", "set \"/Player Root/Camera Rig\" SmoothMouseLook.rotationX 20",
        "set \"/Player Root/Camera Rig\" SmoothMouseLook.rotationY 5"}},
      {"house",
       3,
       {"teleport -12 0 8", "set \"/Player Root/Camera Rig\" SmoothMouseLook.rotationX 160",
        "set \"/Player Root/Camera Rig\" SmoothMouseLook.rotationY 0"}},
      {"pond",
       3,
       {"teleport 50 0 -36", "set \"/Player Root/Camera Rig\" SmoothMouseLook.rotationX 180",
        "set \"/Player Root/Camera Rig\" SmoothMouseLook.rotationY -25"}},
      {"soldiers", 24, {}},
      // Every soldier of the level hears the shots and comes; the rifle
      // keeps firing into the yard, so flashes, tracers, marks and shells
      // are on screen.
      {"firefight",
       24,
       {"set \"/Player Root/Camera Rig\" SmoothMouseLook.rotationY 8", "gunfire", "input hold Fire"},
       {"pref string Weapon3 Unlocked", "pref int WeaponId 3"}},
      {"menu", 1, {}, {}, 0},
      {"scoped",
       3,
       {"input tap Zoom", "set \"/Player Root/Camera Rig\" SmoothMouseLook.rotationY 2"},
       {"pref string Weapon2 Unlocked", "pref int WeaponId 2"}},
  };
  return views;
}

// CPU time of every thread of the process so far: the rasteriser's threads
// and ours. On a busy machine it moves far less than the wall-clock time.
double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

bool RunLines(benchmark::State& state, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const auto r = engine::Console::Execute(line, [](const std::string&) {});
    if (!r.ok) {
      state.SkipWithError((line + ": " + r.error).c_str());
      return false;
    }
  }
  return true;
}

void BM_RenderView(benchmark::State& state, const View& view, engine::GraphicsPreset preset) {
  // The soldiers walk the shipped navigation mesh, so they stand where
  // they would in the game.
  bench::InstallNavigation();
  engine::InputSystem input;
  auto engine = bench::MissionEngine(view.level, &input);
  engine::RenderOptions o;
  o.mode = engine::RenderMode::Offscreen;
  o.contentDir = LONGSHOT_CONTENT_DIR;
  o.quality = engine::RenderQuality::For(preset);
  std::string error;
  auto device = engine::RenderDevice::Create(o, &error);
  if (!device) {
    state.SkipWithError(("no GL context: " + error).c_str());
    return;
  }
  engine->SetService<engine::RenderDevice>(device.get());
  if (!RunLines(state, view.before)) return;
  if (!engine->LoadSceneNow(view.scene)) {
    state.SkipWithError("scene failed to load");
    return;
  }
  // Past the level's fade-in, then onto the view.
  for (int i = 0; i < 150; ++i) engine->Frame(kFrame);
  if (!RunLines(state, view.lines)) return;
  // The game's own update (physics, soldiers, weapons) is timed apart, so
  // the render's share of the frame can be told from the simulation's.
  double simulationMs = 0;
  auto draw = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    engine->Frame(kFrame);
    simulationMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    device->RenderFrame(engine->activeScene(), 1);
    device->Present();
  };
  // The kept shadow map and every texture are made on the first frames.
  for (int i = 0; i < 20; ++i) draw();
  device->WaitForGpu();
  const double cpu0 = ProcessCpuMs();
  simulationMs = 0;
  // Each frame waits for the one before once it is built, as in a window;
  // the last is waited for within the time.
  int64_t left = state.max_iterations;
  for (auto _ : state) {
    draw();
    if (--left == 0) device->WaitForGpu();
  }
  state.counters["cpuMsAllThreads"] = (ProcessCpuMs() - cpu0) / double(state.iterations());
  state.counters["simulationMs"] = simulationMs / double(state.iterations());
  state.counters["triangles"] = double(device->stats().triangles);
  state.counters["drawCalls"] = double(device->stats().drawCalls);
  state.counters["distant"] = double(device->stats().distant);
  state.counters["dropped"] = double(device->stats().dropped);
}

const bool registered = [] {
  for (const View& v : Views())
    for (auto p : {engine::GraphicsPreset::Low, engine::GraphicsPreset::Medium, engine::GraphicsPreset::High})
      benchmark::RegisterBenchmark((std::string("BM_RenderView/") + v.name + "/" + engine::PresetName(p)).c_str(),
                                   [&v, p](benchmark::State& s) { BM_RenderView(s, v, p); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(60)
          ->Repetitions(3)
          ->ReportAggregatesOnly(true)
          ->UseRealTime();
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::cout << "budget: 16.7 ms a frame (60 fps) at 1280x720, LP_NUM_THREADS=" << std::getenv("LP_NUM_THREADS")
            << "\n";
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

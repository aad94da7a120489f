// One frame of the core loop: 10,000 nodes (a tenth of them with a
// component that updates) and 2,000 running sequences; and a frame in which
// forty components each start a short timed sequence, as firing weapons do,
// and ten repeating timers tick; and a message sent up a hierarchy.
// "allocs/frame" counts heap allocations per frame, at malloc.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace {

class Spinner : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(Spinner)
 public:
  float angle = 0;
  void Update() override {
    angle += engine::Time().deltaTime * 90.0f;
    node().SetLocalEulerAngles({0, angle, 0});
  }
};

class Pulse : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(Pulse)
 public:
  int beats = 0;
  engine::Sequence Beat(float period) {
    for (;;) {
      co_await engine::Wait(period);
      ++beats;
    }
  }
};

void BM_CoreFrame(benchmark::State& state) {
  engine::Engine eng{engine::Engine::Options{}};
  auto* scene = eng.SetScene(std::make_unique<engine::Scene>("bench", 1));
  std::vector<Pulse*> pulses;
  for (int g = 0; g < 100; ++g) {
    engine::Node* group = scene->CreateNode("Group " + std::to_string(g));
    for (int i = 0; i < 99; ++i) {
      engine::Node* n = group->CreateChild("N" + std::to_string(i));
      if (i % 10 == 0) n->AddComponent<Spinner>();
      if (i % 5 == 0) pulses.push_back(n->AddComponent<Pulse>());
    }
  }
  int started = 0;
  for (size_t i = 0; i < pulses.size() && started < 2000; ++i, ++started)
    pulses[i]->StartSequence(pulses[i]->Beat(0.1f + 0.001f * float(i % 100)));
  eng.Frame(1.0f / 60.0f);
  for (auto _ : state) eng.Frame(1.0f / 60.0f);
  state.counters["sequences"] = double(scene->runningSequenceCount());
  state.counters["nodes"] = 100 * 100;
}
BENCHMARK(BM_CoreFrame)->Unit(benchmark::kMicrosecond);

class Shooter : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(Shooter)
 public:
  int shots = 0;
  int recovered = 0;
  void Update() override {
    ++shots;
    StartSequence(Recoil(0.02f * float(shots % 7)));
  }
  engine::Sequence Recoil(float seconds) {
    co_await engine::Wait(seconds);
    co_await engine::NextFrame();
    ++recovered;
  }
};

// A repeating timer whose callback is too large to sit inside std::function.
class Ticker : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(Ticker)
 public:
  int ticks = 0;
  void Start() override {
    const double weights[4] = {1, 2, 3, 4};
    InvokeRepeating([this, weights] { ticks += int(weights[ticks % 4]); }, 0, 1.0f / 60.0f);
  }
};

void BM_SequenceStarts(benchmark::State& state) {
  engine::Engine eng{engine::Engine::Options{}};
  auto* scene = eng.SetScene(std::make_unique<engine::Scene>("bench", 1));
  std::vector<Shooter*> shooters;
  for (int i = 0; i < 40; ++i) shooters.push_back(scene->CreateNode("Gun " + std::to_string(i))->AddComponent<Shooter>());
  for (int i = 0; i < 10; ++i) scene->CreateNode("Clock " + std::to_string(i))->AddComponent<Ticker>();
  // Long enough for the sequence list and the frame pool to reach their size.
  for (int i = 0; i < 120; ++i) eng.Frame(1.0f / 60.0f);
  const long before = bench::allocations.load();
  for (auto _ : state) eng.Frame(1.0f / 60.0f);
  state.counters["allocs/frame"] =
      benchmark::Counter(double(bench::allocations.load() - before) / double(state.iterations()));
  state.counters["starts/frame"] = double(shooters.size());
  state.counters["running"] = double(scene->runningSequenceCount());
}
BENCHMARK(BM_SequenceStarts)->Unit(benchmark::kMicrosecond);

// A hit reported up a soldier's hierarchy by a message name longer than a
// short string, to a handler with a large capture.
void BM_MessageSends(benchmark::State& state) {
  engine::Engine eng{engine::Engine::Options{}};
  auto* scene = eng.SetScene(std::make_unique<engine::Scene>("bench", 1));
  engine::Node* root = scene->CreateNode("Soldier");
  engine::Node* limb = root->CreateChild("Spine")->CreateChild("Arm");
  for (engine::Node* n : {root, limb}) n->AddComponent<Spinner>();
  auto* receiver = root->AddComponent<Pulse>();
  double received = 0;
  const double scale[4] = {1, 0.5, 0.25, 0.125};
  receiver->OnMessage("ApplyDamageToLimb", [&received, scale](const engine::MessageArg& arg) {
    received += scale[0] * engine::ArgFloat(arg);
  });
  const long before = bench::allocations.load();
  for (auto _ : state) limb->SendMessageUpwards("ApplyDamageToLimb", 10.0f);
  state.counters["allocs/send"] =
      benchmark::Counter(double(bench::allocations.load() - before) / double(state.iterations()));
  benchmark::DoNotOptimize(received);
}
BENCHMARK(BM_MessageSends);

}  // namespace

BENCHMARK_MAIN();

/*
 * Owns the current scene, clock, preferences, random source and main-thread queue, and advances
 * them one frame at a time. Frame updates the clock, drains the queue, runs as many fixed steps as
 * the elapsed time allows, then the once-per-frame phases, and loads a requested scene last.
 * Loading installs the registered systems in a new scene, fills it from its file and only then
 * begins it.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Random.h"
#include "engine/core/SceneFile.h"

namespace engine {

Engine* Engine::current_ = nullptr;

namespace {
// A function-local static exists from its first use, so static initialisers elsewhere may register
// factories in any order.
std::vector<Engine::SystemFactory>& SystemFactories() {
  static std::vector<Engine::SystemFactory> factories;
  return factories;
}
// A frame may run at most this many physics steps; a slower machine drops
// simulated time instead of spiralling.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

Engine::Engine(Options options) : options_(std::move(options)) {
  prefs_ = options_.prefs ? std::move(options_.prefs) : MakeMemoryPrefStore();
  random_ = std::make_unique<Random>(options_.seed);
  mainThread_ = std::make_unique<MainThreadQueue>();
  current_ = this;
}

Engine::~Engine() {
  // The scene goes while current_ still points here, so its teardown can reach Prefs() and
  // WorldRandom().
  scene_.reset();
  if (current_ == this) current_ = nullptr;
}

PrefStore& Prefs() { return Engine::Current()->prefs(); }
Random& WorldRandom() { return Engine::Current()->random(); }

void Engine::RegisterSceneSystem(SystemFactory factory) { SystemFactories().push_back(std::move(factory)); }

void Engine::InstallSystems(Scene& scene) {
  for (auto& f : SystemFactories()) f(scene);
}

void Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    Log::Error("<color=red>SceneManager:</color> no scene at build index " + std::to_string(buildIndex));
    return;
  }
  // Inside a frame the load waits for the frame's end, so callbacks keep running in a live scene;
  // the last request wins.
  pendingLoad_ = buildIndex;
  if (!inFrame_) ApplyPendingLoad();
}

bool Engine::LoadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    Log::Error("<color=red>SceneManager:</color> no scene at build index " + std::to_string(buildIndex));
    return false;
  }
  // The old scene goes first, so its objects never see the new one's.
  scene_.reset();
  const std::filesystem::path file = options_.contentDir / options_.buildScenes[buildIndex];
  auto scene = std::make_unique<Scene>(file.stem().string(), buildIndex);
  InstallSystems(*scene);
  SceneFileError error;
  if (!LoadSceneFile(file, *scene, &error)) {
    Log::Error("<color=red>SceneLoader:</color> " + error.ToString());
    return false;
  }
  // Stored before Begin so that callbacks looking up the active scene find this one. A failed load
  // returns above with no scene at all, since the old one is gone.
  scene_ = std::move(scene);
  scene_->Begin();
  scene_->NotifySystemsStarted();
  return true;
}

Scene* Engine::SetScene(std::unique_ptr<Scene> scene) {
  scene_.reset();
  scene_ = std::move(scene);
  if (scene_ && !scene_->begun()) {
    scene_->Begin();
    scene_->NotifySystemsStarted();
  }
  return scene_.get();
}

void Engine::ApplyPendingLoad() {
  if (pendingLoad_ < 0) return;
  const int index = pendingLoad_;
  pendingLoad_ = -1;
  LoadSceneNow(index);
}

float Engine::fixedAlpha() const {
  return clock_.fixedDeltaTime > 0 ? float(std::clamp(fixedAccumulator_ / clock_.fixedDeltaTime, 0.0, 1.0)) : 0.0f;
}

void Engine::Frame(float realDelta) {
  inFrame_ = true;
  Clock& c = clock_;
  realDelta = std::max(realDelta, 0.0f);
  const float clamped = std::min(realDelta, c.maximumDeltaTime);
  // With a real delta of 0.5, a maximum of 0.1 and a scale of 2, game time gains 0.2 while
  // unscaledTime gains the full 0.5.
  const float dt = clamped * c.timeScale;
  c.unscaledDeltaTime = realDelta;
  c.deltaTime = dt;
  c.time += dt;
  c.unscaledTime += realDelta;
  c.smoothDeltaTime += (clamped - c.smoothDeltaTime) * 0.2f;
  ++c.frameCount;

  EnterPhase(FramePhase::Input);
  if (beforeFrame) beforeFrame();
  EnterPhase(FramePhase::Queue);
  mainThread_->Drain();

  if (Scene* s = scene_.get()) {
    s->RunPendingStarts();
    fixedAccumulator_ += dt;
    const float step = c.fixedDeltaTime;
    int steps = 0;
    EnterPhase(FramePhase::FixedUpdate);
    if (step > 0) {
      // The small tolerance lets a step run when rounding leaves the sum just short. At a step of
      // 0.02, a delta of 0.05 runs two steps and leaves 0.01, which fixedAlpha turns into 0.5.
      while (fixedAccumulator_ + 1e-7 >= step && steps < kMaxFixedStepsPerFrame) {
        c.inFixedStep = true;
        c.deltaTime = step;
        c.fixedTime += step;
        s->FixedUpdate(step);
        c.inFixedStep = false;
        fixedAccumulator_ -= step;
        ++steps;
        s->RunPendingStarts();
      }
      // After eight steps at most one step of backlog survives: from 0.3 at 0.02 a step, 0.14
      // remains and is cut to 0.02.
      if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, double(step));
    } else {
      fixedAccumulator_ = 0;
    }
    // The steps overwrote deltaTime with their own length.
    c.deltaTime = dt;
    EnterPhase(FramePhase::Update);
    s->Update();
    EnterPhase(FramePhase::Sequences);
    s->RunSequences(c);
    EnterPhase(FramePhase::AfterUpdate);
    for (auto* sys : s->systems()) sys->AfterUpdate(dt);
    EnterPhase(FramePhase::LateUpdate);
    s->LateUpdate();
    EnterPhase(FramePhase::AfterLateUpdate);
    for (auto* sys : s->systems()) sys->AfterLateUpdate(dt);
  }
  EnterPhase(FramePhase::Render);
  if (afterFrame) afterFrame(fixedAlpha());
  EnterPhase(FramePhase::EndOfFrame);
  if (scene_) scene_->EndOfFrame();
  inFrame_ = false;
  ApplyPendingLoad();
  phase_ = FramePhase::BetweenFrames;
}

void Engine::SetApplicationPaused(bool paused) {
  // Repeated calls stop here; a second pause would save the zeroed scale as the one to restore.
  if (paused == appPaused_) return;
  appPaused_ = paused;
  Log::Info(paused ? "Engine: application paused" : "Engine: application resumed");
  Clock& c = clock();
  if (paused) {
    scaleBeforeAppPause_ = c.timeScale;
    c.timeScale = 0;
  } else if (c.timeScale == 0) {
    // Reached only if the scale is still zero; one set during the pause stands.
    c.timeScale = scaleBeforeAppPause_;
  }
  if (scene_) scene_->SendApplicationPause(paused);
}

}  // namespace engine

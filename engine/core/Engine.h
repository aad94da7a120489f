#pragma once
// The running engine: clock, active scene and scene loading by build index,
// the preference store, the world's random generator and the platform
// services. There is one per process; game code reaches it through the free
// functions at the bottom.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Scene.h"

namespace engine {


class Random;
class MainThreadQueue;

// The steps of one frame, in order. A session recording notes in which one
// an outside call came (the autoplay bot plays after Update), so that its
// replay makes the call at the same point.
enum class FramePhase : uint8_t {
  BetweenFrames,
  Input,  // the app's beforeFrame: devices, console, panels' focus
  Queue,  // what other threads handed to the main loop
  FixedUpdate,
  Update,
  Sequences,
  AfterUpdate,
  LateUpdate,
  AfterLateUpdate,
  Render,  // the app's afterFrame
  EndOfFrame,
};

class Engine {
 public:
  struct Options {
    std::filesystem::path contentDir;
    std::vector<std::string> buildScenes;  // scene files relative to contentDir, by build index
    uint64_t seed = 1;
    std::unique_ptr<PrefStore> prefs;      // null: an in-memory store
  };
  explicit Engine(Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* Current() { return current_; }

  Clock& clock() { return clock_; }
  PrefStore& prefs() { return *prefs_; }
  Random& random() { return *random_; }
  MainThreadQueue& mainThread() { return *mainThread_; }
  const std::filesystem::path& contentDir() const { return options_.contentDir; }

  // --- scenes ---
  Scene* activeScene() const { return scene_.get(); }
  int activeSceneIndex() const { return scene_ ? scene_->buildIndex() : -1; }
  int sceneCount() const { return int(options_.buildScenes.size()); }
  // Takes effect at the end of the current frame (at once if no frame runs).
  void LoadScene(int buildIndex);
  void ReloadScene() { LoadScene(activeSceneIndex()); }
  // Loads now; returns false with the loader's message logged. Used at start.
  bool LoadSceneNow(int buildIndex);
  // Installs an already-built scene (tests).
  Scene* SetScene(std::unique_ptr<Scene> scene);
  bool hasPendingLoad() const { return pendingLoad_ >= 0; }

  // Systems every new scene gets (physics, navigation...), in this order.
  using SystemFactory = std::function<void(Scene&)>;
  static void RegisterSceneSystem(SystemFactory factory);
  void InstallSystems(Scene& scene);

  // --- the frame ---
  // One frame with `realDelta` seconds since the last: clock, main-thread
  // queue, fixed steps, Update, sequences, LateUpdate, end of frame.
  void Frame(float realDelta);
  // Hooks the app adds around the simulation (input before, render after).
  std::function<void()> beforeFrame;
  std::function<void(float alpha)> afterFrame;  // alpha: interpolation between physics states
  FramePhase phase() const { return phase_; }
  std::function<void(FramePhase)> onPhase;  // told as each phase of a frame begins
  float fixedAlpha() const;

  // The application went to the background (minimised, lost focus) or came
  // back: the scene's components hear it (the ad service passes it on) and
  // the game clock stands still meanwhile, as on a phone. Coming back runs
  // the clock at the scale it had, unless something else changed it since.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return appPaused_; }
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // --- services (audio, renderer, input, ads...) by type ---
  template <class T>
  void SetService(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* Service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

 private:
  void ApplyPendingLoad();
  void EnterPhase(FramePhase phase) {
    phase_ = phase;
    if (onPhase) onPhase(phase);
  }

  static Engine* current_;
  Options options_;
  Clock clock_;
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<MainThreadQueue> mainThread_;
  std::unique_ptr<Scene> scene_;
  int pendingLoad_ = -1;
  bool inFrame_ = false;
  FramePhase phase_ = FramePhase::BetweenFrames;
  bool quitRequested_ = false;
  bool appPaused_ = false;
  float scaleBeforeAppPause_ = 1;
  double fixedAccumulator_ = 0;
  std::unordered_map<std::type_index, void*> services_;
};

// Shorthands for game code.
inline Engine& TheEngine() { return *Engine::Current(); }
inline Clock& Time() { return Engine::Current()->clock(); }
PrefStore& Prefs();
Random& WorldRandom();

}  // namespace engine

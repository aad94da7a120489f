#pragma once
// The real mission scene in a headless engine, for tests of the mission
// spine: in-memory preferences, the content folder's scenes, fixed frames.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/LogCapture.h"
#include "engine/core/Node.h"
#include "engine/core/PrefStore.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/ui/Text.h"
#include "flow/GameUI.h"

namespace flowtest {

inline constexpr float kFrame = 1.0f / 60.0f;

inline void ResetTouchFlags() {
  GameUI::doFire = GameUI::doZoom = GameUI::switchWeapon = false;
  GameUI::doCrouch = GameUI::doJump = GameUI::doSprint = false;
}

using testsupport::LogCapture;

// The player prefab's body is "/Player Root/Player", its view
// "/Player Root/Camera Rig".
struct MissionWorld {
  std::unique_ptr<engine::Engine> engine;

  explicit MissionWorld(uint64_t seed = 7) {
    engine::SetContentRoot(LONGSHOT_CONTENT_DIR);
    engine::Engine::Options options;
    options.contentDir = LONGSHOT_CONTENT_DIR;
    options.buildScenes = {"scenes/menu.json", "scenes/mission.json"};
    options.seed = seed;
    engine = std::make_unique<engine::Engine>(std::move(options));
    ResetTouchFlags();
  }

  engine::PrefStore& prefs() { return engine->prefs(); }

  // Loads the mission scene for `level` and runs its first frame (the
  // components' Start).
  bool Load(int level) {
    prefs().SetInt("LevelId", level);
    if (!engine->LoadSceneNow(1)) return false;
    Frames(1);
    return true;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(kFrame);
  }
  // Runs frames until `seconds` more game seconds have passed.
  // A stopped clock (a result panel's rate step) ends the wait with a
  // failure instead of spinning for ever.
  void Seconds(double seconds) {
    const double until = engine->clock().time + seconds;
    while (engine->clock().time + 1e-6 < until) {
      if (engine->clock().timeScale <= 0) {
        ADD_FAILURE() << "the game clock is stopped; " << until - engine->clock().time << " s never pass";
        return;
      }
      engine->Frame(kFrame);
    }
  }

  engine::Node* Find(const std::string& path) const { return engine->activeScene()->Find(path); }
  template <class T>
  T* Get(const std::string& path) const {
    engine::Node* n = Find(path);
    return n ? n->GetComponent<T>() : nullptr;
  }
  std::string Text(const std::string& path) const {
    auto* t = Get<engine::Text>(path);
    return t ? t->text : "<no text at " + path + ">";
  }
  bool Active(const std::string& path) const {
    engine::Node* n = Find(path);
    return n && n->activeInHierarchy();
  }
};

}  // namespace flowtest

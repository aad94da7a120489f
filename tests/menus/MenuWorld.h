#pragma once
// The real menu and mission scenes in a headless engine with in-memory
// preferences, for tests of the panels.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"

namespace menutest {

inline constexpr float kFrame = 1.0f / 60.0f;

struct MenuWorld {
  std::unique_ptr<engine::Engine> engine;

  MenuWorld() {
    engine::SetContentRoot(LONGSHOT_CONTENT_DIR);
    engine::Engine::Options options;
    options.contentDir = LONGSHOT_CONTENT_DIR;
    options.buildScenes = {"scenes/menu.json", "scenes/mission.json"};
    options.seed = 7;
    engine = std::make_unique<engine::Engine>(std::move(options));
  }
  bool Load(int index) {
    if (!engine->LoadSceneNow(index)) return false;
    Frames(1);
    return true;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(kFrame);
  }
  engine::Scene& scene() const { return *engine->activeScene(); }
  engine::Node* Find(const std::string& path) const { return engine->activeScene()->Find(path); }
};

}  // namespace menutest

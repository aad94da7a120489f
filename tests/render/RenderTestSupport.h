#pragma once
// Shared pieces of the render tests: an engine with an empty scene, log
// capture, and a throw-away content folder.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/LogCapture.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace rendertest {

struct World {
  std::unique_ptr<engine::Engine> engine;
  engine::Scene* scene = nullptr;
  explicit World(std::filesystem::path content = {}) {
    engine::Engine::Options o;
    o.contentDir = std::move(content);
    engine = std::make_unique<engine::Engine>(std::move(o));
    scene = engine->SetScene(std::make_unique<engine::Scene>("test", 0));
    scene->Begin();
  }
  engine::Node* Add(const std::string& name, engine::Node* parent = nullptr) { return scene->CreateNode(name, parent); }
};

using testsupport::LogCapture;

// A fresh folder under the system temp directory, removed afterwards.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& name) {
    path = std::filesystem::temp_directory_path() / ("longshot-render-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

}  // namespace rendertest

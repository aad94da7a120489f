#pragma once
// Shared pieces of the render tests: an engine with an empty scene, log
// capture, and a throw-away content folder.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/SceneFrame.h"
#include "tests/support/LogCapture.h"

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

// A world over a throw-away content folder, with that content's assets and
// a frame builder over them: what the tests of built frames start from.
// Anything else the content needs (meshes, pictures) is written before
// Start.
struct FrameSetup {
  TempDir content;
  std::unique_ptr<World> world;
  std::unique_ptr<engine::RenderAssets> assets;
  std::unique_ptr<engine::SceneFrameBuilder> builder;
  engine::SceneFrame frame;

  explicit FrameSetup(const std::string& name) : content(name) {}
  void Start(const std::string& materialsJson) {
    std::ofstream(content.path / "materials.json") << materialsJson;
    world = std::make_unique<World>(content.path);
    assets = std::make_unique<engine::RenderAssets>(content.path);
    builder = std::make_unique<engine::SceneFrameBuilder>(assets->materials, assets->meshes, assets->pictures);
  }
};

}  // namespace rendertest

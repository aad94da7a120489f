#pragma once
// An engine with an empty running scene over a content folder, and a
// component that counts the messages its node receives.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "tests/support/LogCapture.h"

namespace animtest {

struct World {
  std::unique_ptr<engine::Engine> engine;
  engine::Scene* scene = nullptr;
  explicit World(std::filesystem::path content = LONGSHOT_CONTENT_DIR) {
    engine::Engine::Options o;
    o.contentDir = std::move(content);
    engine = std::make_unique<engine::Engine>(std::move(o));
    scene = engine->SetScene(std::make_unique<engine::Scene>("test", 0));
    scene->Begin();
  }
  engine::Node* Add(const std::string& name, engine::Node* parent = nullptr) { return scene->CreateNode(name, parent); }
};

class MessageCounter : public engine::Component {
  LONGSHOT_COMPONENT_TYPE(MessageCounter)
 public:
  std::map<std::string, int> counts;
  void Listen(const std::string& name) {
    OnMessage(name, [this, name](const engine::MessageArg&) { ++counts[name]; });
  }
};

// A fresh folder under the system temp directory, removed afterwards.
struct TempDir {
  std::filesystem::path path;
  explicit TempDir(const std::string& name) {
    path = std::filesystem::temp_directory_path() / ("longshot-anim-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

using testsupport::LogCapture;

}  // namespace animtest

#pragma once
// A headless world with the real player prefab standing on real physics:
// the engine, the named-input system with the game's bindings (driven by its
// scripted source), a ground slab and whatever extra geometry a test adds.
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "player/CameraControl.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "player/InputControl.h"
#include "player/SmoothMouseLook.h"
#include "tests/support/ContentEngine.h"

namespace playertest {

constexpr float kFrame = 1.0f / 60.0f;

// A static box for the scene text: centre and full size.
inline std::string Box(const std::string& name, engine::Vec3 c, engine::Vec3 s, const std::string& extra = "") {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                R"({ "name": "%s", "position": [%g, %g, %g], "scale": [%g, %g, %g]%s,
                     "components": [ { "type": "BoxCollider" } ] },)",
                name.c_str(), c.x, c.y, c.z, s.x, s.y, s.z, extra.c_str());
  return buf;
}

struct PlayerWorld {
  engine::InputSystem input;
  std::unique_ptr<engine::Engine> engine;
  engine::Scene* scene = nullptr;
  FPSPlayer* player = nullptr;
  FPSRigidBodyWalker* walker = nullptr;
  InputControl* controls = nullptr;
  SmoothMouseLook* look = nullptr;
  CameraControl* camera = nullptr;
  engine::RigidBody* body = nullptr;

  // `geometry`: scene nodes (each followed by a comma) besides the 200 m
  // ground slab whose top is at y = 0. The player's feet start at `feet`.
  // `instance`: extra keys for the prefab instance (",\"overrides\": {...}").
  explicit PlayerWorld(const std::string& geometry = "", engine::Vec3 feet = {0, 0, 0},
                       const std::string& instance = "") {
    engine::SetPlatform(engine::Platform::EditorWindows);
    engine = testsupport::ContentEngine(input);
    char prefab[256];
    std::snprintf(prefab, sizeof prefab, R"({ "prefab": "prefabs/Player.json", "position": [%g, %g, %g] %s})",
                  feet.x, feet.y + 1, feet.z, instance.c_str());
    const std::string text = R"({ "nodes": [ )" + Box("Ground", {0, -2, 0}, {200, 4, 200}) + geometry + prefab + "] }";
    auto s = std::make_unique<engine::Scene>("player test", 1);
    engine::PhysicsScene::Of(*s);
    engine::SceneFileError error;
    if (!engine::LoadSceneText(text, "scenes/player_test.json", *s, &error))
      engine::Log::Error("player test scene: " + error.ToString());
    scene = engine->SetScene(std::move(s));
    engine::Node* p = scene->FindByName("Player");
    player = p->GetComponent<FPSPlayer>();
    walker = p->GetComponent<FPSRigidBodyWalker>();
    controls = p->GetComponent<InputControl>();
    body = p->GetComponent<engine::RigidBody>();
    look = scene->FindByName("Camera Rig")->GetComponent<SmoothMouseLook>();
    camera = scene->FindByName("Main Camera")->GetComponent<CameraControl>();
  }
  ~PlayerWorld() { engine::SetPlatform(engine::Platform::EditorWindows); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(kFrame);
  }
  void Seconds(float s) { Frames(int(std::lround(s / kFrame))); }
  // Lets the body come to rest on the ground after spawning.
  void Settle() { Seconds(1.0f); }
  engine::Node& body_node() const { return player->node(); }
  engine::Vec3 position() const { return player->node().position(); }
  engine::Vec3 velocity() const { return body->velocity(); }
  float now() const { return float(engine->clock().time); }
};

}  // namespace playertest

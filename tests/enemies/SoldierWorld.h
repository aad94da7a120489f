#pragma once
// A headless world for the soldiers: a 200 m ground slab with whatever
// static geometry a test adds, its navigation mesh, the real player prefab,
// the "NPC Manager" registry and soldiers made from the real prefab.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "contracts/PlayerPresence.h"
#include "enemies/AI.h"
#include "enemies/CharacterDamage.h"
#include "enemies/NPCAttack.h"
#include "enemies/NPCRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/input/Input.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsScene.h"
#include "player/FPSPlayer.h"
#include "player/FPSRigidBodyWalker.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ContentEngine.h"

namespace soldiertest {

constexpr float kFrame = 1.0f / 60.0f;

inline std::string Vec(engine::Vec3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "[%g, %g, %g]", v.x, v.y, v.z);
  return buf;
}

inline std::string Box(const std::string& name, engine::Vec3 c, engine::Vec3 s) {
  return R"({ "name": ")" + name + R"(", "position": )" + Vec(c) + R"(, "scale": )" + Vec(s) +
         R"(, "components": [ { "type": "BoxCollider" } ] },)";
}

// A route node named `name` under /Routes with points at `points`.
inline std::string Route(const std::string& name, const std::vector<engine::Vec3>& points) {
  std::string s = R"({ "name": ")" + name + R"(", "components": [ { "type": "WaypointGroup" } ], "children": [)";
  for (size_t i = 0; i < points.size(); ++i)
    s += std::string(i ? "," : "") + R"({ "name": "Waypoint )" + std::to_string(i + 1) + R"(", "position": )" +
         Vec(points[i]) + "}";
  return s + "] }";
}

// A soldier from the prefab at `feet`, yaw in degrees, with extra AI fields
// (`aiFields`: `"standWatch": true, ...`) and members for the prefab instance
// (`prefabFields`: `"overrides": {...},`, each followed by a comma).
inline std::string Soldier(const std::string& name, engine::Vec3 feet, float yaw, const std::string& aiFields = "",
                           const std::string& prefabFields = "") {
  return R"({ "prefab": "prefabs/Soldier.json", "name": ")" + name + R"(", "position": )" + Vec(feet) +
         R"(, "rotation": )" + Vec({0, yaw, 0}) + ", " + prefabFields + R"( "components": [ { "type": "AI" )" +
         (aiFields.empty() ? "" : ", " + aiFields) + " } ] },";
}

struct SoldierWorld {
  engine::InputSystem input;
  std::unique_ptr<engine::Engine> engine;
  engine::Scene* scene = nullptr;
  FPSPlayer* player = nullptr;
  contracts::PlayerPresence* presence = nullptr;
  NPCRegistry* registry = nullptr;

  // `nodes`: scene nodes each followed by a comma (soldiers, boxes); `routes`:
  // route nodes, comma separated, placed under /Routes. The player's feet
  // start at `playerFeet`, facing +z.
  SoldierWorld(const std::string& nodes, engine::Vec3 playerFeet, const std::string& routes = "",
               uint64_t seed = 7) {
    engine::SetPlatform(engine::Platform::EditorWindows);
    engine = testsupport::ContentEngine(input, seed);
    engine::NavigationSystem::SetCacheDirectory({});
    engine::NavigationSystem::SetGeometrySource(
        [](engine::Scene& s, std::vector<engine::Vec3>& v, std::vector<int>& i) {
          engine::PhysicsScene::Of(s).GatherStaticGeometry(v, i);
        });
    const std::string text = R"({ "nodes": [ )" + Box("Ground", {0, -2, 0}, {200, 4, 200}) + nodes +
                             R"({ "name": "NPC Manager", "components": [ { "type": "NPCRegistry" } ] },
                                { "name": "Routes", "children": [ )" + routes + R"( ] },
                                { "prefab": "prefabs/Player.json", "position": )" +
                             Vec(playerFeet + engine::Vec3(0, 1, 0)) + "} ] }";
    auto s = std::make_unique<engine::Scene>("soldier test", 1);
    engine::PhysicsScene::Of(*s);
    engine::NavigationSystem::Of(*s);
    engine::SceneFileError error;
    if (!engine::LoadSceneText(text, "scenes/soldier_test.json", *s, &error))
      engine::Log::Error("soldier test scene: " + error.ToString());
    scene = engine->SetScene(std::move(s));
    engine::Node* p = scene->FindByName("Player");
    player = p ? p->GetComponent<FPSPlayer>() : nullptr;
    presence = p ? p->GetComponent<contracts::PlayerPresence>() : nullptr;
    registry = scene->FindByName("NPC Manager")->GetComponent<NPCRegistry>();
  }
  ~SoldierWorld() {
    engine::NavigationSystem::SetGeometrySource({});
    AI::logTransitions = false;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(kFrame);
  }
  void Seconds(float s) { Frames(int(std::lround(s / kFrame))); }
  float now() const { return float(engine->clock().time); }
  AI* Ai(const std::string& name) const {
    engine::Node* n = scene->FindByName(name);
    return n ? n->GetComponent<AI>() : nullptr;
  }
  engine::Node& PlayerBody() const { return player->node(); }
  // Runs frames until `done` holds or `seconds` pass; returns whether it held.
  template <class F>
  bool RunUntil(F done, float seconds) {
    const int frames = int(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      engine->Frame(kFrame);
    }
    return done();
  }
};

}  // namespace soldiertest

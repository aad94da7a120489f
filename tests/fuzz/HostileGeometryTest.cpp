// A scene file whose collider sits absurdly far away or is scaled absurdly
// large: loading it and building the level's navigation mesh must neither
// crash nor hand the geometry to Recast; the collider is named in one error
// and the rest of the level is walkable.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/SceneFile.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"
#include "tests/support/LogCapture.h"

namespace {

TEST(HostileGeometry, CollidersBeyondRangeAreLeftOutOfTheNavMeshByName) {
  engine::RegisterPhysicsModule();
  engine::NavigationSystem::SetGeometrySource(
      [](engine::Scene& s, std::vector<engine::Vec3>& vertices, std::vector<int>& indices) {
        engine::PhysicsScene::Of(s).GatherStaticGeometry(vertices, indices);
      });
  const struct {
    const char* what;
    const char* node;
  } cases[] = {
      {R"("scale": [2147483648, 1, 2147483648])", "scaled by 2^31"},
      {R"("scale": [1e20, 1e20, 1e20])", "scaled by 1e20"},
      {R"("position": [1e12, 0, 1e12])", "placed at 1e12"},
      {R"("scale": [300000, 1, 300000])", "scaled by 3e5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node);
    engine::Engine engine{engine::Engine::Options{}};
    auto scene = std::make_unique<engine::Scene>("t", 1);
    engine.InstallSystems(*scene);
    const std::string text = std::string(R"({ "nodes": [
      { "name": "Floor", "position": [0, -0.5, 0], "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
      { "name": "Level", "children": [ { "name": "Slab", )") +
                             c.what + R"(, "components": [ { "type": "BoxCollider" } ] } ] } ] })";
    engine::SceneFileError error;
    ASSERT_TRUE(engine::LoadSceneText(text, "hostile.json", *scene, &error)) << error.ToString();
    testsupport::LogCapture log(engine::LogLevel::Warning);
    engine::Scene* running = engine.SetScene(std::move(scene));
    EXPECT_TRUE(engine::NavigationSystem::Of(*running).hasMesh()) << "the floor is still walkable";
    std::string all;
    for (auto& l : log.lines) all += l + "\n";
    EXPECT_EQ(log.Count("collider on /Level/Slab"), 1) << all;
    engine.Frame(1.0f / 60.0f);
    engine.SetScene(nullptr);
  }
  engine::NavigationSystem::SetGeometrySource({});
}

}  // namespace

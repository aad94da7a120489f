// NavAgent on scene nodes, stepped by the engine's frame through the scene's
// NavigationSystem.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "tests/nav/NavTestGeometry.h"

namespace {

using engine::NavAgent;
using engine::NavigationSystem;
using engine::Node;
using engine::Vec3;

// Height is left out because the node rides above the floor by the mesh's own offset plus
// baseOffset.
float Horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
// Degrees between a node's yaw and an expected one, either way round.
float YawError(const Node& node, float expected) {
  // Folding the difference makes equal directions compare equal: 225 against -135 differs by 360
  // and gives 0, while 350 against 10 gives 340 and then 20.
  const float d = std::fmod(std::fabs(node.eulerAngles().y - expected), 360.0f);
  return std::min(d, 360.0f - d);
}

// Member order matters: scene is initialised by handing a new Scene to engine, so engine must be
// declared first. The engine owns the scene and the pointer only borrows it. The mesh is not built
// here, which lets a test add agents before there is one.
struct World {
  engine::Engine engine{engine::Engine::Options{}};
  engine::Scene* scene = engine.SetScene(std::make_unique<engine::Scene>("nav", 1));
  navtest::Soup soup = navtest::WallAndIsland();

  NavigationSystem& Nav() { return NavigationSystem::Of(*scene); }
  // A failed ASSERT returns from this helper only; the calling test carries on.
  void BuildMesh() { ASSERT_TRUE(Nav().Build(soup.vertices, soup.indices)); }
  NavAgent* Soldier(const Vec3& at, const char* name = "Soldier") {
    Node* n = scene->CreateNode(name);
    // The node is placed before the component is added, so the agent starts out at this spot and
    // not at the node's default position.
    n->SetPosition(at);
    return n->AddComponent<NavAgent>();
  }
  // Runs frames of 1/60 s until done() or the game time runs out.
  float Run(float seconds, const std::function<bool()>& done = {}) {
    float t = 0;
    for (; t < seconds; t += 1.0f / 60.0f) {
      engine.Frame(1.0f / 60.0f);
      // The condition is tested after a frame, so at least one frame runs even if it already
      // holds.
      if (done && done()) break;
    }
    return t;
  }
};

TEST(NavAgent, WalksItsNodeToTheDestinationFacingTheWayItGoes) {
  World w;
  w.BuildMesh();
  NavAgent* agent = w.Soldier(Vec3(-5, 0, -5));
  agent->baseOffset = 0.1f;
  Node& node = agent->node();
  ASSERT_TRUE(agent->SetDestination(Vec3(5, 0, -5)));  // due +x
  EXPECT_TRUE(agent->hasPath());

  w.Run(1);
  EXPECT_LT(YawError(node, 90.0f), 5.0f);
  EXPECT_GT(node.position().x, -4.5f);
  // At the default 3.5 m/s one second covers at most 3.5 m; the tolerance takes in the time spent
  // speeding up.
  EXPECT_NEAR(Horizontal(node.position(), Vec3(-5, 0, -5)), 3.5f * 1.0f, 1.0f);

  // Distance alone could hold while the agent is still coasting, so it must also have come to
  // rest.
  w.Run(10, [&] { return agent->remainingDistance() < 0.05f && glm::length(agent->velocity()) < 0.01f; });
  EXPECT_LT(Horizontal(node.position(), Vec3(5, 0, -5)), 0.3f);
  // On the mesh surface, which floats a cell above the floor, plus the offset.
  EXPECT_NEAR(node.position().y, 0.2f + 0.1f, 0.1f);
}

TEST(NavAgent, AgentsEnabledBeforeTheMeshJoinItWhenItIsBuilt) {
  World w;
  NavAgent* agent = w.Soldier(Vec3(2, 0, 5));
  EXPECT_FALSE(agent->isOnNavMesh());
  // An order given without a mesh is refused and has to be given again after the build, as done
  // below.
  EXPECT_FALSE(agent->SetDestination(Vec3(2, 0, 8)));
  w.Run(0.1f);
  // Exact equality: with no mesh the frames must not write to the node at all.
  EXPECT_EQ(agent->node().position(), Vec3(2, 0, 5));

  w.BuildMesh();
  EXPECT_TRUE(agent->isOnNavMesh());
  EXPECT_TRUE(agent->SetDestination(Vec3(2, 0, 8)));
  w.Run(3);
  EXPECT_LT(Horizontal(agent->node().position(), Vec3(2, 0, 8)), 0.3f);
}

TEST(NavAgent, MovingTheNodeTeleportsTheAgentAndKeepsItsOrders) {
  World w;
  w.BuildMesh();
  NavAgent* agent = w.Soldier(Vec3(-8, 0, -5));
  const Vec3 goal(8, 0, 5);
  agent->SetDestination(goal);
  w.Run(0.5f);

  agent->node().SetPosition(Vec3(6, 0, 7));  // a spawner puts it elsewhere mid-walk
  w.Run(1.0f / 60.0f);
  EXPECT_LT(Horizontal(agent->node().position(), Vec3(6, 0, 7)), 0.3f);
  // NavCrowd::Warp on its own drops the path, as the crowd tests check, so the component has to
  // keep the order alive across the move.
  EXPECT_TRUE(agent->hasPath());
  w.Run(3, [&] { return Horizontal(agent->node().position(), goal) < 0.2f; });
  EXPECT_LT(Horizontal(agent->node().position(), goal), 0.3f);

  // Turning the node by hand while the agent stands is not undone.
  agent->Stop();
  // The agent needs time to brake, since a moving agent would turn the node to its own course.
  w.Run(1);
  agent->node().SetRotation(engine::EulerDegrees(Vec3(0, -135, 0)));
  w.Run(0.5f);
  EXPECT_LT(YawError(agent->node(), -135.0f), 0.5f);
  // and walking on turns from there, not from where the agent last faced.
  agent->Resume();
  agent->SetDestination(Vec3(-8, 0, 5));
  w.Run(2.0f / 60.0f);
  // Two frames may turn the node by at most two steps of angularSpeed / 60 degrees from -135. The
  // walk from (6, 7) to (8, 5) left the agent facing roughly 135, so turning from that old heading
  // would land far outside this limit.
  EXPECT_LT(YawError(agent->node(), -135.0f), 2 * agent->angularSpeed / 60.0f + 0.5f);
}

TEST(NavAgent, FieldsAreReadEveryFrameAndTimeScaleZeroHaltsIt) {
  World w;
  w.BuildMesh();
  NavAgent* agent = w.Soldier(Vec3(-8, 0, -5));
  // At 60 m/s² full speed is reached in about 0.06 s, so each half second below ends at a steady
  // speed.
  agent->acceleration = 60;
  agent->SetDestination(Vec3(8, 0, -5));
  w.Run(0.5f);
  EXPECT_NEAR(glm::length(agent->velocity()), 3.5f, 0.1f);
  agent->speed = 1.0f;
  w.Run(0.5f);
  EXPECT_NEAR(glm::length(agent->velocity()), 1.0f, 0.05f);

  // Frames keep running but game time stands still, so the position must match exactly.
  w.engine.clock().timeScale = 0;
  const Vec3 held = agent->node().position();
  w.Run(1);
  EXPECT_EQ(agent->node().position(), held);
}

TEST(NavAgent, DisablingLeavesTheCrowdAndEnablingRejoinsWhereTheNodeIs) {
  World w;
  w.BuildMesh();
  NavAgent* a = w.Soldier(Vec3(-8, 0, -5), "A");
  w.Soldier(Vec3(-8, 0, 5), "B");
  EXPECT_EQ(w.Nav().agentCount(), 2);
  // The system counts its agents apart from the crowd, which holds just those taking part in the
  // simulation.
  EXPECT_EQ(w.Nav().crowd().agentCount(), 2);

  a->node().SetActive(false);
  EXPECT_EQ(w.Nav().crowd().agentCount(), 1);
  EXPECT_FALSE(a->SetDestination(Vec3(0, 0, -5)));
  // Moved while inactive, so the agent can learn of the new place only when it is enabled again.
  a->node().SetPosition(Vec3(3, 0, -6));
  a->node().SetActive(true);
  EXPECT_EQ(w.Nav().crowd().agentCount(), 2);
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_TRUE(a->SetDestination(Vec3(5, 0, -6)));
  // From (3, 0, -6) the goal is 2 m away and two seconds are enough. From the old place it would
  // be 13 m, nearly four seconds at 3.5 m/s, so arriving proves where the agent rejoined.
  w.Run(2);
  EXPECT_LT(Horizontal(a->node().position(), Vec3(5, 0, -6)), 0.3f);

  a->node().Destroy();
  // Destroy is given one frame to take effect before the crowd is counted.
  w.Run(1.0f / 60.0f);
  EXPECT_EQ(w.Nav().crowd().agentCount(), 1);
}

TEST(NavAgent, SceneFilesSetItsFieldsByName) {
  World w;
  const std::string text = R"({ "nodes": [ { "name": "Soldier", "components": [ { "type": "NavAgent",
      "speed": 6, "acceleration": 60, "angularSpeed": 240, "stoppingDistance": 1.5, "radius": 0.3,
      "height": 1.7, "baseOffset": 0.9, "autoBraking": false, "avoidance": false,
      "updatePosition": true, "updateRotation": false } ] } ] })";
  engine::Scene scene("file", 1);
  engine::SceneFileError error;
  ASSERT_TRUE(engine::LoadSceneText(text, "nav-test.json", scene, &error)) << error.ToString();
  const NavAgent* agent = scene.FindByName("Soldier")->GetComponent<NavAgent>();
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->speed, 6.0f);
  EXPECT_EQ(agent->acceleration, 60.0f);
  EXPECT_EQ(agent->angularSpeed, 240.0f);
  EXPECT_EQ(agent->stoppingDistance, 1.5f);
  EXPECT_EQ(agent->radius, 0.3f);
  EXPECT_EQ(agent->height, 1.7f);
  EXPECT_EQ(agent->baseOffset, 0.9f);
  EXPECT_FALSE(agent->autoBraking);
  EXPECT_FALSE(agent->avoidance);
  EXPECT_FALSE(agent->updateRotation);
}

TEST(NavAgent, BuildUsesTheCacheDirectoryAcrossScenes) {
  navtest::TempDir dir("system");
  NavigationSystem::SetCacheDirectory(dir.path);
  std::vector<std::string> info;
  engine::Log::SetSink([&](engine::LogLevel level, const std::string& line) {
    if (level == engine::LogLevel::Info) info.push_back(line);
  });
  // Each World is gone before the next is made, so the second can get its mesh without building
  // only from the files in the directory.
  for (int load = 0; load < 2; ++load) {
    World w;
    w.BuildMesh();
  }
  // The sink refers to the local list, so it is removed before the list goes out of scope. The
  // cache directory is static as well and is reset for later tests.
  engine::Log::SetSink({});
  NavigationSystem::SetCacheDirectory({});
  ASSERT_EQ(info.size(), 2u);
  EXPECT_NE(info[0].find("built"), std::string::npos) << info[0];
  EXPECT_NE(info[1].find("loaded from cache"), std::string::npos) << info[1];
}

TEST(NavAgent, GeometrySourceBuildsEveryScenesMeshWhenItStarts) {
  int asked = 0;
  NavigationSystem::SetGeometrySource([&](engine::Scene& scene, std::vector<Vec3>& v, std::vector<int>& i) {
    ++asked;
    // Leaving both lists empty says the scene has no mesh. That is no error: nothing is logged for
    // it, unlike an explicit Build from nothing.
    if (scene.name() == "menu") return;
    const navtest::Soup soup = navtest::WallAndIsland();
    v = soup.vertices;
    i = soup.indices;
  });
  engine::Engine engine{engine::Engine::Options{}};
  {
    // Installed before the scene starts, as the engine installs systems.
    auto scene = std::make_unique<engine::Scene>("mission", 1);
    NavigationSystem& nav = NavigationSystem::Of(*scene);
    // Installing the system does not build yet; the source is asked once the engine starts the
    // scene.
    EXPECT_FALSE(nav.hasMesh());
    engine.SetScene(std::move(scene));
    EXPECT_TRUE(nav.hasMesh());
  }
  {
    // Added to a running scene: builds at once.
    engine::Scene* scene = engine.SetScene(std::make_unique<engine::Scene>("mission", 1));
    EXPECT_TRUE(NavigationSystem::Of(*scene).hasMesh());
  }
  {
    navtest::LogCapture log;
    engine::Scene* scene = engine.SetScene(std::make_unique<engine::Scene>("menu", 0));
    EXPECT_FALSE(NavigationSystem::Of(*scene).hasMesh());
    EXPECT_TRUE(log.lines.empty());
  }
  // The source is static and captures a local by reference, so it must not outlive this test.
  NavigationSystem::SetGeometrySource({});
  // Once for each mission scene and once for the menu, which is asked although it supplies
  // nothing.
  EXPECT_EQ(asked, 3);
}

TEST(NavAgent, BuildFromNothingLeavesNoMeshAndSaysSo) {
  World w;
  navtest::LogCapture log;
  EXPECT_FALSE(w.Nav().Build({}, {}));
  EXPECT_FALSE(w.Nav().hasMesh());
  EXPECT_FALSE(log.lines.empty());
  NavAgent* agent = w.Soldier(Vec3(0.0f));
  EXPECT_FALSE(agent->isOnNavMesh());
  // No check follows: running frames with an agent and no mesh just has to get through.
  w.Run(0.1f);
}

}  // namespace

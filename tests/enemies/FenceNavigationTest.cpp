// The mission map's fences as the soldiers see them: the navigation mesh
// baked with the game has no way through a fence, so a path from one side
// to the other goes round its end, while the same step past the end is
// short. Each fence is in the table with a point either side of its middle
// and the same crossing just beyond one end.
#include <gtest/gtest.h>

#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsScene.h"
#include "tests/flow/MissionWorld.h"

namespace {

struct Crossing {
  const char* fence;
  engine::Vec3 a, b;          // either side of its middle, 4 m apart
  engine::Vec3 aEnd, bEnd;    // the same, a little beyond one end
  float detour;               // at least this long round the end
};

// The mission's mesh as the game gets it: from the static colliders, the
// shipped one when it matches them.
class FenceNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::NavigationSystem::SetGeometrySource(
        [](engine::Scene& s, std::vector<engine::Vec3>& v, std::vector<int>& i) {
          engine::PhysicsScene::Of(s).GatherStaticGeometry(v, i);
        });
    engine::NavigationSystem::SetShippedDirectory(std::string(LONGSHOT_CONTENT_DIR) + "/navmesh");
  }
  void TearDown() override {
    engine::NavigationSystem::SetGeometrySource({});
    engine::NavigationSystem::SetShippedDirectory({});
  }
};

TEST_F(FenceNavigation, APathAcrossAFenceGoesRoundItsEnd) {
  flowtest::LogCapture log;
  flowtest::MissionWorld world;
  ASSERT_TRUE(world.Load(3));
  engine::NavigationSystem& nav = engine::NavigationSystem::Of(*world.engine->activeScene());
  ASSERT_TRUE(nav.hasMesh());
  EXPECT_EQ(log.Count("mesh built"), 0) << "the shipped mesh matches the map (rebake it after moving a prop)";

  const Crossing crossings[] = {
      // Chain link x = -72, z 41..68: round its south end and back is 27 m and more.
      {"Yard Fence", {-74, 0, 54.5f}, {-70, 0, 54.5f}, {-74, 0, 39}, {-70, 0, 39}, 25},
      // Pickets z = -63.5, x 40..51.
      {"Pond Fence", {45.5f, 0, -65.5f}, {45.5f, 0, -61.5f}, {53, 0, -65.5f}, {53, 0, -61.5f}, 10},
      // Pickets z = 19.5, x -13..-3.
      {"Garden Fence", {-8, 0, 17.5f}, {-8, 0, 21.5f}, {-1, 0, 17.5f}, {-1, 0, 21.5f}, 9},
  };
  for (const Crossing& c : crossings) {
    SCOPED_TRACE(c.fence);
    ASSERT_NE(world.Find(std::string("/Mission Map/Props/Fences/") + c.fence), nullptr);
    const engine::NavPath across = nav.mesh().FindPath(c.a, c.b);
    ASSERT_EQ(across.status, engine::NavPathStatus::Complete);
    EXPECT_GT(across.Length(), c.detour) << "a way straight through the fence";
    const engine::NavPath past = nav.mesh().FindPath(c.aEnd, c.bEnd);
    ASSERT_EQ(past.status, engine::NavPathStatus::Complete);
    EXPECT_LT(past.Length(), 6.0f) << "beyond the fence's end the ground is open";
  }
}

}  // namespace

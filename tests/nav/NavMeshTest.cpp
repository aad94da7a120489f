// Building the walkable mesh and querying it: paths, snapping, line walks.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/nav/NavTestGeometry.h"

namespace {

using engine::NavMesh;
using engine::NavMeshBuildSettings;
using engine::NavPathStatus;
using engine::Vec3;
using navtest::Soup;

float Horizontal(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Both a one-tile and a many-tile build must give the same answers.
class NavMeshFixture : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    NavMeshBuildSettings settings;
    settings.tileSize = GetParam();
    mesh = NavMesh::Build(soup.View(), settings);
  }
  Soup soup = navtest::WallAndIsland();
  NavMesh mesh;
};

TEST_P(NavMeshFixture, BuildsTilesWithPolygons) {
  ASSERT_TRUE(mesh.valid());
  EXPECT_GT(mesh.polygonCount(), 0);
  if (GetParam() < 64) {
    EXPECT_GT(mesh.tileCount(), 4);
  } else {
    EXPECT_EQ(mesh.tileCount(), 1);
  }
}

TEST_P(NavMeshFixture, PathAroundTheWallIsCompleteAndAvoidsIt) {
  const Vec3 start(-5, 0, -5), end(-5, 0, 5);
  const engine::NavPath path = mesh.FindPath(start, end);
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_LT(Horizontal(path.corners.front(), start), 0.05f);
  EXPECT_LT(Horizontal(path.corners.back(), end), 0.05f);
  // Round the wall's end at x = 4 and back: well over the 10 m straight line.
  EXPECT_GT(path.Length(), 19.0f);
  EXPECT_LT(path.Length(), 23.0f);
  bool passedWallEnd = false;
  for (const Vec3& c : path.corners) {
    EXPECT_FALSE(navtest::InsideWall(c));
    EXPECT_GT(c.y, -0.05f);
    EXPECT_LT(c.y, 0.5f);
    passedWallEnd = passedWallEnd || c.x > navtest::kWallEndX;
  }
  EXPECT_TRUE(passedWallEnd);
  // Each leg crosses z = 0 only beyond the wall's end.
  for (size_t i = 1; i < path.corners.size(); ++i) {
    const Vec3 a = path.corners[i - 1], b = path.corners[i];
    if ((a.z < 0) != (b.z < 0)) {
      const float t = a.z / (a.z - b.z);
      EXPECT_GT(a.x + (b.x - a.x) * t, navtest::kWallEndX);
    }
  }
}

TEST_P(NavMeshFixture, PathToTheIslandIsPartialAndEndsAtTheNearestEdge) {
  const engine::NavPath path = mesh.FindPath(Vec3(-5, 0, -5), Vec3(16, 0, 0));
  ASSERT_EQ(path.status, NavPathStatus::Partial);
  ASSERT_FALSE(path.corners.empty());
  const Vec3 last = path.corners.back();
  EXPECT_LE(last.x, 10.0f);
  EXPECT_GT(last.x, 9.0f);
  EXPECT_LT(std::abs(last.z), 2.5f);
}

TEST_P(NavMeshFixture, PathsFromOrToNowhereAreInvalid) {
  struct Case {
    Vec3 start, end;
  } cases[] = {{Vec3(-5, 0, -5), Vec3(60, 0, 60)}, {Vec3(60, 0, 60), Vec3(-5, 0, -5)},
               {Vec3(-5, 30, -5), Vec3(-5, 0, 5)}};
  engine::NavPath path;
  path.corners.push_back(Vec3(1.0f));
  for (const Case& c : cases) {
    EXPECT_EQ(mesh.FindPath(c.start, c.end, path), NavPathStatus::Invalid);
    EXPECT_TRUE(path.corners.empty());
  }
}

TEST_P(NavMeshFixture, SamplePositionSnapsToTheSurface) {
  // Open floor: straight down, onto the surface just above the geometry.
  auto open = mesh.SamplePosition(Vec3(2, 1, 5), 2.0f);
  ASSERT_TRUE(open.has_value());
  EXPECT_LT(Horizontal(open->position, Vec3(2, 0, 5)), 0.05f);
  EXPECT_GE(open->position.y, -0.05f);
  EXPECT_LE(open->position.y, 0.45f);
  EXPECT_NEAR(open->distance, glm::distance(open->position, Vec3(2, 1, 5)), 1e-4f);

  // Inside the wall: out to the edge kept agentRadius clear of it.
  auto wall = mesh.SamplePosition(Vec3(-3, 0.2f, 0.1f), 2.0f);
  ASSERT_TRUE(wall.has_value());
  EXPECT_GE(std::abs(wall->position.z), navtest::kWallHalfThickness + 0.3f);
  EXPECT_LE(std::abs(wall->position.z), navtest::kWallHalfThickness + 0.7f);

  EXPECT_FALSE(mesh.SamplePosition(Vec3(0, 0, 40), 2.0f).has_value());
  EXPECT_FALSE(mesh.SamplePosition(Vec3(2, 3, 5), 2.0f).has_value());  // 3 m up, 2 m allowed
  EXPECT_FALSE(mesh.SamplePosition(Vec3(2, 0, 5), 0.0f).has_value());
}

TEST_P(NavMeshFixture, RaycastStopsAtTheWallAndPassesOpenFloor) {
  const engine::NavRaycastHit blocked = mesh.Raycast(Vec3(-5, 0, -3), Vec3(-5, 0, 3));
  ASSERT_TRUE(blocked.hit);
  EXPECT_LT(blocked.position.z, -navtest::kWallHalfThickness);
  EXPECT_GT(blocked.position.z, -navtest::kWallHalfThickness - 0.8f);
  EXPECT_LT(blocked.normal.z, -0.9f);  // faces back toward the start
  EXPECT_NEAR(blocked.distance, blocked.position.z + 3.0f, 0.05f);

  const engine::NavRaycastHit open = mesh.Raycast(Vec3(-5, 0, -8), Vec3(5, 0, -3));
  EXPECT_FALSE(open.hit);
  EXPECT_LT(Horizontal(open.position, Vec3(5, 0, -3)), 0.05f);
  EXPECT_NEAR(open.distance, Horizontal(Vec3(-5, 0, -8), Vec3(5, 0, -3)), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(TileSizes, NavMeshFixture, ::testing::Values(24, 512));

TEST(NavMesh, AreaCostSteersPathsAndAreaZeroIsNeverWalked) {
  // Wall in the middle; the right half of the floor is area 2.
  Soup soup;
  soup.Floor(-10, -10, 0, 10);
  soup.Floor(0, -10, 10, 10, 0, 2);
  soup.Box(Vec3(-4, 0, -0.25f), Vec3(4, 2, 0.25f));
  soup.Floor(14, -2, 18, 2, 0, engine::kNavAreaNotWalkable);
  NavMesh mesh = NavMesh::Build(soup.View());
  ASSERT_TRUE(mesh.valid());

  const Vec3 start(1, 0, -5), end(1, 0, 5);
  auto roundsRight = [&] {
    const engine::NavPath path = mesh.FindPath(start, end);
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    float maxX = -100;
    for (const Vec3& c : path.corners) maxX = std::max(maxX, c.x);
    return maxX > 4.0f;
  };
  EXPECT_TRUE(roundsRight());  // the shorter way
  mesh.SetAreaCost(2, 10.0f);
  EXPECT_FLOAT_EQ(mesh.areaCost(2), 10.0f);
  EXPECT_FALSE(roundsRight());  // the cheaper way

  EXPECT_FALSE(mesh.SamplePosition(Vec3(16, 0, 0), 1.0f).has_value());
}

TEST(NavMesh, BadTrianglesAreSkippedWithOneWarning) {
  Soup soup = navtest::WallAndIsland();
  soup.vertices.push_back(Vec3(NAN, 0, 0));
  const int nanVertex = static_cast<int>(soup.vertices.size()) - 1;
  soup.indices.insert(soup.indices.end(), {0, 1, 9999, 0, 1, nanVertex, -1, 0, 1});
  soup.areas.insert(soup.areas.end(), {1, 1, 1});

  navtest::LogCapture log;
  NavMesh mesh = NavMesh::Build(soup.View());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("skipped 3 triangles"), std::string::npos) << log.lines[0];
  ASSERT_TRUE(mesh.valid());
  EXPECT_EQ(mesh.FindPath(Vec3(-5, 0, -5), Vec3(-5, 0, 5)).status, NavPathStatus::Complete);
}

TEST(NavMesh, NothingWalkableGivesAnInvalidMeshThatAnswersEveryQuery) {
  navtest::LogCapture log;
  Soup steep;  // one vertical side of a box, nothing to stand on
  steep.Box(Vec3(0, 0, 0), Vec3(0.1f, 3, 5));
  steep.indices = {4, 5, 6, 4, 6, 7};
  steep.areas.resize(2);
  for (const Soup& s : {Soup{}, steep}) {
    NavMesh mesh = NavMesh::Build(s.View());
    EXPECT_FALSE(mesh.valid());
    EXPECT_EQ(mesh.FindPath(Vec3(0.0f), Vec3(1.0f)).status, NavPathStatus::Invalid);
    EXPECT_FALSE(mesh.SamplePosition(Vec3(0.0f), 5.0f).has_value());
    EXPECT_TRUE(mesh.Raycast(Vec3(0.0f), Vec3(1.0f)).hit);
    EXPECT_TRUE(mesh.Serialize().empty());
  }
  EXPECT_EQ(log.lines.size(), 2u);
}

}  // namespace

// Coordinates past what Recast's int cell numbers hold: 2^31 smashed the
// stack inside the rasteriser, 1e12 and 1e20 overflowed a float-to-int cast
// while the triangles were binned into tiles. They are left out, and the
// rest of the level still builds.
TEST(NavMeshHugeGeometry, OutOfRangeTrianglesAreSkippedAndTheRestBuilds) {
  const float hugeValues[] = {2147483648.0f, 1e12f, 1e20f, -1e12f};
  for (float huge : hugeValues) {
    SCOPED_TRACE(huge);
    Soup soup = navtest::WallAndIsland();
    const int base = int(soup.vertices.size());
    soup.vertices.push_back(Vec3(-huge, 0, -huge));
    soup.vertices.push_back(Vec3(huge, 0, -huge));
    soup.vertices.push_back(Vec3(0, 0, huge));
    soup.indices.insert(soup.indices.end(), {base, base + 2, base + 1});
    navtest::LogCapture log;
    NavMesh mesh = NavMesh::Build(soup.View());
    EXPECT_TRUE(mesh.valid());
    EXPECT_EQ(log.Count("skipped 1 triangles"), 1) << (log.lines.empty() ? "" : log.lines[0]);
  }
  // Within range but a grid of more cells than an int holds is refused.
  Soup wide;
  wide.Floor(-99000, -99000, 99000, 99000);
  NavMeshBuildSettings fine;
  fine.cellSize = 0.001f;
  navtest::LogCapture log;
  EXPECT_FALSE(NavMesh::Build(wide.View(), fine).valid());
  EXPECT_EQ(log.Count("too large for cells"), 1);
}

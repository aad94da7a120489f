// Ray, sweep and overlap queries of the physics world.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "PhysicsTestUtil.h"

using namespace engine;
using namespace physics_test;

namespace {

// Three 1 m cubes on the +x axis at 5, 10 and 15, created far to near so the
// library's own order is not already sorted.
struct Row {
  PhysicsWorld world;
  // The half extent of 0.5 puts the faces toward the origin at x = 4.5, 9.5 and 14.5, the
  // distances the tests below expect.
  BodyId near, mid, far;
  Row() {
    far = AddStaticBox(world, Vec3(15, 0, 0), Vec3(0.5f));
    mid = AddStaticBox(world, Vec3(10, 0, 0), Vec3(0.5f));
    near = AddStaticBox(world, Vec3(5, 0, 0), Vec3(0.5f));
  }
};

}  // namespace

TEST(PhysicsQuery, RaycastHitsTheNearest) {
  Row row;
  PhysicsHit hit;
  // The direction has length 2, yet the distance must come back as 4.5 in world units and not as
  // 2.25 multiples of the direction.
  ASSERT_TRUE(row.world.Raycast(Vec3(0), Vec3(2, 0, 0), 100, hit)) << "directions need not be unit length";
  EXPECT_EQ(hit.body, row.near);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-3f);

  // The near face is at 4.5, just beyond this length.
  EXPECT_FALSE(row.world.Raycast(Vec3(0), Vec3(1, 0, 0), 4.4f, hit)) << "too short";
  EXPECT_FALSE(row.world.Raycast(Vec3(0), Vec3(0), 100, hit)) << "no direction";
  EXPECT_FALSE(row.world.Raycast(Vec3(0), Vec3(-1, 0, 0), 100, hit));
  // An infinite length is valid input and still finds the nearest body.
  ASSERT_TRUE(row.world.Raycast(Vec3(0), Vec3(1, 0, 0), std::numeric_limits<float>::infinity(), hit));
  EXPECT_EQ(hit.body, row.near);
}

TEST(PhysicsQuery, RaycastFromInsideABodySkipsIt) {
  Row row;
  PhysicsHit hit;
  // The ray starts at the centre of the near cube, so the first body reported is the next one
  // along.
  ASSERT_TRUE(row.world.Raycast(Vec3(5, 0, 0), Vec3(1, 0, 0), 100, hit));
  EXPECT_EQ(hit.body, row.mid);
}

TEST(PhysicsQuery, RaycastAllIsSortedWithOneHitPerBody) {
  Row row;
  std::vector<PhysicsHit> hits;
  ASSERT_EQ(row.world.RaycastAll(Vec3(0), Vec3(1, 0, 0), 100, hits), 3);
  EXPECT_EQ(hits[0].body, row.near);
  EXPECT_EQ(hits[1].body, row.mid);
  EXPECT_EQ(hits[2].body, row.far);
  EXPECT_NEAR(hits[2].distance, 14.5f, 1e-3f);
  // A length of 12 reaches the faces at 4.5 and 9.5 but not the one at 14.5. The vector still
  // holds three hits from the call above, so appending would show.
  EXPECT_EQ(row.world.RaycastAll(Vec3(0), Vec3(1, 0, 0), 12, hits), 2) << "the vector is refilled, not appended";

  // A mesh hit on several triangles still counts once.
  auto mesh = std::make_shared<TriangleMesh>();
  mesh->vertices = {Vec3(20, -1, -1), Vec3(20, 1, -1), Vec3(20, 1, 1), Vec3(20, -1, 1)};
  // The same square is listed twice with opposite winding, so one side faces the ray whichever way
  // it comes.
  mesh->indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
  BodyDesc d;
  d.shape = ShapeDesc::Mesh(mesh);
  BodyId wall = row.world.CreateBody(d);
  // The height of 0.01 keeps the ray off the square's diagonal. It still meets two coincident
  // triangles, which must merge into one hit after the three cubes.
  ASSERT_EQ(row.world.RaycastAll(Vec3(0, 0.01f, 0.0f), Vec3(1, 0, 0), 100, hits), 4);
  EXPECT_EQ(hits[3].body, wall);
  EXPECT_NEAR(hits[3].distance, 20, 1e-3f);
}

TEST(PhysicsQuery, LayerMaskSelectsLayers) {
  PhysicsWorld world;
  // Along the ray the zone comes first at x = 3, then the soldier at 5 and the wall at 10. Each
  // mask should find the nearest box on a layer it contains.
  BodyId soldier = AddStaticBox(world, Vec3(5, 0, 0), Vec3(0.5f), 13);
  BodyId wall = AddStaticBox(world, Vec3(10, 0, 0), Vec3(0.5f), 0);
  BodyId zone = AddStaticBox(world, Vec3(3, 0, 0), Vec3(0.5f), kIgnoreRaycastLayer);
  struct Case {
    uint32_t mask;
    BodyId expected;
  };
  const Case cases[] = {
      {kDefaultRaycastLayers, soldier},
      {1u << 0, wall},
      {1u << 13, soldier},
      {kAllLayers, zone},
      {(1u << 0) | (1u << 10) | (1u << 11) | (1u << 13) | (1u << 20), soldier},
      {1u << 5, BodyId{}},
  };
  for (const Case& c : cases) {
    PhysicsHit hit;
    bool any = world.Raycast(Vec3(0), Vec3(1, 0, 0), 100, hit, c.mask);
    EXPECT_EQ(any, !c.expected.isNull()) << std::hex << c.mask;
    if (any) {
      EXPECT_EQ(hit.body, c.expected) << std::hex << c.mask;
    }
  }
  // High layers use the sign bit of the library's filter words.
  world.SetLayer(wall, 31);
  PhysicsHit hit;
  ASSERT_TRUE(world.Raycast(Vec3(0), Vec3(1, 0, 0), 100, hit, 1u << 31));
  EXPECT_EQ(hit.body, wall);
}

TEST(PhysicsQuery, TriggerFlagIncludesOrIgnoresTriggers) {
  PhysicsWorld world;
  BodyId volume = AddStaticBox(world, Vec3(3, 0, 0), Vec3(0.5f), 0, true);
  BodyId wall = AddStaticBox(world, Vec3(8, 0, 0), Vec3(0.5f));
  PhysicsHit hit;
  // The trigger stands in front of the wall, so the body that is hit tells whether triggers were
  // counted.
  ASSERT_TRUE(world.Raycast(Vec3(0), Vec3(1, 0, 0), 100, hit, kAllLayers, QueryTriggers::Ignore));
  EXPECT_EQ(hit.body, wall);
  ASSERT_TRUE(world.Raycast(Vec3(0), Vec3(1, 0, 0), 100, hit, kAllLayers, QueryTriggers::Collide));
  EXPECT_EQ(hit.body, volume);
  ASSERT_TRUE(world.Raycast(Vec3(0), Vec3(1, 0, 0), 100, hit, kAllLayers, QueryTriggers::UseGlobal));
  EXPECT_EQ(hit.body, volume) << "triggers are hit by default";
  // The switch changes what UseGlobal means. An explicit Collide still finds the trigger
  // afterwards, as the overlap below shows.
  world.SetQueriesHitTriggers(false);
  ASSERT_TRUE(world.Raycast(Vec3(0), Vec3(1, 0, 0), 100, hit, kAllLayers, QueryTriggers::UseGlobal));
  EXPECT_EQ(hit.body, wall);

  std::vector<BodyId> bodies;
  // The sphere ends at x = 4, short of the wall's face at 7.5, so the trigger is the only body it
  // can find.
  EXPECT_EQ(world.OverlapSphere(Vec3(3, 0, 0), 1, bodies, kAllLayers, QueryTriggers::Ignore), 0);
  EXPECT_EQ(world.OverlapSphere(Vec3(3, 0, 0), 1, bodies, kAllLayers, QueryTriggers::Collide), 1);
  EXPECT_FALSE(world.CheckSphere(Vec3(3, 0, 0), 1, kAllLayers, QueryTriggers::Ignore));
}

TEST(PhysicsQuery, LinecastStopsAtItsEnd) {
  Row row;
  PhysicsHit hit;
  // The line ends at x = 4, half a unit before the near cube's face.
  EXPECT_FALSE(row.world.Linecast(Vec3(0), Vec3(4, 0, 0), hit));
  // Going back from x = 12, the line meets the middle cube's far face at 10.5 after 1.5, and the
  // normal points to +x.
  ASSERT_TRUE(row.world.Linecast(Vec3(12, 0, 0), Vec3(0), hit));
  EXPECT_EQ(hit.body, row.mid);
  EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, 1, 1e-3f);
}

TEST(PhysicsQuery, SphereCastMeasuresToTheSurface) {
  Row row;
  PhysicsHit hit;
  ASSERT_TRUE(row.world.SphereCast(Vec3(0), 0.5f, Vec3(1, 0, 0), 100, hit));
  EXPECT_EQ(hit.body, row.near);
  // The distance is how far the sphere's centre travels, 4.5 - 0.5 = 4, while the hit point lies
  // on the cube's face at 4.5.
  EXPECT_NEAR(hit.distance, 4.0f, 1e-2f);
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-2f);
  // Passes beside a ray's target: the sphere's width counts.
  EXPECT_TRUE(row.world.SphereCast(Vec3(0, 0.9f, 0), 0.5f, Vec3(1, 0, 0), 100, hit));
  // The cube's top is at y = 0.5. At height 0.9 the sphere reaches down to 0.4 and touches; at 1.1
  // it reaches only 0.6 and passes over.
  EXPECT_FALSE(row.world.SphereCast(Vec3(0, 1.1f, 0), 0.5f, Vec3(1, 0, 0), 100, hit));

  std::vector<PhysicsHit> hits;
  ASSERT_EQ(row.world.SphereCastAll(Vec3(0), 0.5f, Vec3(1, 0, 0), 100, hits), 3);
  EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(),
                             [](const PhysicsHit& a, const PhysicsHit& b) { return a.distance < b.distance; }));
  EXPECT_EQ(hits[0].body, row.near);
  EXPECT_EQ(hits[2].body, row.far);
}

TEST(PhysicsQuery, SweepsIgnoreBodiesTheyStartIn) {
  Row row;
  PhysicsHit hit;
  // The sphere starts at 5.3 on its left side, inside the near cube that ends at 5.5, and moves
  // out of it.
  ASSERT_TRUE(row.world.SphereCast(Vec3(5.8f, 0, 0), 0.5f, Vec3(1, 0, 0), 100, hit));
  EXPECT_EQ(hit.body, row.mid);
  // Here the sphere reaches 4.7, past the near face at 4.5, and moves deeper. The cube is skipped
  // all the same, so callers cannot rely on a sweep to report what they already overlap.
  ASSERT_TRUE(row.world.SphereCast(Vec3(4.2f, 0, 0), 0.5f, Vec3(1, 0, 0), 100, hit));
  EXPECT_EQ(hit.body, row.mid) << "overlapping at the start, moving in";
}

TEST(PhysicsQuery, CapsuleCastAgainstAWall) {
  PhysicsWorld world;
  AddFloor(world);
  BodyId wall = AddStaticBox(world, Vec3(0, 1.5f, 5), Vec3(3, 1.5f, 0.25f));
  // A standing player's capsule (radius 0.4, centres 0.4 and 1.6) walking +z.
  PhysicsHit hit;
  // The lower centre at 0.45 with radius 0.4 leaves a gap of 0.05 above the floor, so the floor
  // plays no part in this sweep.
  ASSERT_TRUE(world.CapsuleCast(Vec3(0, 0.45f, 0), Vec3(0, 1.6f, 0), 0.4f, Vec3(0, 0, 1), 10, hit, 1u));
  EXPECT_EQ(hit.body, wall);
  EXPECT_NEAR(hit.distance, 5 - 0.25f - 0.4f, 1e-2f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-2f);
  // Lying along the sweep direction.
  ASSERT_TRUE(world.CapsuleCast(Vec3(0, 1, 0), Vec3(0, 1, 1), 0.4f, Vec3(0, 0, 1), 10, hit, 1u));
  // The front centre starts at z = 1, which takes 1 off the upright result: 4.75 - 0.4 - 1 = 3.35.
  EXPECT_NEAR(hit.distance, 5 - 0.25f - 0.4f - 1, 1e-2f);
  // The floor is overlapped from the start and so ignored; nothing else behind.
  EXPECT_FALSE(world.CapsuleCast(Vec3(0, 0.35f, 0), Vec3(0, 1.6f, 0), 0.4f, Vec3(0, 0, -1), 10, hit));
  std::vector<PhysicsHit> hits;
  EXPECT_EQ(world.CapsuleCastAll(Vec3(0, 0.45f, 0), Vec3(0, 1.6f, 0), 0.4f, Vec3(0, 0, 1), 10, hits), 1);
}

TEST(PhysicsQuery, CheckCapsuleUnderALowCeiling) {
  PhysicsWorld world;
  AddFloor(world);
  AddStaticBox(world, Vec3(0, 1.6f + 0.25f, 0), Vec3(2, 0.25f, 2), 0);  // underside at 1.6
  const float r = 0.45f;
  // The capsule's lowest point is 0.1 above the floor, so only the ceiling can block it.
  const Vec3 bottom(0, r + 0.1f, 0);
  struct Case {
    float height;
    uint32_t mask;
    bool blocked;
  };
  const Case cases[] = {
      {2.0f, kAllLayers, true},    // room to stand: no
      {1.25f, kAllLayers, false},  // room to crouch: yes
      {1.65f, kAllLayers, true},   // its top is exactly the height
      {1.55f, kAllLayers, false},
      {2.0f, ~1u, false},          // the ceiling's layer is not tested
  };
  for (const Case& c : cases) {
    // This puts the capsule's highest point at exactly the height of the case: for 2.0 the top
    // centre is 0.55 + 1.0 = 1.55, and adding the radius of 0.45 gives 2.0.
    Vec3 top = bottom + Vec3(0, c.height - 0.1f - 2 * r, 0);
    EXPECT_EQ(world.CheckCapsule(bottom, top, r, c.mask), c.blocked) << "height " << c.height;
  }
  // The sphere's top is at 1.61 here and 1.59 in the next check, on either side of the ceiling's
  // underside at 1.6.
  EXPECT_TRUE(world.CheckSphere(Vec3(0, 1.3f, 0), 0.31f, kAllLayers));
  EXPECT_FALSE(world.CheckSphere(Vec3(0, 1.3f, 0), 0.29f, kAllLayers));
}

TEST(PhysicsQuery, OverlapSphereListsEachBodyOnce) {
  PhysicsWorld world;
  BodyId floor = AddFloor(world);
  BodyId a = AddBall(world, Vec3(1, 0.5f, 0));
  BodyId b = AddStaticBox(world, Vec3(-2, 0.5f, 0), Vec3(0.5f), 13);
  AddBall(world, Vec3(8, 0.5f, 0));
  std::vector<BodyId> bodies;
  // The sphere reaches the floor below it, the ball at x = 1 and the box whose side is at x =
  // -1.5, but not the ball at x = 8.
  ASSERT_EQ(world.OverlapSphere(Vec3(0, 0.5f, 0), 2, bodies, kAllLayers), 3);
  for (BodyId expected : {floor, a, b})
    EXPECT_NE(std::find(bodies.begin(), bodies.end(), expected), bodies.end());
  ASSERT_EQ(world.OverlapSphere(Vec3(0, 0.5f, 0), 2, bodies, 1u << 13), 1);
  EXPECT_EQ(bodies[0], b);
}

TEST(PhysicsQuery, TriangleMeshIsHitFromItsFrontAndStopsABall) {
  PhysicsWorld world;
  auto mesh = std::make_shared<TriangleMesh>();
  mesh->vertices = {Vec3(-5, 0, -5), Vec3(5, 0, -5), Vec3(5, 0, 5), Vec3(-5, 0, 5)};
  mesh->indices = {0, 2, 1, 0, 3, 2};  // counter-clockwise seen from above
  BodyDesc d;
  d.shape = ShapeDesc::Mesh(mesh);
  BodyId ground = world.CreateBody(d);
  PhysicsHit hit;
  ASSERT_TRUE(world.Raycast(Vec3(1, 3, 1), Vec3(0, -1, 0), 10, hit));
  EXPECT_EQ(hit.body, ground);
  EXPECT_NEAR(hit.distance, 3, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
  // A mesh hit also names the triangle that was struck, as an index that is not negative.
  EXPECT_GE(hit.triangleIndex, 0);
  EXPECT_FALSE(world.Raycast(Vec3(1, -3, 1), Vec3(0, 1, 0), 10, hit)) << "back faces are not hit";

  // The ball drops onto the front side and comes to rest with its centre one radius above the
  // surface.
  BodyId ball = AddBall(world, Vec3(0, 2, 0));
  StepFor(world, 2);
  EXPECT_NEAR(world.GetPosition(ball).y, 0.5f, 0.03f);
}

TEST(PhysicsQuery, HitsCarryTheOwner) {
  PhysicsWorld world;
  int component = 0;
  BodyDesc d;
  d.shape = ShapeDesc::Box(Vec3(1));
  d.position = Vec3(0, 0, 5);
  // The owner is handed back as the same pointer. Any address serves for the comparison, here that
  // of a local variable.
  d.owner = &component;
  d.userData = 42;
  world.CreateBody(d);
  PhysicsHit hit;
  ASSERT_TRUE(world.Raycast(Vec3(0), Vec3(0, 0, 1), 10, hit));
  EXPECT_EQ(hit.owner, &component);
  EXPECT_EQ(hit.userData, 42u);
}

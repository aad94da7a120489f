// Bodies and dynamics of the physics world: resting, force modes, explosions,
// filtering, handles.
#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsTestUtil.h"
#include "engine/core/Log.h"

using namespace engine;
using namespace physics_test;

TEST(PhysicsWorld, FallingSphereLandsOnFloorAndRests) {
  PhysicsWorld world;
  AddFloor(world);
  BodyId ball = AddBall(world, Vec3(0, 5, 0), 0.5f);
  StepFor(world, 0.5f);
  // Free fall for half a second gives about -4.9 m/s and a drop of 1.2 m, so the ball is still
  // well above its rest height of 0.5, one radius over the floor.
  EXPECT_LT(world.GetVelocity(ball).y, -3.0f) << "still falling half a second in";
  StepFor(world, 4.5f);
  EXPECT_NEAR(world.GetPosition(ball).y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(world.GetVelocity(ball)), 0.0f, 0.05f);
  EXPECT_NEAR(world.GetPosition(ball).x, 0.0f, 1e-3f);
  StepFor(world, 3);
  EXPECT_TRUE(world.IsSleeping(ball)) << "a resting body should fall asleep";
}

TEST(PhysicsWorld, ZeroStepDoesNothing) {
  PhysicsWorld world;
  BodyId ball = AddBall(world, Vec3(0, 5, 0));
  // Steps of zero and of negative length must both be refused outright: no count and no gravity,
  // so the checks below can be exact.
  world.Step(0);
  world.Step(-1);
  EXPECT_EQ(world.stepCount(), 0u);
  EXPECT_EQ(world.GetPosition(ball), Vec3(0, 5, 0));
  EXPECT_EQ(world.GetVelocity(ball), Vec3(0));
}

TEST(PhysicsWorld, JumpVelocityChangeIsExactWhateverTheMass) {
  for (float mass : {1.0f, 80.0f}) {
    PhysicsWorld world;
    AddFloor(world);
    BodyDesc d;
    d.shape = ShapeDesc::Capsule(0.5f, 2);
    d.position = Vec3(0, 1, 0);
    d.mass = mass;
    d.freezeRotation = true;
    BodyId player = world.CreateBody(d);
    StepFor(world, 3);  // settle; may fall asleep
    // The push changes the velocity at once, before a step runs, and has to work on a body that
    // may be asleep.
    world.AddForce(player, Vec3(0, 8.4f, 0), ForceMode::VelocityChange);
    EXPECT_FLOAT_EQ(world.GetVelocity(player).y, 8.4f) << "mass " << mass;
    world.Step(kStep);
    // One step of gravity takes off 9.81 * 0.02 = 0.196, leaving 8.204 m/s; that speed lifts the
    // body about 0.16 m in the same step, from 1 to 1.16.
    EXPECT_NEAR(world.GetVelocity(player).y, 8.4f - 9.81f * kStep, 1e-3f) << "mass " << mass;
    EXPECT_GT(world.GetPosition(player).y, 1.1f) << "the body left the floor";
  }
}

TEST(PhysicsWorld, ForceModesScaleByMassAndStep) {
  struct Case {
    ForceMode mode;
    float mass;
    float expectedSpeed;  // after one step of kStep with 10 units along x
  };
  // Force and Impulse divide by mass, Force and Acceleration multiply by the step: at mass 2 the
  // 10 units give 0.1, 0.2, 5 and 10 m/s in the order listed.
  const Case cases[] = {
      {ForceMode::Force, 2, 10 / 2.0f * kStep},
      {ForceMode::Acceleration, 2, 10 * kStep},
      {ForceMode::Impulse, 2, 10 / 2.0f},
      {ForceMode::VelocityChange, 2, 10},
      {ForceMode::Force, 80, 10 / 80.0f * kStep},
      {ForceMode::Impulse, 80, 10 / 80.0f},
  };
  for (const Case& c : cases) {
    PhysicsWorld world;
    world.SetGravity(Vec3(0));
    BodyDesc d;
    d.shape = ShapeDesc::Sphere(0.5f);
    d.mass = c.mass;
    d.angularDrag = 0;
    BodyId body = world.CreateBody(d);
    world.AddForce(body, Vec3(10, 0, 0), c.mode);
    world.Step(kStep);
    EXPECT_NEAR(world.GetVelocity(body).x, c.expectedSpeed, 1e-4f) << "mode " << int(c.mode) << " mass " << c.mass;
    world.Step(kStep);
    EXPECT_NEAR(world.GetVelocity(body).x, c.expectedSpeed, 1e-4f) << "a force lasts one step only";
  }
}

TEST(PhysicsWorld, ForcesIgnoreStaticAndKinematicBodies) {
  PhysicsWorld world;
  BodyId wall = AddStaticBox(world, Vec3(0), Vec3(1));
  BodyDesc d;
  d.shape = ShapeDesc::Box(Vec3(1));
  d.position = Vec3(5, 0, 0);
  d.kinematic = true;
  BodyId platform = world.CreateBody(d);
  // The boxes are 3 m apart, so no contact can move them. Taken as a velocity, 100 would shift a
  // body 2 m in the one step.
  world.AddForce(wall, Vec3(0, 100, 0), ForceMode::VelocityChange);
  world.AddForce(platform, Vec3(0, 100, 0), ForceMode::VelocityChange);
  world.Step(kStep);
  EXPECT_EQ(world.GetPosition(wall), Vec3(0));
  EXPECT_EQ(world.GetPosition(platform), Vec3(5, 0, 0));
}

TEST(PhysicsWorld, ExplosionPushesAwayWithLinearFallOff) {
  PhysicsWorld world;
  world.SetGravity(Vec3(0));
  const float force = 12, radius = 6;
  BodyId near = AddBall(world, Vec3(1.5f, 0, 0), 0.25f);
  BodyId mid = AddBall(world, Vec3(0, 0, -3), 0.25f);
  BodyId far = AddBall(world, Vec3(0, 0, 7), 0.25f);
  // With mass 1 an impulse equals the change of speed, and it can be read without a step. Distance
  // counts from the ball's centre: 12 * (1 - 1.5 / 6) = 9 for near, 12 * (1 - 3 / 6) = 6 for mid.
  for (BodyId b : {near, mid, far}) world.AddExplosionForce(b, force, Vec3(0), radius, 0, ForceMode::Impulse);
  Vec3 vNear = world.GetVelocity(near), vMid = world.GetVelocity(mid);
  EXPECT_NEAR(vNear.x, force * (1 - 1.5f / radius), 1e-4f);
  EXPECT_NEAR(vNear.y, 0, 1e-5f);
  EXPECT_NEAR(vMid.z, -force * (1 - 3 / radius), 1e-4f);
  EXPECT_EQ(world.GetVelocity(far), Vec3(0)) << "outside the radius nothing moves";

  // The upward modifier lowers the centre, so a body level with it is lifted.
  BodyId lifted = AddBall(world, Vec3(3, 0, 0), 0.25f);
  // The direction comes from (0, -3, 0), but the fall-off from the given centre: 3 m of 6 leaves 6
  // m/s. Measured from the lowered centre, 4.24 m away, it would be only 3.5.
  world.AddExplosionForce(lifted, force, Vec3(0), radius, 3, ForceMode::Impulse);
  Vec3 v = world.GetVelocity(lifted);
  EXPECT_NEAR(glm::length(v), force * 0.5f, 1e-4f) << "fall-off uses the true distance";
  EXPECT_NEAR(v.x, v.y, 1e-4f) << "lowered by 3 at 3 m: pushed at 45 degrees";

  // Radius 0: full force at any distance.
  BodyId anywhere = AddBall(world, Vec3(0, 0, 50), 0.25f);
  world.AddExplosionForce(anywhere, force, Vec3(0), 0, 0, ForceMode::Impulse);
  EXPECT_NEAR(world.GetVelocity(anywhere).z, force, 1e-4f);
}

TEST(PhysicsWorld, FrozenRotationStaysUpright) {
  PhysicsWorld world;
  world.SetGravity(Vec3(0));
  BodyDesc d;
  d.shape = ShapeDesc::Box(Vec3(0.5f));
  d.mass = 1;
  d.freezeRotation = true;
  BodyId frozen = world.CreateBody(d);
  d.freezeRotation = false;
  d.position = Vec3(5, 0, 0);
  BodyId free = world.CreateBody(d);
  // The push along z is off centre by (0.5, 0.5, 0), a turning impulse of (2.5, -2.5, 0), which
  // the frozen box must drop while still taking the full 5 m/s along z.
  for (BodyId b : {frozen, free})
    world.AddForceAtPosition(b, Vec3(0, 0, 5), world.GetPosition(b) + Vec3(0.5f, 0.5f, 0), ForceMode::Impulse);
  StepFor(world, 0.2f);
  EXPECT_EQ(world.GetAngularVelocity(frozen), Vec3(0));
  EXPECT_GT(glm::length(world.GetAngularVelocity(free)), 1.0f);
  EXPECT_NEAR(world.GetVelocity(frozen).z, 5, 1e-3f);
}

TEST(PhysicsWorld, FrictionCombineModes) {
  // A box slid over the floor decelerates at mu * g with mu the combined
  // friction of its surface and the floor's.
  struct Case {
    FrictionCombine mode;
    float expectedMu;
  };
  // The four rules give distinct results for this pair: (0.2 + 0.6) / 2 = 0.4, the smaller 0.2,
  // the product 0.12 and the larger 0.6.
  const float boxMu = 0.2f, floorMu = 0.6f;
  const Case cases[] = {
      {FrictionCombine::Average, 0.4f},
      {FrictionCombine::Minimum, 0.2f},
      {FrictionCombine::Multiply, 0.12f},
      {FrictionCombine::Maximum, 0.6f},
  };
  for (const Case& c : cases) {
    PhysicsWorld world;
    BodyId floor = AddFloor(world);
    // The floor asks for Average in every case, so the expected values also require that the box's
    // own mode wins over it.
    world.SetMaterial(floor, SurfaceMaterial{floorMu, 0, FrictionCombine::Average, FrictionCombine::Average});
    BodyDesc d;
    d.shape = ShapeDesc::Box(Vec3(0.5f));
    d.position = Vec3(0, 0.5f, 0);
    d.mass = 1;
    d.freezeRotation = true;
    d.material = SurfaceMaterial{boxMu, 0, c.mode, FrictionCombine::Average};
    BodyId box = world.CreateBody(d);
    StepFor(world, 0.5f);
    world.SetVelocity(box, Vec3(8, 0, 0));
    StepFor(world, 0.5f);
    // Half a second of sliding costs mu * 4.905 m/s, leaving 6.04, 7.02, 7.41 and 5.06 in case
    // order. The closest two are 0.39 apart, so a tolerance of 0.15 still tells the modes apart.
    float expected = 8 - c.expectedMu * 9.81f * 0.5f;
    EXPECT_NEAR(world.GetVelocity(box).x, expected, 0.15f) << "mode " << int(c.mode);
  }
}

TEST(PhysicsWorld, MaterialChangeActsOnExistingContacts) {
  PhysicsWorld world;
  AddFloor(world);
  BodyDesc d;
  d.shape = ShapeDesc::Box(Vec3(0.5f));
  d.position = Vec3(0, 0.5f, 0);
  d.mass = 1;
  d.freezeRotation = true;
  d.material.friction = 1;
  BodyId box = world.CreateBody(d);
  // Settling first creates a contact under the old friction; a contact that kept that value would
  // fail the check for 3.95 m/s below.
  StepFor(world, 0.5f);
  // The walker's trick: near-zero friction, combined by minimum, while moving.
  world.SetMaterial(box, SurfaceMaterial{0.01f, 0, FrictionCombine::Minimum, FrictionCombine::Average});
  world.SetVelocity(box, Vec3(4, 0, 0));
  StepFor(world, 0.5f);
  EXPECT_NEAR(world.GetVelocity(box).x, 4 - 0.01f * 9.81f * 0.5f, 0.05f);
}

TEST(PhysicsWorld, IgnoreCollisionLetsBodiesPass) {
  PhysicsWorld world;
  BodyId floor = AddFloor(world);
  BodyId ghost = AddBall(world, Vec3(0, 0.5f, 0));
  BodyId solid = AddBall(world, Vec3(3, 0.5f, 0));
  // The ball starts in touch with the floor. The query below swaps the two ids, because an ignored
  // pair has no order.
  world.IgnoreCollision(ghost, floor);
  EXPECT_TRUE(world.IsCollisionIgnored(floor, ghost));
  StepFor(world, 1);
  EXPECT_LT(world.GetPosition(ghost).y, -2.0f);
  EXPECT_NEAR(world.GetPosition(solid).y, 0.5f, 0.02f);
  for (const ContactEvent& e : world.Events())
    EXPECT_FALSE((e.a == ghost || e.b == ghost)) << "an ignored pair reports nothing";

  // Un-ignoring restores the collision.
  world.IgnoreCollision(ghost, floor, false);
  world.SetPose(ghost, Vec3(0, 2, 0), Quat(1, 0, 0, 0));
  world.SetVelocity(ghost, Vec3(0));
  StepFor(world, 2);
  EXPECT_NEAR(world.GetPosition(ghost).y, 0.5f, 0.02f);
}

TEST(PhysicsWorld, IgnoringWhileTouchingSeparatesAtOnce) {
  PhysicsWorld world;
  BodyId floor = AddFloor(world);
  BodyId ball = AddBall(world, Vec3(0, 0.5f, 0));
  StepFor(world, 1);
  // Here the contact already exists, and the ball may be asleep on it. Ignoring the pair has to
  // drop that contact and let the ball fall: at least 1.2 m in half a second, from 0.5 to below
  // -0.7.
  world.IgnoreCollision(floor, ball);
  StepFor(world, 0.5f);
  EXPECT_LT(world.GetPosition(ball).y, -0.5f) << "a stale contact must not hold the body up";
}

TEST(PhysicsWorld, LayerMatrixDisablesPairs) {
  PhysicsWorld world;
  AddFloor(world, 6);
  BodyId onFive = AddBall(world, Vec3(0, 0.5f, 0), 0.5f, 1, 5);
  BodyId onSeven = AddBall(world, Vec3(3, 0.5f, 0), 0.5f, 1, 7);
  // The matrix changes after the bodies exist and must apply to them too. Layer 7 still collides
  // with 6, so the second ball is the control.
  world.SetLayerCollision(5, 6, false);
  EXPECT_FALSE(world.GetLayerCollision(6, 5)) << "the matrix is symmetric";
  StepFor(world, 1);
  EXPECT_LT(world.GetPosition(onFive).y, -2.0f);
  EXPECT_NEAR(world.GetPosition(onSeven).y, 0.5f, 0.02f);

  // Moving the body to a colliding layer brings the floor back.
  world.SetLayer(onFive, 7);
  world.SetPose(onFive, Vec3(0, 2, 0), Quat(1, 0, 0, 0));
  world.SetVelocity(onFive, Vec3(0));
  StepFor(world, 2);
  EXPECT_NEAR(world.GetPosition(onFive).y, 0.5f, 0.02f);
}

TEST(PhysicsWorld, KinematicBodyCarriesWhatRestsOnIt) {
  PhysicsWorld world;
  BodyDesc d;
  d.shape = ShapeDesc::Box(Vec3(2, 0.25f, 2));
  d.kinematic = true;
  BodyId lift = world.CreateBody(d);
  BodyId crate = AddBall(world, Vec3(0, 0.75f, 0));
  StepFor(world, 0.5f);
  float y = 0;
  for (int i = 0; i < 100; ++i) {
    y += 1.0f * kStep;
    // A target 0.02 m further up for each 0.02 s step gives the platform 1 m/s. After 100 steps it
    // stands at 2, and the ball at 2 + 0.25 + 0.5 = 2.75.
    world.MovePose(lift, Vec3(0, y, 0), Quat(1, 0, 0, 0));
    world.Step(kStep);
  }
  EXPECT_NEAR(world.GetPosition(lift).y, 2.0f, 1e-4f);
  EXPECT_NEAR(world.GetVelocity(lift).y, 1.0f, 1e-3f) << "moving kinematic bodies report their speed";
  EXPECT_NEAR(world.GetPosition(crate).y, 2.75f, 0.05f);
  EXPECT_TRUE(world.IsKinematic(lift));
  EXPECT_FALSE(world.IsDynamic(lift));

  // A teleport carries no speed.
  world.SetPose(lift, Vec3(0, 10, 0), Quat(1, 0, 0, 0));
  world.Step(kStep);
  EXPECT_EQ(world.GetVelocity(lift), Vec3(0));
}

TEST(PhysicsWorld, SwitchingKinematicOffHandsTheBodyToTheSimulation) {
  PhysicsWorld world;
  BodyDesc d;
  d.shape = ShapeDesc::Capsule(0.2f, 1);
  d.position = Vec3(0, 3, 0);
  d.kinematic = true;
  d.mass = 5;
  BodyId limb = world.CreateBody(d);
  StepFor(world, 0.5f);
  EXPECT_EQ(world.GetPosition(limb), Vec3(0, 3, 0));
  world.SetKinematic(limb, false);
  EXPECT_FLOAT_EQ(world.GetMass(limb), 5);
  StepFor(world, 0.5f);
  EXPECT_LT(world.GetPosition(limb).y, 2.0f);
}

TEST(PhysicsWorld, DisabledBodyLeavesSimulationAndKeepsState) {
  PhysicsWorld world;
  AddFloor(world);
  BodyId ball = AddBall(world, Vec3(0, 3, 0));
  world.SetEnabled(ball, false);
  StepFor(world, 1);
  EXPECT_EQ(world.GetPosition(ball), Vec3(0, 3, 0));
  PhysicsHit hit;
  // The ray runs along x at the ball's height and would meet its surface after 4.5 m, so a miss
  // shows that the query skips a disabled body.
  EXPECT_FALSE(world.Raycast(Vec3(-5, 3, 0), Vec3(1, 0, 0), 10, hit));
  world.SetEnabled(ball, true);
  StepFor(world, 2);
  EXPECT_NEAR(world.GetPosition(ball).y, 0.5f, 0.02f);
}

TEST(PhysicsWorld, GravityOptOutAndWorldGravityChange) {
  PhysicsWorld world;
  BodyId floating = AddBall(world, Vec3(0, 5, 0));
  world.SetUseGravity(floating, false);
  BodyId falling = AddBall(world, Vec3(3, 5, 0));
  StepFor(world, 0.5f);
  EXPECT_EQ(world.GetPosition(floating), Vec3(0, 5, 0));
  world.SetGravity(Vec3(0, 0, -5));
  // Clearing the speed of the first fall leaves one step of the new gravity to measure: -5 * 0.02
  // = -0.1 along z.
  world.SetVelocity(falling, Vec3(0));
  world.Step(kStep);
  EXPECT_NEAR(world.GetVelocity(falling).z, -5 * kStep, 1e-4f);
  EXPECT_EQ(world.GetVelocity(floating), Vec3(0));
}

TEST(PhysicsWorld, DragSlowsAndAngularLimitCaps) {
  PhysicsWorld world;
  world.SetGravity(Vec3(0));
  BodyId body = AddBall(world, Vec3(0));
  world.SetDrag(body, 2, 0);
  world.SetVelocity(body, Vec3(10, 0, 0));
  world.Step(kStep);
  // Drag divides the speed by 1 + drag * dt: 10 / 1.04 = 9.615. Multiplying by 1 - drag * dt would
  // give 9.6, which the tolerance of 1e-4 rejects.
  EXPECT_NEAR(world.GetVelocity(body).x, 10 / (1 + 2 * kStep), 1e-4f);
  world.SetMaxAngularVelocity(body, 10);
  world.SetAngularVelocity(body, Vec3(0, 50, 0));
  // The cap is checked after a step. With angular drag at 0 nothing else slows the spin, so 50
  // rad/s must come out as 10.
  world.Step(kStep);
  EXPECT_NEAR(glm::length(world.GetAngularVelocity(body)), 10, 1e-3f);
}

TEST(PhysicsWorld, ShapeCentreOffsetsTheShapeNotTheOrigin) {
  PhysicsWorld world;
  BodyDesc d;
  d.shape = ShapeDesc::Box(Vec3(0.5f), Vec3(0, 1, 0));
  d.position = Vec3(2, 0, 0);
  d.rotation = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));  // centre swings to -x
  BodyId body = world.CreateBody(d);
  EXPECT_NEAR(glm::distance(world.GetPosition(body), Vec3(2, 0, 0)), 0, 1e-5f);
  PhysicsHit hit;
  // The turn carries the offset (0, 1, 0) to (-1, 0, 0), so the box is centred at (1, 0, 0) with
  // its top at 0.5. Unturned, it would start at x = 1.5 and this ray would miss.
  ASSERT_TRUE(world.Raycast(Vec3(1, 5, 0), Vec3(0, -1, 0), 10, hit));
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
}

TEST(PhysicsWorld, ResizedCapsuleKeepsItsOrigin) {
  PhysicsWorld world;
  BodyDesc d;
  d.shape = ShapeDesc::Capsule(0.5f, 2);
  d.position = Vec3(0, 1, 0);
  d.mass = 1;
  d.useGravity = false;
  BodyId capsule = world.CreateBody(d);
  PhysicsHit hit;
  ASSERT_TRUE(world.Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
  // The height shrinks around the origin: the top goes from 1 + 2 / 2 = 2 to 1 + 1.25 / 2 = 1.625,
  // and the next ray must see it without a step between.
  world.SetShape(capsule, ShapeDesc::Capsule(0.5f, 1.25f));
  ASSERT_TRUE(world.Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit));
  EXPECT_NEAR(hit.point.y, 1.625f, 1e-3f);
  EXPECT_EQ(world.GetPosition(capsule), Vec3(0, 1, 0));
}

TEST(PhysicsWorld, StaleBodyIdIsRejected) {
  PhysicsWorld world;
  BodyId first = AddBall(world, Vec3(0, 1, 0));
  world.DestroyBody(first);
  EXPECT_FALSE(world.IsValid(first));
  BodyId second = AddBall(world, Vec3(5, 1, 0));
  ASSERT_EQ(second.index, first.index) << "the slot is reused";
  EXPECT_NE(second, first);
  EXPECT_TRUE(world.IsValid(second));

  // Both ids now share an index, so a call that looked at the index alone would reach the new
  // body. Each call through the old id must leave second as it was created.
  world.SetPose(first, Vec3(100, 100, 100), Quat(1, 0, 0, 0));
  world.AddForce(first, Vec3(0, 50, 0), ForceMode::VelocityChange);
  world.SetLayer(first, 9);
  world.DestroyBody(first);
  EXPECT_EQ(world.GetPosition(second), Vec3(5, 1, 0));
  EXPECT_EQ(world.GetVelocity(second), Vec3(0));
  EXPECT_EQ(world.GetLayer(second), 0);
  EXPECT_TRUE(world.IsValid(second)) << "destroying through a stale id must not hit the new body";
  EXPECT_EQ(world.bodyCount(), 1);
  EXPECT_EQ(world.GetPosition(first), Vec3(0));
  EXPECT_FALSE(world.IsValid(BodyId{}));
}

TEST(PhysicsWorld, BadMeshFallsBackWithMessage) {
  testsupport::LogCapture log;
  PhysicsWorld world;
  auto mesh = std::make_shared<TriangleMesh>();
  mesh->vertices = {Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
  // Three vertices allow indices 0 to 2, so 7 is out of range.
  mesh->indices = {0, 1, 7};
  BodyDesc d;
  d.shape = ShapeDesc::Mesh(mesh);
  BodyId body = world.CreateBody(d);
  EXPECT_TRUE(world.IsValid(body));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("index out of range"), std::string::npos) << log.lines[0];
  PhysicsHit hit;
  EXPECT_TRUE(world.Raycast(Vec3(0, 1, 0), Vec3(0, -1, 0), 2, hit)) << "the stand-in box is there";
}

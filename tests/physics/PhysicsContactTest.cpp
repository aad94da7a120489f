// Contact events of the physics world: collisions and trigger overlaps.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "PhysicsTestUtil.h"

using namespace engine;
using namespace physics_test;

namespace {

// Steps small physics worlds and checks the contact events that each step leaves behind. Events
// describe only the latest step, so the tests search them straight after Step. FindEvent accepts
// the pair in either order, because a test does not control which body becomes a, and it returns a
// copy that outlives the next step. The copy's firstPoint still indexes the world's contact point
// list, so points must be read before stepping again. PhasesWhileStepping uses FindEvent to
// condense a longer run into its sequence of phases.
std::optional<ContactEvent> FindEvent(const PhysicsWorld& world, BodyId x, BodyId y) {
  for (const ContactEvent& e : world.Events())
    if ((e.a == x && e.b == y) || (e.a == y && e.b == x)) return e;
  return std::nullopt;
}

// The phases the pair (x, y) went through, one entry per step with an event.
std::vector<ContactPhase> PhasesWhileStepping(PhysicsWorld& world, BodyId x, BodyId y, int steps) {
  std::vector<ContactPhase> phases;
  for (int i = 0; i < steps; ++i) {
    world.Step(kStep);
    if (auto e = FindEvent(world, x, y)) {
      // A run of Stay collapses into one entry, while Enter and Exit are added each time: Enter,
      // Stay, Stay, Exit gives three entries, and a second Enter would show up as an extra one.
      if (phases.empty() || phases.back() != e->phase || e->phase != ContactPhase::Stay) phases.push_back(e->phase);
    }
  }
  return phases;
}

}  // namespace

TEST(PhysicsContacts, LandingReportsEnterWithPointsThenStayThenExit) {
  PhysicsWorld world;
  BodyId floor = AddFloor(world);
  BodyId ball = AddBall(world, Vec3(0, 1.5f, 0), 0.5f, 2);
  std::optional<ContactEvent> enter;
  Vec3 normalTowardBall(0), impact(0);
  // The loop ends at the first enter event. The limit of 100 steps turns a ball that never lands
  // into a failed assertion below rather than an endless loop.
  for (int i = 0; i < 100 && !enter; ++i) {
    world.Step(kStep);
    auto e = FindEvent(world, floor, ball);
    if (e && e->phase == ContactPhase::Enter) {
      enter = e;
      ASSERT_GT(e->pointCount, 0u);
      const ContactPoint& p = world.ContactPoints()[e->firstPoint];
      // The normal points from b to a and the velocity is a's relative to b, so both are negated
      // when the ball is b. The checks below then hold for either order.
      normalTowardBall = e->a == ball ? p.normal : -p.normal;
      impact = e->a == ball ? e->relativeVelocity : -e->relativeVelocity;
      EXPECT_NEAR(p.point.y, 0, 0.02f);
      EXPECT_GT(glm::length(e->impulse), 0.0f);
    }
  }
  ASSERT_TRUE(enter) << "no enter event while landing";
  EXPECT_FALSE(enter->trigger);
  EXPECT_NEAR(normalTowardBall.y, 1, 1e-3f) << "normals point from b to a";
  // The ball falls 1 m before it touches, which at 9.8 m/s² gives about 4.4 m/s, clearly past the
  // limit of 3.
  EXPECT_LT(impact.y, -3.0f) << "the ball's speed relative to the floor at impact";

  world.Step(kStep);
  auto stay = FindEvent(world, floor, ball);
  ASSERT_TRUE(stay);
  EXPECT_EQ(stay->phase, ContactPhase::Stay);

  // Lifting the ball away breaks the contact, and the next step must report that exactly once.
  world.SetPose(ball, Vec3(0, 5, 0), Quat(1, 0, 0, 0));
  world.Step(kStep);
  auto exit = FindEvent(world, floor, ball);
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->phase, ContactPhase::Exit);
  world.Step(kStep);
  EXPECT_FALSE(FindEvent(world, floor, ball)) << "nothing after the exit";
}

TEST(PhysicsContacts, TriggerReportsOverlapWithoutStopping) {
  PhysicsWorld world;
  // The box is given by half extents, so the trigger spans y from -1 to 1 and the ball, starting
  // at 3, falls in from above and out below.
  BodyId volume = AddStaticBox(world, Vec3(0, 0, 0), Vec3(2, 1, 2), 0, true);
  BodyId ball = AddBall(world, Vec3(0, 3, 0), 0.25f);
  auto phases = PhasesWhileStepping(world, volume, ball, 60);
  ASSERT_EQ(phases.size(), 3u);
  EXPECT_EQ(phases[0], ContactPhase::Enter);
  EXPECT_EQ(phases[1], ContactPhase::Stay);
  EXPECT_EQ(phases[2], ContactPhase::Exit);
  EXPECT_LT(world.GetPosition(ball).y, -2.0f) << "a trigger does not hold anything up";
}

TEST(PhysicsContacts, TriggerEventsAreFlaggedAndCarryNoPoints) {
  PhysicsWorld world;
  BodyId volume = AddStaticBox(world, Vec3(0), Vec3(1), 0, true);
  BodyId ball = AddBall(world, Vec3(0), 0.25f);
  world.SetUseGravity(ball, false);
  world.Step(kStep);
  auto e = FindEvent(world, volume, ball);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->trigger);
  EXPECT_EQ(e->phase, ContactPhase::Enter);
  EXPECT_EQ(e->pointCount, 0u);
}

TEST(PhysicsContacts, KinematicBodiesSenseStaticTriggersButDoNotCollideWithStatics) {
  PhysicsWorld world;
  BodyId volume = AddStaticBox(world, Vec3(0), Vec3(1), 0, true);
  BodyId wall = AddStaticBox(world, Vec3(5, 0, 0), Vec3(1));
  BodyDesc d;
  d.shape = ShapeDesc::Capsule(0.3f, 1.8f);
  d.kinematic = true;
  d.layer = 13;
  // At z = 4 the capsule is clear of both boxes, so the move to z = 0.5 is what brings it into the
  // trigger and makes the phase Enter.
  d.position = Vec3(0, 0, 4);
  BodyId soldier = world.CreateBody(d);
  world.Step(kStep);
  world.MovePose(soldier, Vec3(0, 0, 0.5f), Quat(1, 0, 0, 0));
  world.Step(kStep);
  auto e = FindEvent(world, volume, soldier);
  ASSERT_TRUE(e) << "a soldier walking into a mine's trigger";
  EXPECT_EQ(e->phase, ContactPhase::Enter);
  // The wall spans x from 4 to 6, so the capsule really overlaps it here and the missing event is
  // not due to distance.
  world.MovePose(soldier, Vec3(4.5f, 0, 0), Quat(1, 0, 0, 0));
  world.Step(kStep);
  EXPECT_FALSE(FindEvent(world, wall, soldier)) << "kinematic against static is no collision";
}

TEST(PhysicsContacts, DisablingEndsAndDestroyingDropsContacts) {
  PhysicsWorld world;
  BodyId floor = AddFloor(world);
  BodyId kept = AddBall(world, Vec3(0, 0.5f, 0));
  BodyId gone = AddBall(world, Vec3(3, 0.5f, 0));
  StepFor(world, 0.2f);
  ASSERT_TRUE(FindEvent(world, floor, kept));
  // The two ways of ending a contact differ: a disabled body still gets an exit event, while a
  // destroyed body's contact goes without one.
  world.SetEnabled(kept, false);
  world.DestroyBody(gone);
  world.Step(kStep);
  auto e = FindEvent(world, floor, kept);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->phase, ContactPhase::Exit);
  for (const ContactEvent& ev : world.Events()) EXPECT_NE(ev.b.index, gone.index) << "no event names a dead body";

  // A new body in the dead one's slot starts its own contact with an enter.
  BodyId reborn = AddBall(world, Vec3(3, 0.5f, 0));
  // Reuse of the slot is asserted first, because with another index the enter check below would
  // say nothing about contact state left over from the dead body.
  ASSERT_EQ(reborn.index, gone.index);
  world.Step(kStep);
  auto fresh = FindEvent(world, floor, reborn);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->phase, ContactPhase::Enter);
}

TEST(PhysicsContacts, StepWithoutTimeClearsEvents) {
  PhysicsWorld world;
  AddFloor(world);
  AddBall(world, Vec3(0, 0.5f, 0));
  world.Step(kStep);
  ASSERT_FALSE(world.Events().empty());
  world.Step(0);
  EXPECT_TRUE(world.Events().empty());
}

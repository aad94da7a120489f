// The kinematic capsule controller on real Bullet geometry: it stands on
// the ground, slides along walls, walks up steps no higher than its step
// offset and falls off edges.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsScene.h"

using namespace engine;

namespace {

struct World {
  Scene scene{"controller-test", 0};
  PhysicsScene& physics = PhysicsScene::Of(scene);
  CharacterController* cc = nullptr;
  float fall = 0;  // vertical speed, m/s

  World() {
    Box({0, -0.5f, 0}, {40, 1, 40});
    Node* body = scene.CreateNode("Body");
    cc = body->AddComponent<CharacterController>();
    cc->radius = 0.4f;
  }
  void Box(const Vec3& centre, const Vec3& size) {
    Node* n = scene.CreateNode("Box");
    n->SetPosition(centre);
    n->AddComponent<BoxCollider>()->size = size;
  }
  void Begin(const Vec3& foot) {
    cc->node().SetPosition(foot);
    scene.Begin();
    scene.FixedUpdate(0.02f);  // the static boxes get their bodies
  }
  // Walks `seconds` at `velocity` (m/s) in 1/60 s moves, falling under
  // gravity as a caller would.
  void Walk(const Vec3& velocity, float seconds, float gravity = 20) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      fall = cc->isGrounded() ? -1 : fall - gravity / 60;
      cc->Move(Vec3(velocity.x, fall, velocity.z) / 60.0f);
    }
  }
  Vec3 foot() const { return cc->node().position(); }
};

TEST(CharacterController, StandsOnTheGroundAndWalksAcrossIt) {
  World w;
  w.Begin({0, 0.5f, 0});
  w.Walk({0, 0, 0}, 0.5f);
  EXPECT_TRUE(w.cc->isGrounded());
  EXPECT_NEAR(w.foot().y, 0, 0.05f) << "dropped onto the ground and rests on it";
  w.Walk({0, 0, 3}, 1.0f);
  EXPECT_NEAR(w.foot().z, 3, 0.05f);
  EXPECT_NEAR(w.foot().y, 0, 0.05f);
  EXPECT_TRUE(w.cc->isGrounded());
}

TEST(CharacterController, SlidesAlongAWallItWalksIntoAtAnAngle) {
  World w;
  w.Box({0, 1, 3}, {20, 2, 1});  // a wall across the way, its face at z = 2.5
  w.Begin({0, 0, 0});
  w.Walk({2, 0, 2}, 2.0f);
  EXPECT_LT(w.foot().z, 2.5f - 0.4f + 0.01f) << "never into the wall";
  EXPECT_GT(w.foot().z, 2.5f - 0.4f - 0.1f) << "pressed against it";
  EXPECT_GT(w.foot().x, 3.0f) << "the sideways part of the walk carries on along the face";
  EXPECT_TRUE(w.cc->collisionFlags() & CharacterController::kSides);
}

TEST(CharacterController, ClimbsStepsUpToItsStepOffsetAndIsStoppedByHigherOnes) {
  struct Case {
    float height;
    bool climbs;
  };
  for (const Case c : {Case{0.15f, true}, Case{0.28f, true}, Case{0.45f, false}, Case{0.8f, false}}) {
    SCOPED_TRACE(c.height);
    World w;
    w.Box({0, c.height / 2, 4}, {4, c.height, 4});  // its near face at z = 2
    w.Begin({0, 0, 0});
    w.Walk({0, 0, 3}, 1.5f);
    if (c.climbs) {
      EXPECT_GT(w.foot().z, 2.5f);
      EXPECT_NEAR(w.foot().y, c.height, 0.05f) << "standing on the step";
      EXPECT_TRUE(w.cc->isGrounded());
    } else {
      EXPECT_LT(w.foot().z, 2.0f - 0.35f);
      EXPECT_NEAR(w.foot().y, 0, 0.05f);
    }
  }
}

TEST(CharacterController, WalksOffAnEdgeIntoTheAirAndLandsBelow) {
  World w;
  w.Box({0, 1, 0}, {4, 2, 4});  // a 2 m block, its edge at z = 2
  w.Begin({0, 2, 0});
  w.Walk({0, 0, 0}, 0.2f);
  ASSERT_TRUE(w.cc->isGrounded());
  bool airborne = false;
  for (int i = 0; i < 90; ++i) {
    w.Walk({0, 0, 3}, 1.0f / 60);
    airborne |= !w.cc->isGrounded();
  }
  EXPECT_TRUE(airborne);
  EXPECT_TRUE(w.cc->isGrounded());
  EXPECT_NEAR(w.foot().y, 0, 0.05f);
  EXPECT_GT(w.foot().z, 2.4f);
}

TEST(CharacterController, AHeadAgainstACeilingStopsTheRise) {
  World w;
  w.Box({0, 3.5f, 0}, {4, 1, 4});  // ceiling underside at 3 m
  w.Begin({0, 0, 0});
  const int flags = w.cc->Move({0, 2, 0});
  EXPECT_TRUE(flags & CharacterController::kAbove);
  EXPECT_NEAR(w.foot().y, 1, 0.05f) << "a 2 m capsule stops with its top at the ceiling";
}

}  // namespace

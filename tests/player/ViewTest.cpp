// The view: look limits and the weapons' view climb, inverted look, the
// touch look under slow motion, the start orientation, eye heights per
// stance, leaning, and the dead player's view.
#include <gtest/gtest.h>

#include "PlayerWorld.h"
#include "engine/physics/CapsuleCollider.h"

using playertest::Box;
using playertest::PlayerWorld;

namespace {

bool RunUntilFirstPerson(PlayerWorld& w) {
  for (int i = 0; i < 180; ++i) {
    w.Frames(1);
    if (!w.camera->thirdPersonActive) return true;
  }
  return false;
}

// The eye's height above the body origin, as the camera control places it.
float EyeAboveBody(PlayerWorld& w) { return w.camera->node().position().y - w.position().y; }

TEST(View, PitchStaysWithinEightyFiveDegreesAndAClimbPastItFoldsIntoTheAim) {
  PlayerWorld w;
  w.Frames(2);
  w.input.SetAxis("Mouse Y", 5);
  w.Seconds(1.0f);
  EXPECT_FLOAT_EQ(w.look->inputY, 85);
  const engine::Vec3 f = w.look->node().forward();
  EXPECT_NEAR(glm::degrees(std::asin(f.y)), 85, 0.5f) << "positive pitch looks up";

  w.input.SetAxis("Mouse Y", 0);
  w.look->recoilY = 3;  // a shot's view climb at the limit
  w.Frames(1);
  EXPECT_EQ(w.look->recoilY, 0) << "folded into the aim";
  EXPECT_FLOAT_EQ(w.look->inputY, 85);

  w.input.SetAxis("Mouse Y", -5);
  w.Seconds(2.0f);
  EXPECT_FLOAT_EQ(w.look->inputY, -85);
}

TEST(View, InvertedLookTurnsDownForAnUpwardDrag) {
  PlayerWorld w;
  w.look->invertVerticalLook = true;
  w.Frames(2);
  w.input.SetAxis("Mouse Y", 1);
  w.Frames(5);
  EXPECT_LT(w.look->inputY, 0);
  EXPECT_LT(w.look->node().forward().y, 0);
}

TEST(View, TouchLookAtHalfSpeedTurnsAQuarterAsFar) {
  PlayerWorld w;
  engine::SetPlatform(engine::Platform::Android);
  w.Frames(2);
  w.input.touch().SetAxisOverride("TPadHor", 10);
  w.Frames(1);
  const float full = w.look->horizontalDelta;
  EXPECT_NEAR(full, 10.0f / 50 * w.look->sensitivityAmt, 1e-4f);
  w.engine->clock().timeScale = 0.5f;
  w.player->allowBulletTime = false;  // keep the clock where the test put it
  w.Frames(1);
  EXPECT_NEAR(w.look->horizontalDelta, full / 4, 1e-4f);
}

TEST(View, TheViewStartsFromTheBaseRotationTheMissionGivesIt) {
  PlayerWorld w;
  // As the mission controller does at its start, after the view's own.
  w.look->originalRotation = engine::EulerDegrees({0, 90, 0});
  w.Frames(3);
  const engine::Vec3 f = w.look->node().forward();
  EXPECT_NEAR(f.x, 1, 1e-3f);
  EXPECT_NEAR(w.player->node().forward().x, 1, 1e-3f) << "the body faces where the view looks";
}

TEST(View, EyeFollowsTheStanceHeightsAndStandingUpRisesSmoothly) {
  PlayerWorld w;
  w.Settle();
  EXPECT_NEAR(EyeAboveBody(w), w.walker->standingCamHeight, 0.02f);
  w.input.Tap("Crouch");
  w.Seconds(1.5f);
  EXPECT_NEAR(EyeAboveBody(w), w.walker->crouchingCamHeight, 0.02f);
  const float feet = w.position().y - w.walker->capsule()->height / 2;
  EXPECT_NEAR(feet, 0, 0.05f) << "the shorter capsule still stands on the floor";

  w.input.Tap("Crouch");
  w.Frames(3);
  EXPECT_FLOAT_EQ(w.walker->camDampSpeed, 0.2f);
  const float rising = EyeAboveBody(w);
  EXPECT_LT(rising, w.walker->standingCamHeight - 0.1f) << "not at once";
  w.Seconds(1.5f);
  EXPECT_NEAR(EyeAboveBody(w), w.walker->standingCamHeight, 0.02f);
}

TEST(View, LeaningShiftsTheEyeSidewaysUnlessAWallIsInTheWay) {
  PlayerWorld w(Box("Wall", {-1.2f, 1.5f, 0}, {0.4f, 3, 6}));
  w.Settle();
  const engine::Vec3 right = w.player->node().right();
  w.input.Hold("Lean Right");
  w.Seconds(0.5f);
  EXPECT_NEAR(w.walker->leanAmt, 0.75f, 1e-5f);
  EXPECT_NEAR(glm::dot(w.camera->node().position() - w.position(), right), 0.75f, 0.05f);
  w.input.Release("Lean Right");
  w.input.Hold("Lean Left");
  w.Seconds(0.5f);
  EXPECT_EQ(w.walker->leanAmt, 0) << "the wall 1 m to the left leaves no room";
}

}  // namespace

namespace {

TEST(View, TheCameraButtonSwitchesToAnOrbitBehindThePlayerAndBack) {
  PlayerWorld w;
  w.Settle();
  // Off in the prefab: the player has no body model to look at yet.
  w.input.Tap("Toggle Camera");
  w.Seconds(0.5f);
  ASSERT_FALSE(w.camera->thirdPersonActive);
  w.camera->allowThirdPerson = true;
  w.input.Tap("Toggle Camera");
  w.Seconds(1.5f);
  ASSERT_TRUE(w.camera->thirdPersonActive);
  const engine::Vec3 toCamera = w.camera->node().position() - w.position();
  EXPECT_LT(glm::dot(toCamera, w.player->node().forward()), -1.5f) << "behind the body";
  EXPECT_GT(toCamera.y, 0.5f) << "and above it";

  w.input.Tap("Toggle Camera");
  ASSERT_TRUE(RunUntilFirstPerson(w));
  w.Seconds(0.5f);
  EXPECT_NEAR(glm::distance(w.camera->node().position(), w.position() + engine::Vec3(0, w.walker->standingCamHeight, 0)),
              0, 0.05f) << "back at the eye";
}

}  // namespace

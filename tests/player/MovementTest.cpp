// The walker on the real physics: the player prefab on a ground slab, driven
// through the named inputs' scripted source.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerWorld.h"
#include "flow/GameUI.h"
#include "engine/physics/CapsuleCollider.h"

using playertest::Box;
using playertest::PlayerWorld;

namespace {

float Horizontal(const engine::Vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Runs frames until the condition holds or `seconds` pass; false on timeout.
template <class F>
bool RunUntil(PlayerWorld& w, float seconds, F done) {
  for (int i = 0; i < int(seconds / playertest::kFrame); ++i) {
    w.Frames(1);
    if (done()) return true;
  }
  return false;
}

TEST(Movement, JumpTakesOffAtAbout8point4AndLandsAgain) {
  PlayerWorld w;
  w.Settle();
  ASSERT_TRUE(w.walker->grounded);
  const float restY = w.position().y;
  w.input.Tap("Jump");
  ASSERT_TRUE(RunUntil(w, 0.5f, [&] { return w.walker->jumping; }));
  // sqrt(2 x 4 / (1 + 0.24 / 2) x 9.81): the jump strength rescaled for a 2 m capsule.
  EXPECT_NEAR(w.velocity().y, 8.37f, 0.05f);

  float apex = restY;
  const float takeOff = w.now();
  ASSERT_TRUE(RunUntil(w, 2.0f, [&] {
    apex = std::max(apex, w.position().y);
    return !w.walker->jumping && w.walker->grounded && w.velocity().y > -0.5f && w.now() > takeOff + 0.3f;
  }));
  // Doubled gravity: about v^2 / (4 g) = 1.79 m up, down again in well under a second.
  EXPECT_NEAR(apex - restY, 1.79f, 0.12f);
  EXPECT_LT(w.now() - takeOff, 1.0f);
  w.Seconds(0.5f);
  EXPECT_NEAR(w.position().y, restY, 0.05f);
}

TEST(Movement, HeldTouchJumpHopsAgainAboutAThirdOfASecondAfterEachLanding) {
  PlayerWorld w;
  w.Settle();
  engine::SetPlatform(engine::Platform::Android);
  GameUI::doJump = true;
  std::vector<float> takeOffs, landings;
  bool wasJumping = false;
  float lastLanding = w.walker->landStartTime;
  for (int i = 0; i < int(3.5f / playertest::kFrame); ++i) {
    w.Frames(1);
    if (w.walker->jumping && !wasJumping) takeOffs.push_back(w.walker->jumpTimer);
    if (w.walker->landStartTime != lastLanding) landings.push_back(lastLanding = w.walker->landStartTime);
    wasJumping = w.walker->jumping;
  }
  GameUI::doJump = false;
  ASSERT_GE(takeOffs.size(), 3u) << "holding the button keeps hopping";
  ASSERT_GE(landings.size(), 2u);
  // The second take-off follows the first landing by the anti-bunny-hop pause
  // (0.35 s), give or take a physics step.
  const float gap = takeOffs[1] - landings[0];
  EXPECT_GE(gap, 0.35f);
  EXPECT_LT(gap, 0.35f + 0.06f);
}

struct FallCase {
  float height;
  float expectedDamage;
};

class FallDamage : public ::testing::TestWithParam<FallCase> {};

TEST_P(FallDamage, CostsTwicePerMetreBeyondFiveAndAHalf) {
  const FallCase c = GetParam();
  PlayerWorld w("", {0, c.height, 0});
  ASSERT_TRUE(RunUntil(w, 4.0f, [&] { return w.walker->grounded && !w.walker->falling; }));
  w.Seconds(0.3f);
  EXPECT_NEAR(100 - w.player->hitPoints, c.expectedDamage, 0.1f) << "drop of " << c.height << " m";
}

INSTANTIATE_TEST_SUITE_P(Heights, FallDamage,
                         ::testing::Values(FallCase{2.0f, 0}, FallCase{5.5f, 0}, FallCase{5.6f, 11.2f},
                                           FallCase{6.0f, 12.0f}));

struct SpeedCase {
  const char* name;
  std::vector<const char*> held;
  float forward;  // expected steady speed along the view, m/s
  float sideways;
};

class SpeedFactors : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedFactors, SettleAtTheirShareOfWalkingSpeed) {
  const SpeedCase c = GetParam();
  PlayerWorld w;
  w.Settle();
  for (const char* b : c.held) w.input.Hold(b);
  w.Seconds(1.5f);
  const engine::Vec3 v = w.velocity();
  EXPECT_NEAR(v.z, c.forward, 0.1f) << c.name;
  EXPECT_NEAR(v.x, c.sideways, 0.1f) << c.name;
}

// Walking speed 4. Diagonally each axis gets 0.7071 of it (the overall speed
// stays that of walking straight); pure strafing 0.8; backwards 0.6.
INSTANTIATE_TEST_SUITE_P(Directions, SpeedFactors,
                         ::testing::Values(SpeedCase{"forward", {"Forward"}, 4.0f, 0},
                                           SpeedCase{"diagonal", {"Forward", "Right"}, 4 * 0.7071f, 4 * 0.7071f},
                                           SpeedCase{"strafe", {"Left"}, 0, -4 * 0.8f},
                                           SpeedCase{"backward", {"Back"}, -4 * 0.6f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Movement, FiveSecondsOfRunningEmptyTheStaminaWhichRefillsThreeSecondsAfterTheRunStops) {
  PlayerWorld w;
  w.Settle();
  w.input.Hold("Forward");
  w.input.Hold("Sprint");
  ASSERT_TRUE(RunUntil(w, 1.0f, [&] { return w.walker->canRun; }));
  const float runStart = w.now();
  w.Seconds(1.0f);
  EXPECT_NEAR(Horizontal(w.velocity()), 9, 0.2f) << "running speed";
  ASSERT_TRUE(RunUntil(w, 6.0f, [&] { return !w.walker->canRun; }));
  EXPECT_NEAR(w.now() - runStart, 5.0f, 0.1f);
  EXPECT_TRUE(w.walker->staminaDepleted);
  EXPECT_LE(w.walker->staminaForSprintAmt, 0);
  const float stopped = w.walker->sprintStopTime;

  // Still holding sprint, and released and pressed again: no running until the refill.
  w.input.Release("Sprint");
  w.Seconds(0.5f);
  w.input.Hold("Sprint");
  ASSERT_FALSE(RunUntil(w, stopped + 2.8f - w.now(), [&] { return w.walker->canRun; }));
  EXPECT_LE(w.walker->staminaForSprintAmt, 0);
  w.input.Release("Sprint");
  ASSERT_TRUE(RunUntil(w, 1.0f, [&] { return w.walker->staminaForSprintAmt >= 5; }));
  EXPECT_NEAR(w.now() - stopped, 3.0f, 0.05f) << "the whole tank comes back at once";
  w.input.Hold("Sprint");
  EXPECT_TRUE(RunUntil(w, 0.5f, [&] { return w.walker->canRun; }));
}

TEST(Movement, AStepOf0point3IsClimbedAndOneOf0point5Blocks) {
  for (float height : {0.3f, 0.5f}) {
    // The step's face is 3 m ahead, across the whole path, and 10 m deep.
    PlayerWorld w(Box("Step", {0, height / 2, 8}, {6, height, 10}));
    w.Settle();
    const float groundY = w.position().y;
    w.input.Hold("Forward");
    w.Seconds(3.0f);
    if (height < 0.4f) {
      EXPECT_GT(w.position().z, 3.5f) << "onto the 0.3 m step";
      EXPECT_NEAR(w.position().y - groundY, height, 0.05f);
    } else {
      EXPECT_LT(w.position().z, 3.0f) << "stopped at the 0.5 m step";
      EXPECT_NEAR(w.position().y, groundY, 0.05f);
    }
  }
}

TEST(Movement, ACrouchPressUnderALowCeilingStaysCrouched) {
  // A slab whose underside is 1.5 m up, from 2 m ahead to 8 m ahead.
  PlayerWorld w(Box("Ceiling", {0, 1.6f, 5}, {4, 0.2f, 6}));
  w.Settle();
  w.input.Tap("Crouch");
  w.Seconds(1.0f);
  ASSERT_TRUE(w.walker->crouched);
  w.input.Hold("Forward");
  ASSERT_TRUE(RunUntil(w, 4.0f, [&] { return w.position().z > 4.5f; }));
  w.input.Release("Forward");
  w.Seconds(0.5f);
  w.input.Tap("Crouch");
  w.Seconds(1.0f);
  EXPECT_TRUE(w.walker->crouched) << "no room to stand";
  EXPECT_NEAR(w.walker->capsule()->height, w.walker->crouchingCapsuleHeight, 0.01f);

  // Out in the open the same press stands the player up.
  w.input.Hold("Forward");
  ASSERT_TRUE(RunUntil(w, 6.0f, [&] { return w.position().z > 9.5f; }));
  w.input.Release("Forward");
  w.input.Tap("Crouch");
  w.Seconds(1.0f);
  EXPECT_FALSE(w.walker->crouched);
}

TEST(Movement, WhilePausedNothingMovesAndTheViewDoesNotTurn) {
  PlayerWorld w;
  w.Settle();
  w.input.Hold("Forward");
  w.Seconds(0.5f);
  ASSERT_GT(Horizontal(w.velocity()), 1);
  w.engine->clock().timeScale = 0;
  w.Frames(1);
  const engine::Vec3 at = w.position();
  const engine::Quat view = w.look->node().rotation();
  w.input.SetAxis("Mouse X", 3);
  w.Seconds(1.0f);
  EXPECT_EQ(w.position(), at);
  EXPECT_EQ(w.look->node().rotation(), view);

  w.engine->clock().timeScale = 1;
  w.Frames(3);
  EXPECT_NE(w.look->node().rotation(), view) << "the clock runs again";
  w.input.ClearAxis("Mouse X");
  w.Seconds(0.5f);
  EXPECT_NEAR(Horizontal(w.velocity()), 4, 0.2f);
}

}  // namespace

namespace {

// A tilted slab rising toward +z from 2 m ahead, `angle` degrees steep.
std::string Ramp(float angle, float length = 8) {
  const float a = glm::radians(angle);
  char extra[64];
  std::snprintf(extra, sizeof extra, R"(, "rotation": [%g, 0, 0])", -angle);
  return Box("Ramp", {0, std::sin(a) * length / 2 - 0.15f * std::cos(a), 2 + std::cos(a) * length / 2},
             {4, 0.3f, length}, extra);
}

TEST(Movement, AGentleRampIsWalkedUpAndOneSteeperThanTheLimitIsNot) {
  for (float angle : {20.0f, 50.0f}) {
    PlayerWorld w(Ramp(angle));
    w.Settle();
    const float groundY = w.position().y;
    w.input.Hold("Forward");
    float highest = 0;
    for (int i = 0; i < int(2.5f / playertest::kFrame); ++i) {
      w.Frames(1);
      highest = std::max(highest, w.position().y - groundY);
    }
    // The 20 degree ramp is 8 m long and rises 2.7 m; the 50 degree one
    // gives way after the run-up carries the player a little onto it.
    if (angle < 40) {
      EXPECT_GT(highest, 2.5f) << "up the 20 degree ramp";
    } else {
      EXPECT_LT(highest, 1.5f) << "the 50 degree ramp is too steep";
      EXPECT_TRUE(w.walker->rayTooSteep);
    }
  }
}

TEST(Movement, RunningEndsOnFireAndOnALongSprintPressButAQuickTapKeepsIt) {
  PlayerWorld w;
  w.Settle();
  w.input.Hold("Forward");
  w.input.Tap("Sprint");
  ASSERT_TRUE(RunUntil(w, 0.5f, [&] { return w.walker->canRun; }));
  w.Seconds(1.0f);
  EXPECT_TRUE(w.walker->canRun) << "a tap toggles running on";
  w.input.Tap("Fire");
  w.Frames(3);
  EXPECT_FALSE(w.walker->canRun);
  w.Seconds(0.5f);
  EXPECT_FALSE(w.walker->canRun) << "it stays off until sprint is pressed again";

  w.Seconds(0.5f);
  w.input.Hold("Sprint");
  ASSERT_TRUE(RunUntil(w, 0.5f, [&] { return w.walker->canRun; }));
  w.Seconds(0.6f);
  w.input.Release("Sprint");
  w.Frames(3);
  EXPECT_FALSE(w.walker->canRun) << "held longer than 0.4 s: running while held only";
}

TEST(Movement, APlayerOnAMovingPlatformRidesAlongAndStepsOffFree) {
  // A kinematic deck 0.3 m thick under the player's feet, shuttling 8 m
  // along x. (Unscaled: whatever rides it hangs under its node.)
  PlayerWorld w(R"({ "name": "Deck", "position": [0, 0.15, 0],
                     "components": [ { "type": "RigidBody", "isKinematic": true, "useGravity": false },
                                     { "type": "BoxCollider", "size": [3, 0.3, 3] },
                                     { "type": "MovingPlatform", "travel": [8, 0, 0], "speed": 2, "pause": 0 } ] },)",
                {0, 0.3f, 0});
  w.Seconds(0.5f);
  engine::Node* deck = w.scene->FindByName("Deck");
  ASSERT_TRUE(w.walker->playerParented);
  EXPECT_EQ(w.player->node().parent(), deck);
  w.Seconds(2.0f);
  EXPECT_NEAR(w.position().x - deck->position().x, 0, 0.3f) << "carried along";
  EXPECT_GT(w.position().x, 2.5f);

  // Off the side, onto the ground: free again.
  w.input.Hold("Forward");
  ASSERT_TRUE(RunUntil(w, 3.0f, [&] { return !w.walker->playerParented; }));
  EXPECT_EQ(w.player->node().parent(), w.walker->mainObj.get()) << "back under the player's own root";
  EXPECT_EQ(w.look->node().parent(), w.walker->mainObj.get());
}

}  // namespace

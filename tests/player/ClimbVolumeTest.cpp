// Ladders and ledges on the real physics: the volumes switch the walker's
// climbing mode, the climb follows the look and the buttons, and the player
// steps off at the top of a roof or is pulled over a ledge once.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerWorld.h"
#include "engine/physics/BoxCollider.h"

using playertest::Box;
using playertest::PlayerWorld;

namespace {

// A 4 m house whose south wall is at z = 5; the ladder volume stands in
// front of it from the ground to 0.6 m above the roof. `ladderFields` go
// into the Ladder component.
std::string House(const std::string& ladderFields = "") {
  return Box("House", {0, 2, 7}, {6, 4, 4}) +
         R"({ "name": "Ladder", "layer": 2, "position": [0, 2.3, 4.6], "scale": [1, 4.6, 0.8],
              "components": [ { "type": "BoxCollider", "isTrigger": true },
                              { "type": "Ladder")" + ladderFields + R"( } ] },)";
}

// A 2 m wall at z = 5..11 with a ledge volume along its top edge, and the
// volume's activator a few metres back on the approach.
const std::string kLedge = Box("Wall", {0, 1, 8}, {6, 2, 6}) +
    R"({ "name": "Ledge", "layer": 2, "position": [0, 1.9, 4.7], "scale": [2, 0.8, 0.6],
         "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "EdgeClimbTrigger" } ] },
       { "name": "Arm", "layer": 2, "position": [0, 1, 0], "scale": [2, 2, 1],
         "components": [ { "type": "BoxCollider", "isTrigger": true },
                         { "type": "EdgeClimbTriggerActivate", "triggerToActivate": "/Ledge" } ] },)";

// Runs frames until `done` holds or `seconds` pass; true if it held.
template <class Done>
bool RunUntil(PlayerWorld& w, float seconds, Done done) {
  for (int i = 0; i < int(seconds * 60); ++i) {
    w.Frames(1);
    if (done()) return true;
  }
  return false;
}

TEST(Ladder, ClimbsToTheRoofAtTheLadderSpeedAndStepsOffAtTheTop) {
  PlayerWorld w(House(), {0, 0, 3});
  w.Settle();
  w.look->rotationY = 85;  // looking up the ladder
  w.input.Hold("Forward");
  ASSERT_TRUE(RunUntil(w, 2, [&] { return w.walker->climbing; })) << "walking into the ladder starts the climb";
  w.Seconds(0.8f);
  EXPECT_TRUE(w.walker->hideWeapon) << "the weapon is lowered on the ladder";
  // Forward while looking 85 degrees up: 4 x 0.25 x 85 / 48 + 0.2.
  EXPECT_NEAR(w.velocity().y, 4 * 0.25f * 85 / 48 + 0.2f, 0.05f);

  ASSERT_TRUE(RunUntil(w, 6, [&] { return !w.walker->climbing; })) << "the climb ends at the top";
  w.Seconds(0.4f);
  w.input.Release("Forward");
  w.Seconds(1.0f);
  EXPECT_GT(w.position().z, 5.5f) << "on the roof, past the wall";
  EXPECT_NEAR(w.position().y, 5, 0.1f) << "standing on the 4 m roof";
  EXPECT_TRUE(w.walker->grounded);
  EXPECT_FALSE(w.walker->hideWeapon);
}

TEST(Ladder, TheClimbHoldsStillWhenTheInputStopsAndGoesDownWithCrouch) {
  PlayerWorld w(House(), {0, 0, 4});
  w.Settle();
  w.input.Hold("Jump");  // straight up at 0.75 x climbSpeed
  w.Seconds(1.0f);
  ASSERT_TRUE(w.walker->climbing);
  EXPECT_NEAR(w.velocity().y, 3, 0.05f);
  w.input.Release("Jump");
  w.Frames(3);
  const float held = w.position().y;
  w.Seconds(1.0f);
  EXPECT_NEAR(w.position().y, held, 0.01f) << "hanging on the ladder, gravity off";
  EXPECT_GT(held, 2.5f);

  w.input.Hold("Crouch");
  w.Seconds(0.5f);
  EXPECT_NEAR(w.velocity().y, -3, 0.05f);
  w.Seconds(1.5f);
  w.input.Release("Crouch");
  w.Seconds(0.5f);
  EXPECT_NEAR(w.position().y, 1, 0.1f) << "back at the foot";
  EXPECT_FALSE(w.walker->crouched) << "the crouch held to climb down is no crouch press";
}

TEST(Ladder, LeavingItRearmsTheJumpOnlyAfterTheLadderPause) {
  PlayerWorld w(House(R"(, "playClimbingAudio": false)"), {0, 0, 4});
  w.Settle();
  w.input.Hold("Forward");
  w.Seconds(0.3f);
  ASSERT_TRUE(w.walker->climbing);
  EXPECT_TRUE(w.walker->noClimbingSfx) << "a silent ladder";
  w.input.Release("Forward");
  w.input.Hold("Back");
  ASSERT_TRUE(RunUntil(w, 2, [&] { return !w.walker->climbing; }));
  const float left = w.now();
  w.input.Release("Back");
  EXPECT_FALSE(w.walker->noClimbingSfx);
  EXPECT_FALSE(w.walker->jumpBtn);
  EXPECT_NEAR(w.walker->landStartTime, left + 0.25f, 0.03f);
  // Re-armed no earlier than 0.25 + antiBunnyHopFactor after leaving.
  ASSERT_TRUE(RunUntil(w, 2, [&] { return w.walker->jumpBtn; }));
  EXPECT_GE(w.now() - left, 0.25f + w.walker->antiBunnyHopFactor - 0.02f);
  EXPECT_LE(w.now() - left, 0.25f + w.walker->antiBunnyHopFactor + 0.05f);
}

TEST(Ledge, PullsThePlayerOverTheEdgeOnceUntilItIsArmedAgain) {
  PlayerWorld w(kLedge, {0, 0, 2.5f});
  w.Settle();
  auto* box = w.scene->FindByName("Ledge")->GetComponent<engine::BoxCollider>();
  w.input.Hold("Forward");
  ASSERT_TRUE(RunUntil(w, 2, [&] { return w.walker->climbing; }));
  // Each physics step inside adds the pull to the climb.
  const float pull = w.walker->climbPull;
  w.Frames(3);  // three frames of 1/60 s hold two or three steps of 1/50 s
  EXPECT_GE(w.walker->climbPull - pull, 2 * 0.3f - 1e-4f);
  EXPECT_LE(w.walker->climbPull - pull, 3 * 0.3f + 1e-4f);
  EXPECT_TRUE(w.walker->noClimbingSfx);

  ASSERT_TRUE(RunUntil(w, 3, [&] { return !w.walker->climbing; }));
  w.Seconds(0.5f);
  w.input.Release("Forward");
  w.Seconds(1.5f);
  EXPECT_GT(w.position().z, 5.2f) << "over the edge";
  EXPECT_NEAR(w.position().y, 3, 0.1f) << "standing on the 2 m wall";
  EXPECT_FALSE(box->enabled()) << "a ledge lifts once";
  w.input.Release("Forward");

  // Back down and into it again: nothing, until the activator is crossed.
  w.walker->node().SetPosition({0, 1, 3.6f});
  w.body->SetVelocity(engine::Vec3(0));
  w.Seconds(1.0f);
  EXPECT_FALSE(w.walker->climbing);
  EXPECT_NEAR(w.position().y, 1, 0.1f);
  w.walker->node().SetPosition({0, 1, 0});
  w.body->SetVelocity(engine::Vec3(0));
  w.Seconds(0.2f);
  EXPECT_TRUE(box->enabled()) << "crossing the activator arms it again";
  w.input.Hold("Forward");
  EXPECT_TRUE(RunUntil(w, 2, [&] { return w.walker->climbing; }));
}

}  // namespace

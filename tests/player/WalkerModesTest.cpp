// The walker's special modes on the real physics: swimming, ladders, the
// last hit point and a reload during a run.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerWorld.h"
#include "contracts/HeldWeapon.h"
#include "engine/core/ComponentRegistry.h"
#include "tests/support/LogCapture.h"

using playertest::PlayerWorld;

namespace {

// A pool whose bed is the ground (y = 0) and whose surface is 8 m up; the
// player starts in the middle of it.
const std::string kPool =
    R"({ "name": "Pool", "layer": 18, "tag": "Water", "position": [0, 4, 0], "scale": [60, 8, 60],
         "components": [ { "type": "BoxCollider", "isTrigger": true }, { "type": "WaterZone" } ] },)";

TEST(Swimming, LookingUpOrDownWhileSwimmingForwardRisesOrDives) {
  struct Case {
    float pitch;
    float minRise, maxRise;  // over one second of swimming forward
  };
  // Below the surface the stroke's vertical speed is 4 x pitch / 48 + 1,
  // with the slow sink of 0.2 on top.
  for (const Case c : {Case{30, 2.0f, 3.4f}, Case{0, 0.4f, 1.0f}, Case{-30, -2.0f, -0.8f}}) {
    SCOPED_TRACE(c.pitch);
    PlayerWorld w(kPool, {0, 3, 0});
    w.Seconds(0.5f);
    ASSERT_TRUE(w.walker->swimming && w.walker->belowWater);
    w.look->rotationY = c.pitch;
    w.input.Hold("Forward");
    const float from = w.position().y;
    w.Seconds(1.0f);
    const float rise = w.position().y - from;
    EXPECT_GT(rise, c.minRise);
    EXPECT_LT(rise, c.maxRise);
  }
}

TEST(Ladder, ClimbsAtTheLadderSpeedAndStopsWhenTheInputStops) {
  struct Case {
    const char* button;
    float pitch;
    float speed;  // the steady climbing speed
  };
  // Forward: climbSpeed x 0.25 x pitch / 48 + 0.2; jump: 0.75 x climbSpeed.
  for (const Case c : {Case{"Forward", 48, 1.2f}, Case{"Forward", 0, 0.2f}, Case{"Jump", 0, 3.0f}}) {
    SCOPED_TRACE(std::string(c.button) + " at pitch " + std::to_string(c.pitch));
    PlayerWorld w;
    w.Settle();
    w.walker->climbing = true;  // as a ladder volume sets it while the player is inside
    w.look->rotationY = c.pitch;
    w.input.Hold(c.button);
    float fastest = 0;
    for (int i = 0; i < 90; ++i) {
      w.Frames(1);
      fastest = std::max(fastest, w.velocity().y);
    }
    EXPECT_NEAR(w.velocity().y, c.speed, 0.05f);
    EXPECT_LE(fastest, w.walker->climbSpeed + 0.01f) << "never faster than the ladder speed";

    w.input.Release(c.button);
    w.Frames(3);
    const float at = w.position().y;
    w.Seconds(0.5f);
    EXPECT_NEAR(w.velocity().y, 0, 0.01f);
    EXPECT_NEAR(w.position().y, at, 0.01f) << "no rising on after the input stops";
  }
}

TEST(Vitals, OnTheLastHitPointThePlayerStillMovesAndLooks) {
  PlayerWorld w;
  w.Settle();
  w.player->hitPoints = 1;
  const engine::Vec3 from = w.position();
  w.input.Hold("Forward");
  w.Seconds(1.0f);
  EXPECT_GT(glm::length(w.position() - from), 1.0f);
  EXPECT_TRUE(w.look->enabled());

  w.player->hitPoints = 0.5f;  // dead
  w.Seconds(0.5f);
  EXPECT_FALSE(w.look->enabled()) << "the dead no longer look around";
}

// A weapon that always starts a reload, counting how often it is asked.
class EagerReloader : public engine::Component, public HeldWeapon {
  LONGSHOT_COMPONENT_TYPE(EagerReloader)
 public:
  int asked = 0;
  bool CheckForReload() override {
    ++asked;
    return true;
  }
};

TEST(Sprint, AReloadTheWeaponStartsEndsTheRunAndTheWeaponIsAskedTwice) {
  PlayerWorld w;
  w.Settle();
  auto* weapon = w.player->node().AddComponent<EagerReloader>();
  w.player->PlayerWeaponsComponent = nullptr;  // the test weapon stays in hand
  w.player->WeaponBehaviorComponent = weapon;
  w.input.Hold("Forward");
  w.input.Hold("Sprint");
  ASSERT_TRUE([&] {
    for (int i = 0; i < 60; ++i) {
      w.Frames(1);
      if (w.walker->canRun) return true;
    }
    return false;
  }());
  EXPECT_EQ(weapon->asked, 0);
  w.input.Tap("Reload");
  w.Frames(3);
  EXPECT_EQ(weapon->asked, 2);
  EXPECT_FALSE(w.walker->sprintActive);
  w.Seconds(0.5f);
  EXPECT_FALSE(w.walker->canRun) << "the held sprint button does not start the run again";
}

TEST(Walker, StanceAndRunChangesAreLoggedOncePerChange) {
  testsupport::LogCapture log;
  PlayerWorld w;
  w.Settle();
  for (bool crouched : {true, false}) {
    w.input.Hold("Crouch");
    w.Seconds(0.2f);
    w.input.Release("Crouch");
    w.Seconds(1.0f);
    ASSERT_EQ(w.walker->crouched, crouched);
  }
  EXPECT_EQ(log.Count("FPSRigidBodyWalker: standing -> crouched"), 1);
  EXPECT_EQ(log.Count("FPSRigidBodyWalker: crouched -> standing"), 1);

  w.input.Hold("Forward");
  w.input.Hold("Sprint");
  w.Seconds(0.5f);
  ASSERT_TRUE(w.walker->canRun);
  w.input.Release("Sprint");
  w.input.Release("Forward");
  w.Seconds(0.5f);
  EXPECT_EQ(log.Count("-> running at"), 1);
  EXPECT_EQ(log.Count("running -> walking"), 1);
}

}  // namespace

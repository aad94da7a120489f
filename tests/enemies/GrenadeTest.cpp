// A frag grenade thrown by the player's own input at a group of soldiers:
// every soldier the blast can see is hurt, one sheltered behind a wall is
// not.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/input/InputSystem.h"
#include "player/SmoothMouseLook.h"
#include "tests/enemies/SoldierWorld.h"
#include "weapons/Grenade.h"

using namespace soldiertest;
using engine::Vec3;

namespace {

TEST(Grenade, ThrownAtAGroupHurtsEverySoldierInSightOfTheBlast) {
  const std::string watch = "\"standWatch\": true";
  SoldierWorld w(Soldier("Left", {-1.5f, 0, 5}, 180, watch) + Soldier("Right", {1.5f, 0, 5}, 180, watch) +
                     Soldier("Back", {0, 0, 7}, 180, watch) + Soldier("Sheltered", {7, 0, 6}, 180, watch) +
                     Box("Wall", {4.5f, 1.5f, 6}, {0.4f, 3, 4}),
                 {0, 0, -6});
  w.Seconds(2.5f);  // the level's weapon is up
  const int before = Grenade::explosions;
  // The throw button: out with the grenade, pin pulled while it is held,
  // thrown on its release.
  w.input.Hold("Throw Grenade");
  w.Seconds(1.5f);
  w.input.Release("Throw Grenade");
  ASSERT_TRUE(w.RunUntil([&] { return Grenade::explosions > before; }, 5.0f)) << "the grenade never went off";
  w.Frames(2);
  for (const char* name : {"Left", "Right", "Back"}) {
    SCOPED_TRACE(name);
    EXPECT_LT(w.Ai(name)->damage()->hitPoints, 100.0f) << "in sight of the blast";
  }
  EXPECT_EQ(w.Ai("Sheltered")->damage()->hitPoints, 100.0f) << "the wall stands between it and the blast";
}

}  // namespace

// The weapon's lag behind the view on the real mission scene: a turn slides
// the weapon the other way (no further than the sway's limit) and rolls it
// into the turn, a still view brings it back, and a shot rolls it by its
// roll kick.
#include <gtest/gtest.h>

#include "player/SmoothMouseLook.h"
#include "tests/flow/MissionWorld.h"
#include "weapons/GunSway.h"
#include "weapons/Ironsights.h"
#include "weapons/PlayerWeapons.h"
#include "weapons/WeaponBehavior.h"

namespace {

using flowtest::MissionWorld;

constexpr const char* kWeapons = "/Player Root/Camera Rig/Main Camera/Weapons";

TEST(GunSway, TurnsSlideAndRollTheWeaponAndAShotRollsIt) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  w.Seconds(2.5);
  auto* sway = w.Get<GunSway>(kWeapons);
  auto* sights = w.Get<Ironsights>("/Player Root/Player");
  auto* look = w.Get<SmoothMouseLook>("/Player Root/Camera Rig");
  ASSERT_TRUE(sway && sights && look);
  EXPECT_NEAR(sights->side, 0, 1e-4f);

  // A steady turn to the right: the weapon trails to the left.
  float leftmost = 0;
  for (int i = 0; i < 20; ++i) {
    look->rotationX += 1.5f;
    w.Frames(1);
    leftmost = std::min(leftmost, sights->side);
  }
  EXPECT_LT(sights->side, -0.005f);
  EXPECT_GE(leftmost, -sway->swingAmt - 1e-6f) << "never past the sway's limit";
  EXPECT_LT(sway->localRoll, -0.05f) << "rolled into the turn";
  // Turning left swings it over to the right.
  for (int i = 0; i < 20; ++i) {
    look->rotationX -= 1.5f;
    w.Frames(1);
  }
  EXPECT_GT(sights->side, 0.005f);
  // Looking up drops it.
  for (int i = 0; i < 10; ++i) {
    look->rotationY += 1.0f;
    w.Frames(1);
  }
  EXPECT_LT(sights->raise, -0.002f);
  // A still view: back to rest.
  w.Seconds(1);
  EXPECT_NEAR(sights->side, 0, 1e-3f);
  EXPECT_NEAR(sights->raise, 0, 1e-3f);
  EXPECT_NEAR(sway->localRoll, 0, 0.02f);

  // A shot: the weapon rolls toward the shot's roll kick, and back after.
  WeaponBehavior* rifle = w.Get<PlayerWeapons>(kWeapons)->CurrentWeaponBehaviorComponent.get();
  ASSERT_NE(rifle, nullptr);
  rifle->Fire();
  ASSERT_EQ(rifle->shotsFired(), 1);
  ASSERT_NE(rifle->randZkick, 0);
  w.Seconds(0.1);
  EXPECT_GT(sway->zDamp * rifle->randZkick, 0) << "toward the kick";
  EXPECT_GT(std::fabs(sway->zDamp), 0.3f * std::fabs(rifle->randZkick));
  w.Seconds(0.6);
  EXPECT_NEAR(sway->zDamp, 0, 0.05f * std::fabs(rifle->randZkick));
}

}  // namespace

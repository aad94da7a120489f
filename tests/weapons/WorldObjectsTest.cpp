// Explosives, mines and breakables on the real mission map: blast fall-off
// on the player, chains between explosives, a mine's flat damage and a
// breakable's hit points.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Console.h"
#include "engine/physics/Physics.h"
#include "player/FPSPlayer.h"
#include "tests/flow/MissionWorld.h"
#include "weapons/BreakableObject.h"
#include "weapons/ExplosiveObject.h"
#include "weapons/MineExplosion.h"

namespace {

using flowtest::MissionWorld;

constexpr const char* kPlayer = "/Player Root/Player";
constexpr const char* kHazards = "/Mission Map/Hazards/";
// An open stretch of the map's east side, far from the hazards group.
const engine::Vec3 kOpen{70, 0, -85};

void Place(engine::Node& n, const engine::Vec3& p) {
  n.SetPosition(p);
  engine::Physics::SyncTransforms();
}

// The player's capsule centre stands `d` metres along x from a barrel whose
// centre is level with it.
float PlayerLossAt(float d) {
  MissionWorld w;
  EXPECT_TRUE(w.Load(1));
  w.Seconds(0.5);
  auto* barrel = w.Get<ExplosiveObject>(std::string(kHazards) + "Barrel 1");
  auto* player = w.Get<FPSPlayer>(kPlayer);
  if (!barrel || !player) return -1;
  engine::Console::Execute("teleport " + std::to_string(kOpen.x + d) + " 0 " + std::to_string(kOpen.z),
                           [](const std::string&) {});
  Place(barrel->node(), player->node().position() - engine::Vec3(d, 0, 0));
  const float before = player->hitPoints;
  barrel->ApplyDamage(100);
  w.Seconds(0.3);
  EXPECT_EQ(barrel->state(), ExplosiveObject::State::Exploded);
  return before - player->hitPoints;
}

TEST(ExplosiveObject, PlayerTakesTheFallOffShare) {
  struct Case {
    float distance, loss;
  };
  for (const Case& c : {Case{3.5f, 100}, Case{5.25f, 50}, Case{6.97f, 0}, Case{7.0f, 0}})
    EXPECT_NEAR(PlayerLossAt(c.distance), c.loss, 0.5f) << "at " << c.distance << " m";
}

// Three metres apart the second barrel takes about 114 and goes off a
// damage delay after the first; four metres apart it keeps about 14.
TEST(ExplosiveObject, ChainsByDistanceAndDelay) {
  for (float gap : {3.0f, 4.0f}) {
    MissionWorld w;
    ASSERT_TRUE(w.Load(1));
    w.Seconds(0.5);
    auto* a = w.Get<ExplosiveObject>(std::string(kHazards) + "Barrel 1");
    auto* b = w.Get<ExplosiveObject>(std::string(kHazards) + "Barrel 2");
    ASSERT_TRUE(a && b);
    Place(a->node(), kOpen + engine::Vec3(0, 0.6f, 0));
    Place(b->node(), kOpen + engine::Vec3(gap, 0.6f, 0));
    a->ApplyDamage(100);
    w.Seconds(0.25);
    ASSERT_EQ(a->state(), ExplosiveObject::State::Exploded);
    const float expected = 100 - 200 * (1 - gap / 7);
    EXPECT_NEAR(b->hitPoints, expected, 0.5f) << gap;
    if (gap == 3.0f) {
      EXPECT_EQ(b->state(), ExplosiveObject::State::Detonated);
      w.Seconds(0.2);
      EXPECT_EQ(b->state(), ExplosiveObject::State::Exploded);
    } else {
      w.Seconds(0.5);
      EXPECT_EQ(b->state(), ExplosiveObject::State::Intact);
    }
  }
}

// A shot mine deals its full damage 0.2 s after it explodes, wherever the
// player stands within one and a half trigger radii.
TEST(MineExplosion, ShotMineDealsFullDamageAfterTheDelay) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  w.Seconds(0.5);
  auto* mine = w.Get<MineExplosion>(std::string(kHazards) + "Mine 1");
  auto* player = w.Get<FPSPlayer>(kPlayer);
  ASSERT_TRUE(mine && player);
  player->hitPoints = 400;
  engine::Console::Execute("teleport " + std::to_string(kOpen.x + 1.5f) + " 0 " + std::to_string(kOpen.z),
                           [](const std::string&) {});
  Place(mine->node(), kOpen + engine::Vec3(0, 0.06f, 0));
  mine->ApplyDamage(1);
  w.Frames(1);
  EXPECT_EQ(mine->state(), MineExplosion::State::Exploded);
  EXPECT_FLOAT_EQ(player->hitPoints, 400);
  w.Seconds(0.25);
  EXPECT_NEAR(player->hitPoints, 200, 0.01f);
}

TEST(BreakableObject, SurvivesOneHitAndBreaksOnTheSecond) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  w.Seconds(0.5);
  auto* crate = w.Get<BreakableObject>(std::string(kHazards) + "Sheltered Crate");
  ASSERT_NE(crate, nullptr);
  crate->ApplyDamage(100);
  EXPECT_FALSE(crate->broken);
  crate->ApplyDamage(100);
  EXPECT_TRUE(crate->broken);
  w.Seconds(4);
  EXPECT_EQ(w.Find(std::string(kHazards) + "Sheltered Crate"), nullptr) << "gone once its pieces have fallen";
}

}  // namespace

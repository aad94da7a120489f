// The damage call a hit sends: one DamageHit reaches the player, a soldier or
// one of its body parts through whatever on the struck node takes hits, on
// the real mission scene.
#include <gtest/gtest.h>

#include <vector>

#include "MissionWorld.h"
#include "contracts/DamageHit.h"
#include "enemies/CharacterDamage.h"
#include "enemies/LocationDamage.h"
#include "flow/LevelManager.h"
#include "player/FPSPlayer.h"

namespace {

using flowtest::MissionWorld;

LocationDamage* Zone(engine::Node& soldier, bool head) {
  std::vector<LocationDamage*> zones;
  soldier.GetComponentsInChildren(zones);
  for (auto* z : zones)
    if (z->isHeadZone() == head) return z;
  return nullptr;
}

TEST(DamageHit, ReachesThePlayerAndBothKindsOfSoldierReceiver) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(2));
  FPSPlayer* player = w.Get<FPSPlayer>("/Player Root/Player");
  ASSERT_TRUE(player);
  DamageHit soldierShot;
  soldierShot.damage = 30;
  EXPECT_TRUE(SendHit(player->node(), soldierShot));
  EXPECT_FLOAT_EQ(player->hitPoints, 70);

  // A body part scales the player's damage by its multiplier before the
  // soldier takes it; the same hit on the soldier itself is not scaled.
  engine::Node* first = w.Find("/LevelManager/Level 2/Target 1");
  ASSERT_TRUE(first);
  CharacterDamage* character = first->GetComponent<CharacterDamage>();
  LocationDamage* limb = Zone(*first, false);
  ASSERT_TRUE(character && limb);
  limb->damageMultiplier = 0.5f;
  const float before = character->hitPoints;
  DamageHit playerShot;
  playerShot.damage = 20;
  playerShot.isPlayer = true;
  playerShot.attackerPos = limb->node().position();
  EXPECT_TRUE(SendHit(limb->node(), playerShot));
  EXPECT_FLOAT_EQ(character->hitPoints, before - 10);
  EXPECT_TRUE(SendHit(character->node(), playerShot));
  EXPECT_FLOAT_EQ(character->hitPoints, before - 30);
  EXPECT_EQ(LevelManager::headshotsCounter, 0);

  // The killing hit on a head zone from close by counts one headshot for the
  // mission controller.
  engine::Node* second = w.Find("/LevelManager/Level 2/Target 2");
  ASSERT_TRUE(second);
  LocationDamage* head = Zone(*second, true);
  ASSERT_TRUE(head);
  playerShot.damage = 1000;
  playerShot.attackerPos = head->node().position();
  EXPECT_TRUE(SendHit(head->node(), playerShot));
  EXPECT_TRUE(head->owner()->isDead());
  EXPECT_EQ(LevelManager::headshotsCounter, 1);
  w.Frames(1);
  EXPECT_EQ(w.Text("/HUD/Targets"), "1/3");

  // A node that takes no hits says so and nothing changes.
  EXPECT_FALSE(SendHit(*w.Find("/HUD"), playerShot));
}

}  // namespace

// The registry's target proposal and the move order to followers.
#include <gtest/gtest.h>

#include "tests/enemies/SoldierWorld.h"

using namespace soldiertest;
using engine::Vec3;

namespace {

// One question to the registry. myFaction is the faction handed to FindClosestTarget; the asking
// soldier's own field stays 2 in every case.
struct ProposalCase {
  const char* name;
  int myFaction;
  float playerAt;   // metres along +x from the asking soldier
  float enemyAt;    // metres along -x of a faction-2 soldier; 0: none
  bool crouched;
  bool heardPlayer;
  bool hunter;
  const char* expected;  // "player", "enemy" or "none"
};

class ProposalTest : public ::testing::TestWithParam<ProposalCase> {};

TEST_P(ProposalTest, ChoosesNearestHostile) {
  const ProposalCase& c = GetParam();
  std::string nodes = Soldier("Asker", {0, 0, 0}, 0, "\"standWatch\": true, \"factionNum\": 2");
  // The other soldier is of faction 1 and exists only when enemyAt is above 0, so a case with 0
  // leaves the player as the sole candidate.
  if (c.enemyAt > 0) nodes += Soldier("Enemy", {-c.enemyAt, 0, 0}, 0, "\"standWatch\": true, \"factionNum\": 1");
  SoldierWorld w(nodes, {c.playerAt, 0, 0});
  w.Frames(2);
  AI* asker = w.Ai("Asker");
  ASSERT_TRUE(asker && w.presence);
  // The frames above may already have given the soldier a target. Clearing both fields makes sure
  // that what is read below comes from this one call.
  asker->target = nullptr;
  asker->TargetAIComponent = nullptr;
  asker->heardPlayer = c.heardPlayer;
  asker->huntPlayer = c.hunter;
  // Hearing, hunting and crouching are set after the frames, so no update can change them before
  // the registry reads them.
  if (auto* walker = w.PlayerBody().GetComponent<FPSRigidBodyWalker>()) walker->crouched = c.crouched;
  // With a range of 30 a player at 20 m is inside and one at 40 m is outside.
  w.registry->FindClosestTarget(*asker, {0, 0, 0}, 30, c.myFaction);
  const engine::Node* t = asker->target.get();
  // A target that is not the player's body counts as "enemy"; the check further down then ties it
  // to the soldier of that name.
  const std::string got = !t ? "none" : t == &w.PlayerBody() ? "player" : "enemy";
  EXPECT_EQ(got, c.expected);
  if (got == "player") {
    EXPECT_NEAR(asker->targetEyeHeight, 0.25f * w.presence->capsuleHeight(), 1e-4f);
  }
  if (got == "enemy") {
    EXPECT_EQ(asker->TargetAIComponent.get(), w.Ai("Enemy"));
  }
}

// Several rows work in pairs. Against an enemy at 10 m the player loses at 12 m and wins at 8 m;
// crouching hides the player at 20 m until it is heard. The hunter gets the player at 60 m, past
// both the range of 30 and the nearer enemy.
INSTANTIATE_TEST_SUITE_P(
    Registry, ProposalTest,
    ::testing::Values(ProposalCase{"alone_player_in_range", 2, 20, 0, false, false, false, "player"},
                      ProposalCase{"ally_never_gets_player", 1, 3, 0, false, false, false, "none"},
                      ProposalCase{"crouched_beyond_sneak_range", 2, 20, 0, true, false, false, "none"},
                      ProposalCase{"crouched_but_heard", 2, 20, 0, true, true, false, "player"},
                      ProposalCase{"nearer_enemy_beats_player", 2, 12, 10, false, false, false, "enemy"},
                      ProposalCase{"nearer_player_beats_enemy", 2, 8, 10, false, false, false, "player"},
                      ProposalCase{"hunter_gets_player_beyond_range", 2, 60, 10, false, false, true, "player"},
                      ProposalCase{"player_out_of_range", 2, 40, 0, false, false, false, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// First and Second both stand 5 m from the asking soldier, and the player at 80 m is out of range,
// so only the order of registration can decide.
TEST(Registry, EqualDistancesGoToTheFirstRegistered) {
  SoldierWorld w(Soldier("Asker", {0, 0, 0}, 0, "\"standWatch\": true, \"factionNum\": 3") +
                     Soldier("First", {5, 0, 0}, 0, "\"standWatch\": true, \"factionNum\": 2") +
                     Soldier("Second", {-5, 0, 0}, 0, "\"standWatch\": true, \"factionNum\": 2"),
                 {0, 0, 80});
  w.Frames(2);
  AI* asker = w.Ai("Asker");
  ASSERT_EQ(w.registry->Npcs.size(), 3u);
  w.registry->FindClosestTarget(*asker, {0, 0, 0}, 30, 3);
  EXPECT_EQ(asker->TargetAIComponent.get(), w.Ai("First"));
}

// Each soldier that must stay put fails one condition: Leader leads the player, Idle does not
// follow, and Enemy follows but belongs to faction 2.
TEST(Registry, DeadSoldiersLeaveAndMoveOrderReachesOnlyFollowers) {
  SoldierWorld w(Soldier("Follower", {0, 0, 0}, 0, "\"standWatch\": true, \"factionNum\": 1") +
                     Soldier("Leader", {2, 0, 0}, 0, "\"standWatch\": true, \"factionNum\": 1, \"leadPlayer\": true") +
                     Soldier("Idle", {4, 0, 0}, 0, "\"standWatch\": true, \"factionNum\": 1") +
                     Soldier("Enemy", {6, 0, 40}, 0, "\"standWatch\": true, \"factionNum\": 2"),
                 {0, 0, -10});
  w.Frames(2);
  w.Ai("Follower")->followPlayer = true;
  w.Ai("Leader")->followPlayer = true;
  w.Ai("Enemy")->followPlayer = true;
  w.registry->MoveFolowingNpcs({10, 0, 10});
  EXPECT_TRUE(w.Ai("Follower")->orderedMove);
  EXPECT_FALSE(w.Ai("Follower")->followPlayer);
  // The order ends the following and makes the ordered point the soldier's new start position.
  EXPECT_EQ(w.Ai("Follower")->startPosition, Vec3(10, 0, 10));
  for (const char* untouched : {"Leader", "Idle", "Enemy"}) EXPECT_FALSE(w.Ai(untouched)->orderedMove) << untouched;

  AI* enemy = w.Ai("Enemy");
  // The 500 kills outright, and no frame runs before the list is read, so the soldier has to leave
  // the registry during the call itself. Four registered less one leaves three.
  enemy->damage()->ApplyDamage(500, {}, {}, nullptr, false, false, nullptr, 0);
  for (const auto& r : w.registry->Npcs) EXPECT_NE(r.get(), enemy);
  EXPECT_EQ(w.registry->Npcs.size(), 3u);
}

}  // namespace

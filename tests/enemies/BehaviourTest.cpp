// Soldiers in a small world: patrols, the blind spot, hearing, shooting,
// hunting, and content errors that must leave a soldier standing watch.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "enemies/WaypointGroup.h"
#include "engine/nav/NavAgent.h"
#include "tests/enemies/SoldierWorld.h"

using namespace soldiertest;
using engine::Vec3;

namespace {

TEST(Patrol, WalksItsRouteBackAndForthPointByPoint) {
  // The player at (60, 0, 60) is far outside the attack range of 5, so nothing interrupts the
  // patrol.
  SoldierWorld w(Soldier("S", {0, 0, 0}, 0, "\"waypointGroup\": \"/Routes/R\", \"attackRange\": 5"), {60, 0, 60},
                 Route("R", {{0, 0, 0}, {6, 0, 0}, {6, 0, 6}}));
  AI* ai = w.Ai("S");
  ASSERT_TRUE(ai);
  std::vector<std::string> visited;
  // Stops at six recorded points, or after 2400 frames if the soldier gets stuck; the comparison
  // below then shows how far it came.
  for (int i = 0; i < 60 * 40 && visited.size() < 6; ++i) {
    w.Frames(1);
    const std::string name = ai->curWayPoint ? ai->curWayPoint->name() : "none";
    // Records changes of target, not frames, so the list holds each leg of the walk once.
    if (visited.empty() || visited.back() != name) visited.push_back(name);
  }
  // It starts on point 1, so the first point it heads for is 2.
  const std::vector<std::string> expected = {"Waypoint 2", "Waypoint 3", "Waypoint 2",
                                             "Waypoint 1", "Waypoint 2", "Waypoint 3"};
  EXPECT_EQ(visited, expected);
  EXPECT_EQ(ai->state, AIState::Patrol);
  EXPECT_NEAR(ai->agent()->speed, ai->walkSpeed, 1e-4f) << "patrols walk";
}

TEST(Patrol, PatrolOnceKeepsWatchAtTheLastPoint) {
  SoldierWorld w(Soldier("S", {0, 0, 0}, 0, "\"waypointGroup\": \"/Routes/R\", \"patrolOnce\": true, \"attackRange\": 5"),
                 {60, 0, 60}, Route("R", {{0, 0, 0}, {5, 0, 0}}));
  AI* ai = w.Ai("S");
  ASSERT_TRUE(w.RunUntil([&] { return ai->state == AIState::StandWatch; }, 20));
  // The post to guard moves from where the soldier began to the last point of the route.
  EXPECT_LT(glm::distance(ai->startPosition, Vec3(5, 0, 0)), 0.01f);
  w.Seconds(3);
  // Multiplying by (1, 0, 1) drops the height, so the distance is measured on the ground. The
  // soldier counts a point as reached from pickNextDestDist away, hence that allowance plus some
  // slack.
  EXPECT_LT(glm::distance(ai->node().position() * Vec3(1, 0, 1), Vec3(5, 0, 0)), ai->pickNextDestDist + 0.5f);
}

TEST(Sight, StillPlayerInTheBlindSpotIsUnseenUntilItFires) {
  // The soldier faces +z; the player stands 8 m behind it.
  SoldierWorld w(Soldier("S", {0, 0, 0}, 0, "\"standWatch\": true"), {0, 0, -8});
  AI* ai = w.Ai("S");
  w.Seconds(3);
  EXPECT_EQ(ai->state, AIState::StandWatch);
  EXPECT_FALSE(ai->targetVisible);
  EXPECT_TRUE(ai->playerIsBehind);
  EXPECT_EQ(ai->attack()->shotsTotal, 0);

  // Tried before the loud shot, because once the soldier has heard the player this check would
  // prove nothing.
  w.presence->ReportShot(w.now(), /*silenced=*/true);
  w.Seconds(1);
  EXPECT_FALSE(ai->heardPlayer) << "a silenced shot is not heard";

  w.presence->ReportShot(w.now(), false);
  ASSERT_TRUE(w.RunUntil([&] { return ai->heardPlayer; }, 1));
  // It turns toward the player and shoots.
  ASSERT_TRUE(w.RunUntil([&] { return ai->attack()->shotsTotal > 0; }, 6));
  // A dot product above 0.99 means it faces within about 8 degrees of the player's direction.
  EXPECT_GT(glm::dot(ai->node().forward(), Vec3(0, 0, -1)), 0.99f);
}

TEST(Sight, SprintingBehindOrStandingInFrontIsSeen) {
  // The soldier faces +z and the player stands 10 m ahead on that axis, so sight alone starts the
  // fight.
  SoldierWorld w(Soldier("S", {0, 0, 0}, 0, "\"standWatch\": true"), {0, 0, 10});
  AI* ai = w.Ai("S");
  const float before = w.player->hitPoints;
  ASSERT_TRUE(w.RunUntil([&] { return ai->attack()->shotsTotal > 0; }, 6));
  EXPECT_TRUE(ai->targetVisible);
  EXPECT_EQ(ai->target.get(), &w.PlayerBody());
  // A shot fired need not be a hit, so the damage is waited for separately.
  ASSERT_TRUE(w.RunUntil([&] { return w.player->hitPoints < before; }, 6)) << "shots reach the player";
}

TEST(Sight, AWallBetweenBlocksSightButNotHearing) {
  // The wall stands at z = 5, halfway between the soldier and the player at z = 10.
  SoldierWorld w(Box("Wall", {0, 1.5f, 5}, {6, 3, 0.5f}) + Soldier("S", {0, 0, 0}, 0, "\"standWatch\": true"),
                 {0, 0, 10});
  AI* ai = w.Ai("S");
  w.Seconds(3);
  EXPECT_FALSE(ai->targetVisible);
  EXPECT_EQ(ai->attack()->shotsTotal, 0);
  w.presence->ReportShot(w.now(), false);
  ASSERT_TRUE(w.RunUntil([&] { return ai->heardPlayer; }, 1));
  // timeout is a point in world time, not a duration: the moment of hearing plus the hunt time.
  // The tolerance covers the time that passed before the wait noticed it.
  EXPECT_NEAR(ai->timeout, w.now() + AI::kHuntTime, 0.5f);
  EXPECT_EQ(ai->state, AIState::Attack);
  // The player slips away far out of sight: the hunt lasts 6 s, then the
  // soldier gives up and goes back to its post.
  w.PlayerBody().SetPosition({0, 1, -90});
  // Taken slightly after the shot was heard, so the elapsed time below may fall a little short of
  // the full hunt time.
  const float heardAt = w.now();
  ASSERT_TRUE(w.RunUntil([&] { return ai->state == AIState::StandWatch; }, 10));
  EXPECT_GT(w.now() - heardAt, AI::kHuntTime - 0.5f);
  // Giving up must clear both the memory of the noise and the target, or the soldier could resume
  // the hunt from its post.
  EXPECT_FALSE(ai->heardPlayer);
  EXPECT_EQ(ai->target.get(), nullptr);
}

TEST(Sight, NothingDuringTheFirstSecond) {
  SoldierWorld w(Soldier("S", {0, 0, 0}, 0, "\"standWatch\": true"), {0, 0, 6});
  AI* ai = w.Ai("S");
  // The player is in plain view 6 m ahead and fires as well, so both senses have cause to react;
  // 0.8 s stays inside the quiet first second.
  w.presence->ReportShot(0, false);
  w.Seconds(0.8f);
  EXPECT_FALSE(ai->targetVisible);
  EXPECT_FALSE(ai->heardPlayer);
}

TEST(Attack, BeyondShootRangeItChasesInsideItStopsAndShoots) {
  SoldierWorld w(Soldier("S", {0, 0, 0}, 0, "\"standWatch\": true"), {0, 0, 25});
  AI* ai = w.Ai("S");
  ASSERT_TRUE(w.RunUntil([&] { return ai->state == AIState::Attack; }, 3));
  w.Seconds(1);
  // The soldier is already in the Attack state here, so this shows that the state alone does not
  // make it fire.
  EXPECT_EQ(ai->attack()->shotsTotal, 0) << "no shot from 25 m";
  EXPECT_GT(ai->agent()->velocity().z, 1.0f) << "runs at the player";
  ASSERT_TRUE(w.RunUntil([&] { return ai->attack()->shotsTotal > 0; }, 8));
  // The extra 0.5 allows for movement between the decision to shoot and this check.
  EXPECT_LT(glm::distance(ai->node().position(), w.PlayerBody().position()), ai->shootRange + 0.5f);
}

TEST(Attack, AHunterRunsAtThePlayerFromAnywhere) {
  // The player is 70 m behind the soldier and makes no sound, so the chase can't start from sight
  // or hearing.
  SoldierWorld w(Soldier("S", {0, 0, 0}, 0, "\"huntPlayer\": true, \"factionNum\": 1"), {0, 0, -70});
  AI* ai = w.Ai("S");
  w.Seconds(3);
  // The content says faction 1, but huntPlayer overrides it: a hunter ends up in faction 2.
  EXPECT_EQ(ai->factionNum, 2);
  EXPECT_EQ(ai->target.get(), &w.PlayerBody());
  EXPECT_LT(ai->node().position().z, -5.0f);
}

struct BadContent {
  const char* name;
  std::string aiFields;
  Vec3 feet;
  const char* logFragment;  // null: no error expected
  AIState state;
};

class BadContentTest : public ::testing::TestWithParam<BadContent> {};

TEST_P(BadContentTest, StandsWatchWithOneLineNamingTheSoldier) {
  const BadContent& c = GetParam();
  // Created before the world, so errors logged while the scene loads are captured too.
  testsupport::LogCapture log(engine::LogLevel::Warning);
  SoldierWorld w(Soldier("Bad", c.feet, 0, c.aiFields), {60, 0, 60}, Route("R", {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}));
  w.Seconds(2);
  AI* ai = w.Ai("Bad");
  ASSERT_TRUE(ai);
  EXPECT_EQ(ai->state, c.state);
  if (c.logFragment) {
    EXPECT_EQ(log.Count(c.logFragment), 1);
    // Together with the check above, this means one line reports the problem and no second line
    // mentions the soldier.
    EXPECT_EQ(log.Count("Bad"), 1);
  } else {
    // Having no route is valid content, so nothing may be logged about the soldier.
    EXPECT_EQ(log.Count("Bad"), 0);
  }
}

// The route has three points, so number 9 is missing. The soldier placed 30 m up has no navmesh to
// stand on, and it is the one case that ends Inert instead of standing watch.
INSTANTIATE_TEST_SUITE_P(
    Soldiers, BadContentTest,
    ::testing::Values(
        BadContent{"no_route", "", {0, 0, 0}, nullptr, AIState::StandWatch},
        BadContent{"missing_point", "\"waypointGroup\": \"/Routes/R\", \"firstWaypoint\": 9", {0, 0, 0},
                   "no point number 9", AIState::StandWatch},
        BadContent{"route_without_group", "\"waypointGroup\": \"/NPC Manager\"", {0, 0, 0}, "has no WaypointGroup",
                   AIState::StandWatch},
        BadContent{"off_the_navmesh", "", {0, 30, 0}, "can't find Navmesh", AIState::Inert}),
    [](const auto& info) { return std::string(info.param.name); });

// Content a soldier's body lacks: a bone the scene renamed away, or a model
// file that is not there. What is missing is named in the log with the
// soldier's node, and the soldier still walks its route.
struct BrokenBody {
  // prefabFields is scene text that overrides parts of the soldier's prefab, and logFragment is a
  // piece of the one line that must report the loss.
  const char* name;
  std::string prefabFields;
  const char* logFragment;
};

class BrokenBodyTest : public ::testing::TestWithParam<BrokenBody> {};

TEST_P(BrokenBodyTest, IsNamedAndTheSoldierStillPatrols) {
  const BrokenBody& c = GetParam();
  testsupport::LogCapture log(engine::LogLevel::Warning);
  SoldierWorld w(Soldier("Broken", {0, 0, 0}, 0, "\"waypointGroup\": \"/Routes/R\", \"attackRange\": 5",
                         c.prefabFields),
                 {60, 0, 60}, Route("R", {{0, 0, 0}, {6, 0, 0}}));
  AI* ai = w.Ai("Broken");
  ASSERT_TRUE(ai);
  // The route has two points and the soldier heads for point 2 first, so heading for point 1 means
  // it has completed a leg.
  EXPECT_TRUE(w.RunUntil([&] { return ai->curWayPoint && ai->curWayPoint->name() == "Waypoint 1"; }, 12))
      << "it walked to point 2 and turned back";
  EXPECT_EQ(ai->state, AIState::Patrol);
  EXPECT_EQ(log.Count(c.logFragment), 1);
  // At least one, not exactly one, because a broken body may be mentioned by more than one line.
  EXPECT_GE(log.Count("/Broken"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Soldiers, BrokenBodyTest,
    ::testing::Values(
        // The model's own joint stands in for the renamed one; only the
        // ragdoll misses the head part it would fall with.
        BrokenBody{"missing_bone", R"("overrides": { "Model/Skeleton/Hips/Chest/Head": { "name": "Noggin" } },)",
                   R"(part "Head")"},
        BrokenBody{"missing_model",
                   R"("overrides": { "Model": { "components": [ { "type": "SkinnedModel", "model": "models/Nobody.gltf" } ] } },)",
                   "states play clips"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Allies, FollowStayAndMoveOrders) {
  SoldierWorld w(Soldier("Ally", {0, 0, 0}, 0, "\"factionNum\": 1, \"followOnUse\": true"), {0, 0, 10});
  AI* ally = w.Ai("Ally");
  w.Seconds(1.5f);
  EXPECT_EQ(ally->attack()->shotsTotal, 0) << "allies do not shoot the player";
  // The same call serves as both orders: it switches followPlayer on here and off further down.
  ally->CommandNPC();
  EXPECT_TRUE(ally->followPlayer);
  ally->CommandNPC();  // within 0.5 s: refused
  EXPECT_TRUE(ally->followPlayer);
  // It comes to the player and stops within the arrival distance.
  ASSERT_TRUE(w.RunUntil([&] { return glm::distance(ally->node().position(), w.PlayerBody().position()) < 3.5f; }, 8));
  // Waiting a second gets past the 0.5 s in which a repeated order is refused.
  w.Seconds(1);
  ally->CommandNPC();
  EXPECT_FALSE(ally->followPlayer) << "second order: stay";

  // Set directly, without an order, so that the soldier counts as a follower when the registry
  // sends its followers to a place.
  ally->followPlayer = true;
  w.registry->MoveFolowingNpcs({-8, 0, 0});
  ASSERT_TRUE(w.RunUntil([&] { return glm::distance(ally->node().position() * Vec3(1, 0, 1), Vec3(-8, 0, 0)) < 2.5f; }, 10));
  // Having reached the place, it guards it and does not run back to the player.
  EXPECT_EQ(ally->state, AIState::StandWatch);
}

TEST(Allies, FightEnemiesOfTheOtherFaction) {
  // The two soldiers face each other 12 m apart with the player well off to the side, so the fight
  // is between them.
  SoldierWorld w(Soldier("Ally", {0, 0, 0}, 0, "\"factionNum\": 1, \"standWatch\": true") +
                     Soldier("Enemy", {0, 0, 12}, 180, "\"factionNum\": 2, \"standWatch\": true"),
                 {40, 0, -40});
  AI* ally = w.Ai("Ally");
  AI* enemy = w.Ai("Enemy");
  // A soldier that falls has its AI disabled, so the wait ends with the first death, whichever
  // side it is on.
  ASSERT_TRUE(w.RunUntil([&] { return !enemy->enabled() || !ally->enabled(); }, 60));
  // Whoever fell, the other saw it as its target.
  AI* alive = enemy->enabled() ? enemy : ally;
  EXPECT_GT(alive->attack()->shotsTotal, 0);
}

}  // namespace

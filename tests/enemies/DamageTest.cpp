// Hit points, the damage reaction, the back-stab rule, death and hit zones.
#include <gtest/gtest.h>

#include "contracts/WeaponReadout.h"

#include "enemies/LocationDamage.h"
#include "engine/physics/Ragdoll.h"
#include "contracts/HeadshotTally.h"
#include "tests/enemies/SoldierWorld.h"

using namespace soldiertest;
using engine::Vec3;

namespace {

// Counts the soldier's onDie through a message bound like the mission's.
struct DeathCounter : engine::Component {
  LONGSHOT_COMPONENT_TYPE(DeathCounter)
 public:
  int deaths = 0;
  void Awake() override {
    // The handler's name has to match the "Count" that DamageWorld puts in its onDie entry, since
    // the event reaches this component by message name.
    OnMessage("Count", [this](const engine::MessageArg&) { ++deaths; });
  }
};

// One soldier named S at the origin with the player 8 m behind it by default. The raw pointers
// lead into the scene that w owns, so they are good only as long as w lives, and w is declared
// first because the constructor body looks them up through it.
struct DamageWorld {
  SoldierWorld w;
  AI* ai;
  CharacterDamage* body;
  DeathCounter* counter;
  explicit DamageWorld(const std::string& aiFields = "\"standWatch\": true", Vec3 player = {0, 0, -8})
      : w(Soldier("S", {0, 0, 0}, 0, aiFields), player) {
    ai = w.Ai("S");
    body = ai->damage();
    counter = w.scene->FindByName("NPC Manager")->AddComponent<DeathCounter>();
    engine::EventEntry e;
    e.target = counter->node().life() ? &counter->node() : nullptr;
    e.method = "Count";
    body->onDie.Add(e);
    // Two frames let the scene's components run before a test reads or changes their state.
    w.Frames(2);
  }
  // The zones ride the skeleton's bones, wherever the model puts them.
  static engine::Node* Below(engine::Node* n, const std::string& name) {
    // Depth first: a child is compared before its own subtree, and the first match wins. The start
    // node itself is not compared, and a name found nowhere gives nullptr.
    for (int i = 0; i < n->childCount(); ++i) {
      if (n->child(i)->name() == name) return n->child(i);
      if (engine::Node* f = Below(n->child(i), name)) return f;
    }
    return nullptr;
  }
  LocationDamage* Zone(const char* name) {
    // "Chest/Head" has its last slash at index 5, so substr(6) leaves "Head". "Chest" has none:
    // rfind gives npos, adding 1 wraps to 0 and the whole name stays. The bone must exist, as the
    // node found is used directly.
    const std::string path = name;  // "Chest/Head": the last name is the zone's
    return Below(w.scene->FindByName("S")->Find("Model/Skeleton"), path.substr(path.rfind('/') + 1))
        ->GetComponent<LocationDamage>();
  }
};

// The threshold is judged on the hit points a hit finds, not on those it leaves. The three hits
// find 100, 90 and 60, so only the last one, which leaves 55, starts the reaction.
TEST(Damage, TurnsOnThePlayerOnlyBelowSixtyFivePercent) {
  DamageWorld d;
  engine::Node* player = &d.w.PlayerBody();
  d.body->ApplyDamage(10, {0, 0, 1}, player->position(), player, true, false, nullptr, 0);
  EXPECT_FALSE(d.ai->damaged);
  d.body->ApplyDamage(30, {0, 0, 1}, player->position(), player, true, false, nullptr, 0);
  EXPECT_FALSE(d.ai->damaged) << "60 left: the hit found it at 90";
  d.body->ApplyDamage(5, {0, 0, 1}, player->position(), player, true, false, nullptr, 0);
  EXPECT_TRUE(d.ai->damaged);
  EXPECT_TRUE(d.ai->playerAttacked);
  EXPECT_EQ(d.ai->target.get(), player);
  // No frame runs between the hit and this check, so the clock still shows the time of the hit.
  EXPECT_NEAR(d.ai->attackedTime, d.w.now(), 1e-3f);
}

TEST(Damage, AnAllyTurnsHostileUnlessItIgnoresFriendlyFire) {
  // Each pass builds a new world, so a playerAttacked set in one pass cannot leak into the next.
  for (bool ignore : {false, true}) {
    DamageWorld d(std::string("\"standWatch\": true, \"factionNum\": 1, \"ignoreFriendlyFire\": ") +
                  (ignore ? "true" : "false"));
    engine::Node* player = &d.w.PlayerBody();
    // Half the hit points puts the soldier under the 65 percent mark already, so one small hit is
    // enough to show whether it turns on the player.
    d.body->hitPoints = 50;
    d.body->ApplyDamage(5, {}, player->position(), player, true, false, nullptr, 0);
    EXPECT_EQ(d.ai->playerAttacked, !ignore) << ignore;
  }
}

TEST(Damage, KillRaisesOnDieOnceAndStopsTheSoldier) {
  DamageWorld d;
  engine::Node* player = &d.w.PlayerBody();
  // The first 150 already exceeds the 100 hit points. The other two strike a dead body, and must
  // neither raise onDie again nor take the hit points below 0.
  for (int i = 0; i < 3; ++i) d.body->ApplyDamage(150, {0, 0, 1}, player->position(), player, true, false, nullptr, 0);
  d.w.Frames(1);
  EXPECT_EQ(d.counter->deaths, 1);
  EXPECT_EQ(d.body->hitPoints, 0);
  EXPECT_TRUE(d.body->isDead());
  EXPECT_FALSE(d.ai->enabled());
  EXPECT_EQ(d.ai->state, AIState::Dead);
  EXPECT_FALSE(d.ai->agent()->enabled());
  EXPECT_TRUE(d.w.registry->Npcs.empty());
  // Read before the three seconds pass: the fall is measured against this height, so the check
  // does not depend on the model's size.
  const float headStanding = DamageWorld::Below(&d.ai->node(), "Head")->position().y;
  d.w.Seconds(3);
  // It fell as a ragdoll: the head near the ground, still above it, the
  // joints at rest, and the rifle out of its hands as a body of its own.
  const float head = DamageWorld::Below(&d.ai->node(), "Head")->position().y;
  EXPECT_LT(head, headStanding - 1.0f) << "it fell over";
  EXPECT_GT(head, -0.05f) << "not through the ground";
  auto* ragdoll = d.ai->node().GetComponent<engine::Ragdoll>();
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_TRUE(ragdoll->active());
  EXPECT_TRUE(ragdoll->IsSettled());
  EXPECT_LT(ragdoll->MaxLimitExcess(), 10.0f) << "degrees past a joint limit at rest";
  engine::Node* held = DamageWorld::Below(&d.ai->node(), "Weapon");
  EXPECT_FALSE(held->activeSelf()) << "the rifle left its hands";
  engine::Node* dropped = d.w.scene->FindByName("DroppedRifle");
  ASSERT_NE(dropped, nullptr);
  EXPECT_LT(dropped->position().y, 0.3f) << "the dropped rifle fell to the ground";
}

// A knife-like weapon in hand: what the player reads of it (its readout).
struct Knife : WeaponReadout {
  LONGSHOT_COMPONENT_TYPE(Knife)
 public:
  // The swing delay is the one field this weapon sets. The back-stab test expects meleeStrike() to
  // hold once it is in the player's hand.
  Knife() { meleeSwingDelay = 0.3f; }
};

TEST(Damage, KnifeFromTheBlindSpotRemovesThirtyTwoTimesTheDamage) {
  DamageWorld d("\"standWatch\": true", {0, 0, -1.5f});
  d.w.Seconds(2);
  ASSERT_TRUE(d.ai->playerIsBehind);
  // Enough hit points to survive the multiplied stab: 1000 - 20 = 980 after the plain hit, then 20
  // * 32 = 640 more leaves 340. The last hit of 400 exceeds that even without the factor.
  d.body->hitPoints = 1000;
  engine::Node* player = &d.w.PlayerBody();
  // Without a melee weapon a hit from behind is a plain hit.
  d.body->ApplyDamage(20, {0, 0, 1}, player->position(), player, true, false, nullptr, 0);
  EXPECT_FLOAT_EQ(d.body->hitPoints, 980);
  d.w.player->WeaponBehaviorComponent = player->AddComponent<Knife>();
  ASSERT_TRUE(d.w.presence->meleeStrike());
  d.body->ApplyDamage(20, {0, 0, 1}, player->position(), player, true, false, nullptr, 0);
  EXPECT_FLOAT_EQ(d.body->hitPoints, 980 - 640);
  // A hit that kills sets the hit points to exactly 0, with no factor.
  d.body->ApplyDamage(400, {0, 0, 1}, player->position(), player, true, false, nullptr, 0);
  EXPECT_EQ(d.body->hitPoints, 0);
}

struct HeadshotCase {
  const char* name;
  const char* zone;
  float fromMetres;
  bool isPlayer;
  bool isExplosion;
  int headshots;
};

class HeadshotTest : public ::testing::TestWithParam<HeadshotCase> {};

TEST_P(HeadshotTest, CountsThePlayersKillingHitOnTheHeadFromUnderFifteenMetres) {
  const HeadshotCase& c = GetParam();
  DamageWorld d;
  // The tally is static and outlives the world, so it is zeroed before the hit and again at the
  // end for whichever test runs next.
  HeadshotTally::headshotsCounter = 0;
  LocationDamage* zone = d.Zone(c.zone);
  ASSERT_TRUE(zone);
  // Measured from the zone itself along +z, so the shot's distance is exactly fromMetres wherever
  // the model puts the bone.
  const Vec3 from = zone->node().position() + Vec3(0, 0, c.fromMetres);
  zone->ApplyDamage(30, {0, 0, -1}, from, &d.w.PlayerBody(), c.isPlayer, c.isExplosion);
  // The zone's multiplier counts for the player's hits only; an NPC's 30 leaves 70. With a
  // multiplier of 4, for example, the player's 30 would give 100 - 120 = -20, which is expected as
  // 0 hit points and one death.
  const float expectedLeft = 100 - 30 * (c.isPlayer ? zone->damageMultiplier : 1);
  EXPECT_FLOAT_EQ(d.body->hitPoints, expectedLeft > 0 ? expectedLeft : 0);
  EXPECT_EQ(HeadshotTally::headshotsCounter, c.headshots);
  EXPECT_EQ(d.counter->deaths, expectedLeft > 0 ? 0 : 1);
  HeadshotTally::headshotsCounter = 0;
}

// Only the first row scores. Each of the others breaks one condition: the distance, the cause, the
// shooter or the zone.
INSTANTIATE_TEST_SUITE_P(Zones, HeadshotTest,
                         ::testing::Values(HeadshotCase{"head_at_10m", "Chest/Head", 10, true, false, 1},
                                           HeadshotCase{"head_at_20m", "Chest/Head", 20, true, false, 0},
                                           HeadshotCase{"head_by_grenade", "Chest/Head", 5, true, true, 0},
                                           HeadshotCase{"head_by_npc", "Chest/Head", 5, false, false, 0},
                                           HeadshotCase{"chest_at_5m", "Chest", 5, true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Damage, ZoneWithoutOwnerLogsAndDoesNothing) {
  testsupport::LogCapture log(engine::LogLevel::Error);
  DamageWorld d;
  LocationDamage* zone = d.Zone("UpperLeg.L");
  // The link is cut after loading, so the zone is otherwise set up as usual and the missing owner
  // is the only difference.
  zone->AIComponent = nullptr;
  zone->ApplyDamage(30, {}, {}, nullptr, true, false);
  EXPECT_EQ(log.Count("without reference to its main AI script"), 1);
  EXPECT_EQ(d.body->hitPoints, 100);
}

}  // namespace

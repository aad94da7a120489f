// Explosives, mines and breakables on the real mission map: blast fall-off
// on the player, chains between explosives, a mine's flat damage, a
// breakable's hit points and the pieces it shatters into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/Console.h"
#include "engine/physics/Physics.h"
#include "player/FPSPlayer.h"
#include "tests/flow/MissionWorld.h"
#include "weapons/BreakableObject.h"
#include "weapons/ExplosiveObject.h"
#include "weapons/MineExplosion.h"
#include "weapons/ShatterPiece.h"
#include "weapons/ShatterPool.h"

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

constexpr const char* kFeatures = "/Mission Map/Map Features/Post Hazards/";

struct PieceOut {
  engine::Node* node;
  engine::Vec3 from;
};

// The pieces out in the world, with where each stood when first seen.
std::vector<PieceOut> PiecesOut(ShatterPool& pool) {
  std::vector<PieceOut> out;
  for (const ShatterStock& s : pool.stocks)
    for (const auto& p : s.pieces)
      if (p && p->activeSelf()) out.push_back({p.get(), p->position()});
  return out;
}

// Shot apart, a crate's planks fly, come to rest on the ground rather than in
// or under it, then sink and go back to the pool; nothing is made on the way
// and the crate itself is gone.
TEST(BreakableObject, ShotCrateThrowsPiecesThatSettleAndGoBack) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  w.Seconds(0.5);
  auto* crate = w.Get<BreakableObject>(std::string(kHazards) + "Sheltered Crate");
  ShatterPool* pool = ShatterPool::instance;
  ASSERT_TRUE(crate && pool);
  const int made = pool->totalPieces();
  ASSERT_GT(made, 0);
  engine::Node* stock = pool->node().FindChild("Stock");
  ASSERT_NE(stock, nullptr);
  const int resting = stock->childCount();
  EXPECT_EQ(resting, made);

  const engine::Vec3 centre = crate->node().position();
  crate->NoteShot(centre + engine::Vec3(0, 0, -0.6f), {0, 0, 1});
  crate->ApplyDamage(200);
  ASSERT_TRUE(crate->broken);
  std::vector<PieceOut> out = PiecesOut(*pool);
  ASSERT_EQ(int(out.size()), crate->pieceCount);
  EXPECT_EQ(pool->ActiveCount("Wood"), crate->pieceCount);

  w.Seconds(0.25);
  float flown = 0, along = 0;
  for (const PieceOut& p : out) {
    flown = std::max(flown, glm::distance(p.node->position(), p.from));
    along += p.node->position().z - p.from.z;
  }
  EXPECT_GT(flown, 0.3f) << "the pieces fly off";
  EXPECT_GT(along / float(out.size()), 0.05f) << "on along the shot, on average";

  w.Seconds(2.5);
  for (const PieceOut& p : out) {
    auto* piece = p.node->GetComponent<ShatterPiece>();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->state(), ShatterPiece::State::Flying) << p.node->Path();
    EXPECT_GT(p.node->position().y, -0.01f) << p.node->Path() << " rests on the ground, not in it";
    EXPECT_LT(p.node->position().y, 0.3f) << p.node->Path() << " has come down";
    EXPECT_LT(glm::distance(p.node->position(), centre), 8.0f) << p.node->Path();
  }

  w.Seconds(3);  // past the pieces' time and their sinking
  EXPECT_EQ(pool->ActiveCount(), 0);
  EXPECT_EQ(pool->totalPieces(), made);
  EXPECT_EQ(stock->childCount(), resting) << "every piece back in stock, none made";
  EXPECT_EQ(w.Find(std::string(kHazards) + "Sheltered Crate"), nullptr);
}

// A blast throws a crate's pieces away from it; a pane breaks into glass.
TEST(BreakableObject, BlastThrowsPiecesAwayAndPanesShatterIntoGlass) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  w.Seconds(0.5);
  auto* barrel = w.Get<ExplosiveObject>(std::string(kHazards) + "Barrel 1");
  auto* crate = w.Get<BreakableObject>(std::string(kHazards) + "Sheltered Crate");
  auto* pane = w.Get<BreakableObject>(std::string(kFeatures) + "Shed Window/Pane");
  ShatterPool* pool = ShatterPool::instance;
  ASSERT_TRUE(barrel && crate && pane && pool);
  Place(barrel->node(), kOpen + engine::Vec3(0, 0.6f, 0));
  Place(crate->node(), kOpen + engine::Vec3(1.5f, 0.6f, 0));  // 157 of its 150 hit points
  barrel->ApplyDamage(100);
  w.Seconds(0.21);
  ASSERT_TRUE(crate->broken);
  std::vector<PieceOut> out = PiecesOut(*pool);
  ASSERT_EQ(int(out.size()), crate->pieceCount);
  w.Seconds(0.3);
  float away = 0;
  for (const PieceOut& p : out) away += p.node->position().x - p.from.x;
  EXPECT_GT(away / float(out.size()), 0.5f) << "pushed away from the barrel";

  pane->ApplyDamage(100);
  ASSERT_TRUE(pane->broken);
  EXPECT_EQ(pool->ActiveCount("Glass"), pane->pieceCount);
}

// More pieces asked for than the stock holds: the oldest are taken over and
// the pool stays the size it was made.
TEST(ShatterPool, TakesOverTheOldestAndNeverGrows) {
  MissionWorld w;
  ASSERT_TRUE(w.Load(1));
  w.Seconds(0.2);
  ShatterPool* pool = ShatterPool::instance;
  ASSERT_NE(pool, nullptr);
  const int made = pool->totalPieces();
  int wood = 0;
  for (const ShatterStock& s : pool->stocks) wood += s.kind == "Wood" ? int(s.pieces.size()) : 0;
  ASSERT_GT(wood, 0);
  auto at = [](int i) { return kOpen + engine::Vec3(0, 1 + 0.5f * float(i), 0); };
  engine::Node* first = pool->Spawn("Wood", at(0), engine::Quat(1, 0, 0, 0));
  for (int i = 1; i < wood + 3; ++i) pool->Spawn("Wood", at(i), engine::Quat(1, 0, 0, 0));
  EXPECT_EQ(pool->ActiveCount("Wood"), wood);
  EXPECT_EQ(pool->totalPieces(), made);
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->position().y, at(wood).y, 0.01f) << "the first piece was handed out again";
  EXPECT_EQ(pool->Spawn("Brick", kOpen, engine::Quat(1, 0, 0, 0)), nullptr) << "an unknown kind gets nothing";
}

}  // namespace

// Ragdolls: a humanoid of boxes on the soldier's bones, killed on a slope
// and against a wall, must come to rest, stay above the ground and keep
// every joint inside its limits.
#include <gtest/gtest.h>

#include "tests/support/HumanoidParts.h"
#include "tests/support/LogCapture.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

struct World {
  Scene scene{"ragdoll-test", 0};
  PhysicsScene& physics = PhysicsScene::Of(scene);

  // A static slab whose top face passes through `at`, tilted about Z.
  Node* Ground(float tiltDegrees, const Vec3& at = Vec3(0)) {
    Node* n = scene.CreateNode("Ground");
    const Quat q = EulerDegrees(Vec3(0, 0, tiltDegrees));
    n->SetPositionAndRotation(at - q * Vec3(0, 0.5f, 0), q);
    n->AddComponent<BoxCollider>()->size = Vec3(40, 1, 40);
    return n;
  }
  Node* Wall(const Vec3& at) {
    Node* n = scene.CreateNode("Wall");
    n->SetPosition(at);
    n->AddComponent<BoxCollider>()->size = Vec3(6, 3, 0.4f);
    return n;
  }
  // A soldier standing at `at`, turned by `yaw`, with a walking capsule of
  // its own that the ragdoll must not fight.
  Ragdoll* Body(const Vec3& at, float yaw) {
    Node* root = scene.CreateNode("Soldier");
    root->SetPositionAndRotation(at, EulerDegrees(Vec3(0, yaw, 0)));
    root->layer = 13;
    auto* walker = root->AddComponent<BoxCollider>();
    walker->size = Vec3(0.6f, 1.8f, 0.6f);
    walker->center = Vec3(0, 0.9f, 0);
    Node* skeleton = scene.CreateNode("Skeleton", root);
    testsupport::AddHumanoidParts(scene, *root, *skeleton, 13);
    return root->AddComponent<Ragdoll>();
  }
  // One frame per physics step, so components start and update as in play.
  void Step(float seconds) {
    for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) {
      scene.RunPendingStarts();
      scene.FixedUpdate(kStep);
      scene.Update();
    }
  }
};

// Height of the lowest corner of any part's box above the plane through
// `at` with `normal` (spheres by their centre less the radius).
float LowestAbove(Ragdoll& r, const Vec3& at, const Vec3& normal) {
  float lowest = 1e9f;
  for (int i = 0; i < r.partCount(); ++i) {
    Node& n = r.partBody(i)->node();
    if (auto* box = n.GetComponent<BoxCollider>()) {
      for (int c = 0; c < 8; ++c) {
        const Vec3 corner = box->center + 0.5f * box->size * Vec3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
        lowest = std::min(lowest, glm::dot(n.TransformPoint(corner) - at, normal));
      }
    } else if (auto* ball = n.GetComponent<SphereCollider>()) {
      lowest = std::min(lowest, glm::dot(n.TransformPoint(ball->center) - at, normal) - ball->radius);
    }
  }
  return lowest;
}

struct DeathCase {
  const char* name;
  float slope;
  bool wall;
  Vec3 impulse;
};

class RagdollDeaths : public ::testing::TestWithParam<DeathCase> {};

TEST_P(RagdollDeaths, SettlesAboveTheGroundWithJointsInsideTheirLimits) {
  const DeathCase& c = GetParam();
  World w;
  w.Ground(c.slope);
  if (c.wall) w.Wall(Vec3(0, 1.5f, 0.7f));
  Ragdoll* r = w.Body(Vec3(0, 0, 0), 0);
  w.scene.Begin();
  w.Step(0.2f);  // alive: the parts stay where the bones hold them
  EXPECT_FALSE(r->active());
  EXPECT_NEAR(r->partBody(2)->position().y, 1.60f, 0.01f);

  ASSERT_TRUE(r->Activate(c.impulse, Vec3(0, 1.4f, 0)));
  EXPECT_FALSE(r->Activate(c.impulse, Vec3(0, 1.4f, 0))) << "only once";
  const Vec3 normal = EulerDegrees(Vec3(0, 0, c.slope)) * Vec3(0, 1, 0);
  // The fall: no part tunnels into the ground, no joint is torn far open,
  // nothing is thrown away.
  float worstExcess = 0, worstLow = 1e9f, farthest = 0;

  for (int i = 0; i < int(3.0f / kStep); ++i) {
    w.Step(kStep);
    worstExcess = std::max(worstExcess, r->MaxLimitExcess());
    worstLow = std::min(worstLow, LowestAbove(*r, Vec3(0), normal));
    farthest = std::max(farthest, glm::length(r->partBody(0)->position()));
  }
  EXPECT_GT(worstLow, -0.15f) << c.name << ": went into the ground";
  EXPECT_LT(worstExcess, 30.0f) << c.name << ": a joint was torn open (degrees)";
  EXPECT_LT(farthest, 3.0f) << c.name << ": flew off";
  // Asleep by 3 s, on the ground, the joints in their limits (up to the
  // give of the solver's soft limits), and it stays put.
  EXPECT_TRUE(r->IsSettled()) << c.name << ": still moving after 3 s";
  EXPECT_GT(LowestAbove(*r, Vec3(0), normal), -0.03f) << c.name << ": rests inside the ground";
  EXPECT_LT(r->MaxLimitExcess(), 10.0f) << c.name << ": rests with a joint outside its limits (degrees)";
  const Vec3 rest = r->partBody(0)->position();
  w.Step(2);
  EXPECT_LT(glm::length(r->partBody(0)->position() - rest), 0.01f) << c.name << ": crept on after settling";
}

INSTANTIATE_TEST_SUITE_P(Ragdoll, RagdollDeaths,
                         ::testing::Values(DeathCase{"Collapse", 0, false, Vec3(0)}, DeathCase{"Flat", 0, false, Vec3(0, 0, 30)},
                                           DeathCase{"Slope", 20, false, Vec3(-20, 0, 0)},
                                           DeathCase{"AgainstAWall", 0, true, Vec3(0, 0, 40)},
                                           DeathCase{"HugeHit", 0, false, Vec3(0, 0, 5000)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ragdoll, MissingPartsAreNamedAndTheRestStillFalls) {
  testsupport::LogCapture log;
  World w;
  w.Ground(0);
  Ragdoll* r = w.Body(Vec3(0), 0);
  r->parts.push_back({});
  r->parts.back().bone = "Tail";
  w.scene.Begin();
  EXPECT_EQ(r->partCount(), 11);
  EXPECT_EQ(log.Count("part \"Tail\" names no node below"), 1);
  EXPECT_TRUE(r->Activate(Vec3(0), Vec3(0)));
  w.Step(1.0f);
  EXPECT_LT(r->partBody(0)->position().y, 0.7f) << "the hips came down";

  World empty;
  Node* n = empty.scene.CreateNode("Nobody");
  auto* lonely = n->AddComponent<Ragdoll>();
  empty.scene.Begin();
  EXPECT_FALSE(lonely->Activate(Vec3(1), Vec3(0)));
}

}  // namespace

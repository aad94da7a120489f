// A collider's shape is made again only when what it is made from changes:
// its shape fields, its node's (or an ancestor's) scale. Moves and switching
// the collider off and on keep the shape.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// Counts how many shapes the physics scene builds after one change to a collider or node, and
// checks that the collider's bounds took the change up. Each case gets a fresh Rig, whose
// constructor begins the scene and steps it so that the first builds are done before counting
// starts. The test then reads shapeRebuilds(), applies the change, steps again and compares the
// difference. Bounds are read last, after the steps that carry the change into physics.
constexpr float kStep = 0.02f;

// Members are initialised in the order they are declared, so scene must stay first and parent must
// stay above node, since later initialisers use them.
struct Rig {
  Scene scene{"collider-sync", 0};
  PhysicsScene& physics = PhysicsScene::Of(scene);
  Node* parent = scene.CreateNode("Parent");
  Node* node = parent->CreateChild("Shape");
  BoxCollider* box = node->AddComponent<BoxCollider>();
  SphereCollider* sphere = scene.CreateNode("Ball")->AddComponent<SphereCollider>();
  CapsuleCollider* capsule = scene.CreateNode("Body")->AddComponent<CapsuleCollider>();
  MeshCollider* mesh = scene.CreateNode("Ground")->AddComponent<MeshCollider>();

  Rig() {
    box->size = Vec3(2, 1, 1);
    mesh->boxes.push_back({Vec3(0), Vec3(4, 0.2f, 4), Vec3(0)});
    mesh->RebuildMesh();
    scene.Begin();
    Steps(3);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) scene.FixedUpdate(kStep);
  }
  // Without bounds the result is -1 on each axis, which no expected extent matches, so a collider
  // with no shape fails the check.
  Vec3 BoxExtent() const {
    Vec3 lo, hi;
    return box->GetBounds(lo, hi) ? hi - lo : Vec3(-1);
  }
  Vec3 BoxMiddle() const {
    Vec3 lo, hi;
    return box->GetBounds(lo, hi) ? (hi + lo) * 0.5f : Vec3(-1);
  }
};

TEST(ColliderSync, OnlyChangedShapesAreMadeAgain) {
  struct Case {
    const char* name;
    std::function<void(Rig&)> change;
    // The counter covers the whole scene, so a rebuild of a collider the case did not touch fails
    // it too.
    long rebuilds;
    std::function<void(Rig&)> check;
  };
  // Expected bounds follow from size times scale. The box is 2 x 1 x 1: turned 90 degrees about y
  // its long side lies along z (2) with no rebuild, scaled by 3 in x it spans 6, and a parent
  // scale of 2 in z gives 1 * 2 = 2.
  const Case cases[] = {
      {"nothing written", [](Rig&) {}, 0, [](Rig& r) { EXPECT_NEAR(r.BoxExtent().x, 2, 1e-3f); }},
      {"the same size written again", [](Rig& r) { r.box->size = Vec3(2, 1, 1); }, 0, nullptr},
      {"box size", [](Rig& r) { r.box->size = Vec3(4, 1, 1); }, 1,
       [](Rig& r) { EXPECT_NEAR(r.BoxExtent().x, 4, 1e-3f); }},
      {"box centre", [](Rig& r) { r.box->center = Vec3(0, 3, 0); }, 1,
       [](Rig& r) { EXPECT_NEAR(r.BoxMiddle().y, 3, 1e-3f); }},
      {"sphere radius", [](Rig& r) { r.sphere->radius = 2; }, 1,
       [](Rig& r) {
         Vec3 lo, hi;
         ASSERT_TRUE(r.sphere->GetBounds(lo, hi));
         EXPECT_NEAR(hi.x - lo.x, 4, 1e-2f);
       }},
      {"capsule height", [](Rig& r) { r.capsule->height = 1.25f; }, 1,
       [](Rig& r) {
         Vec3 lo, hi;
         ASSERT_TRUE(r.capsule->GetBounds(lo, hi));
         EXPECT_NEAR(hi.y - lo.y, 1.25f, 1e-2f);
       }},
      {"mesh rebuilt", [](Rig& r) { r.mesh->RebuildMesh(); }, 1, nullptr},
      {"node moved", [](Rig& r) { r.node->SetPosition(Vec3(5, 0, 0)); }, 0,
       [](Rig& r) { EXPECT_NEAR(r.BoxMiddle().x, 5, 1e-3f); }},
      {"node turned", [](Rig& r) { r.node->SetEulerAngles(Vec3(0, 90, 0)); }, 0,
       [](Rig& r) { EXPECT_NEAR(r.BoxExtent().z, 2, 1e-3f); }},
      {"node scaled", [](Rig& r) { r.node->SetLocalScale(Vec3(3, 1, 1)); }, 1,
       [](Rig& r) { EXPECT_NEAR(r.BoxExtent().x, 6, 1e-3f); }},
      {"parent scaled", [](Rig& r) { r.parent->SetLocalScale(Vec3(1, 1, 2)); }, 1,
       [](Rig& r) { EXPECT_NEAR(r.BoxExtent().z, 2, 1e-3f); }},
      {"switched off and on", [](Rig& r) {
         // The steps in between let physics see the collider switched off; switching it straight
         // back would test nothing.
         r.box->SetEnabled(false);
         r.Steps(2);
         r.box->SetEnabled(true);
       },
       0, [](Rig& r) { EXPECT_NEAR(r.BoxExtent().x, 2, 1e-3f); }},
      {"shape and scale together", [](Rig& r) {
         // Both writes land before a step runs, so they must share one rebuild: 1 * 2 = 2 on each
         // axis.
         r.box->size = Vec3(1);
         r.node->SetLocalScale(Vec3(2));
       },
       1, [](Rig& r) { EXPECT_NEAR(r.BoxExtent().y, 2, 1e-3f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    const long before = r.physics.shapeRebuilds();
    c.change(r);
    // Ten steps rather than one, so a shape rebuilt on every step would count 10 instead of 1.
    r.Steps(10);
    EXPECT_EQ(r.physics.shapeRebuilds() - before, c.rebuilds);
    if (c.check) c.check(r);
  }
}

TEST(ColliderSync, ARigidBodysPartsFollowWithoutBeingMadeAgain) {
  Rig r;
  Node* carrier = r.scene.CreateNode("Carrier");
  carrier->SetPosition(Vec3(100, 0, 0));  // clear of the rig's other shapes
  carrier->AddComponent<RigidBody>()->useGravity = false;
  carrier->AddComponent<SphereCollider>();
  Node* part = carrier->CreateChild("Part");
  part->SetLocalPosition(Vec3(0, 2, 0));
  auto* partBox = part->AddComponent<BoxCollider>();
  // These parts were added after the scene began, so their first builds must happen before the
  // counter is read.
  r.Steps(3);
  const long before = r.physics.shapeRebuilds();
  carrier->GetComponent<RigidBody>()->SetVelocity(Vec3(1, 0, 0));
  // 50 steps of 0.02 s at 1 m/s move the carrier from x = 100 to 101.
  r.Steps(50);
  EXPECT_EQ(r.physics.shapeRebuilds(), before);
  Vec3 lo, hi;
  ASSERT_TRUE(partBox->GetBounds(lo, hi));
  EXPECT_NEAR((lo.x + hi.x) * 0.5f, 101, 0.05f) << "the part rode along";
  partBox->size = Vec3(3);
  r.Steps(1);
  EXPECT_EQ(r.physics.shapeRebuilds(), before + 1);
}

}  // namespace

// The scene bridge: colliders and rigid bodies on nodes, transform mirroring,
// contact callbacks, scene files and the game-facing queries.
#include <gtest/gtest.h>

#include "tests/support/LogCapture.h"

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneFile.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

// Builds scenes out of nodes with colliders and rigid bodies and checks the traffic between nodes
// and physics in both directions. Node poses and component fields go into the bodies, while
// simulated poses, contact callbacks and query results come back. World holds a scene with its
// physics and helpers for a floor, balls and stepping; ContactRecorder logs the callbacks a node
// receives. A typical test adds its components, calls scene.Begin(), steps, and then reads nodes,
// logs or queries. Later tests also load a scene from text and go through the engine's active
// scene.
constexpr float kStep = 0.02f;

// Writes down every contact callback it receives.
class ContactRecorder : public Component {
  LONGSHOT_COMPONENT_TYPE(ContactRecorder)
 public:
  struct Entry {
    std::string what;
    // The pointer is not owned and is good only as long as that collider lives.
    Collider* other = nullptr;
    Vec3 normal{0};
    Vec3 relativeVelocity{0};
    size_t points = 0;
  };
  std::vector<Entry> log;
  bool throwOnEnter = false;

  void OnTriggerEnter(Collider& o) override { log.push_back({"TriggerEnter", &o}); }
  void OnTriggerStay(Collider& o) override { log.push_back({"TriggerStay", &o}); }
  void OnTriggerExit(Collider& o) override { log.push_back({"TriggerExit", &o}); }
  void OnCollisionEnter(const Collision& c) override {
    Record("CollisionEnter", c);
    // The entry is recorded before the throw, so the log shows the callback even when the handler
    // fails.
    if (throwOnEnter) throw std::runtime_error("boom");
  }
  void OnCollisionStay(const Collision& c) override { Record("CollisionStay", c); }
  void OnCollisionExit(const Collision& c) override { Record("CollisionExit", c); }

  int Count(const std::string& what) const {
    int n = 0;
    // Each comparison adds 0 or 1.
    for (const Entry& e : log) n += e.what == what;
    return n;
  }
  // The result points into the log, and a later callback may move the entries. Read it before
  // stepping the scene again.
  const Entry* First(const std::string& what) const {
    for (const Entry& e : log)
      if (e.what == what) return &e;
    return nullptr;
  }

 private:
  void Record(const char* what, const Collision& c) {
    // A collision can arrive without contact points; the normal is then left at zero instead of
    // reading an empty list.
    Vec3 n = c.contacts.empty() ? Vec3(0) : c.contacts[0].normal;
    log.push_back({what, c.collider, n, c.relativeVelocity, c.contacts.size()});
  }
};

// The scene must be declared before physics, because the reference is taken from it during
// initialisation.
struct World {
  Scene scene{"physics-test", 0};
  PhysicsScene& physics = PhysicsScene::Of(scene);

  // The box is 1 thick and centred at -0.5, which puts its top at y = 0. A ball at rest on it
  // therefore has its centre at a height equal to its radius.
  Node* Floor() {
    Node* n = scene.CreateNode("Floor");
    n->SetPosition(Vec3(0, -0.5f, 0));
    n->AddComponent<BoxCollider>()->size = Vec3(40, 1, 40);
    return n;
  }
  Node* Ball(const Vec3& at, float radius = 0.5f, Node* parent = nullptr) {
    Node* n = scene.CreateNode("Ball", parent);
    n->SetPosition(at);
    n->AddComponent<SphereCollider>()->radius = radius;
    n->AddComponent<RigidBody>();
    return n;
  }
  void Step(float seconds) {
    // The added 0.5 rounds to the nearest whole step. Without it, a quotient such as 74.9999 for
    // 1.5 s would be cut to 74 steps instead of 75.
    for (int i = 0, n = int(seconds / kStep + 0.5f); i < n; ++i) scene.FixedUpdate(kStep);
  }
};

}  // namespace

TEST(PhysicsScene, DynamicBodyWritesItsPoseIntoTheNode) {
  // Both orders of adding the components must end in the same simulated body, so neither may
  // depend on the other being there first.
  for (bool rigidBodyFirst : {false, true}) {
    World w;
    w.Floor();
    Node* ball = w.scene.CreateNode("Ball");
    ball->SetPosition(Vec3(1, 4, 0));
    if (rigidBodyFirst) ball->AddComponent<RigidBody>();
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    if (!rigidBodyFirst) ball->AddComponent<RigidBody>();
    w.scene.Begin();
    // Three seconds cover the fall of 3.5 m and leave time for the ball to settle.
    w.Step(3);
    EXPECT_NEAR(ball->position().y, 0.5f, 0.02f) << "rigid body first: " << rigidBodyFirst;
    EXPECT_NEAR(ball->position().x, 1, 1e-3f);
    RigidBody* rb = ball->GetComponent<RigidBody>();
    EXPECT_EQ(rb->shapeCollider(), ball->GetComponent<SphereCollider>());
    EXPECT_TRUE(w.physics.world().IsDynamic(rb->bodyId()));
  }
}

TEST(PhysicsScene, CollidersWithoutRigidBodyAreStaticAndFollowTheirNode) {
  World w;
  Node* wall = w.scene.CreateNode("Wall");
  wall->SetPosition(Vec3(0, 0, 5));
  wall->AddComponent<BoxCollider>();
  w.scene.Begin();
  RaycastHit hit;
  ASSERT_TRUE(w.physics.Raycast(Vec3(0), Vec3(0, 0, 1), 20, hit, kAllLayers, QueryTriggers::Collide));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_EQ(hit.node, wall);
  EXPECT_EQ(hit.rigidbody, nullptr);

  wall->SetPosition(Vec3(0, 0, 9));
  // Carries the node's new position to the body without running a step, so the ray finds the face
  // at 9 - 0.5 = 8.5.
  w.physics.SyncTransforms();
  ASSERT_TRUE(w.physics.Raycast(Vec3(0), Vec3(0, 0, 1), 20, hit, kAllLayers, QueryTriggers::Collide));
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3f) << "a moved node moves its collider";

  // The box is now 3 deep, so its face lies 1.5 in front of the node: 9 - 1.5 = 7.5.
  wall->SetLocalScale(Vec3(1, 1, 3));
  w.Step(kStep);
  ASSERT_TRUE(w.physics.Raycast(Vec3(0), Vec3(0, 0, 1), 20, hit, kAllLayers, QueryTriggers::Collide));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f) << "scale reaches the shape";
}

TEST(PhysicsScene, FieldWritesReachTheBodyBeforeTheNextStep) {
  World w;
  Node* player = w.scene.CreateNode("Player");
  player->layer = 11;
  auto* capsule = player->AddComponent<CapsuleCollider>();
  capsule->radius = 0.5f;
  capsule->height = 2;
  w.scene.Begin();
  RaycastHit hit;
  ASSERT_TRUE(w.physics.Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit, kAllLayers, QueryTriggers::Ignore));
  // The capsule is centred on the node at the origin, so its top is at half its height: 1 here,
  // and 0.625 once the height is 1.25.
  EXPECT_NEAR(hit.point.y, 1, 1e-3f);

  capsule->height = 1.25f;  // crouching
  w.Step(kStep);
  ASSERT_TRUE(w.physics.Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit, kAllLayers, QueryTriggers::Ignore));
  EXPECT_NEAR(hit.point.y, 0.625f, 1e-3f);

  // The old layer's mask must miss as well as the new one hit, or the body could be answering to
  // both.
  player->layer = 13;
  w.Step(kStep);
  EXPECT_FALSE(w.physics.Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit, 1u << 11, QueryTriggers::Ignore));
  EXPECT_TRUE(w.physics.Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit, 1u << 13, QueryTriggers::Ignore));

  capsule->isTrigger = true;
  w.Step(kStep);
  EXPECT_FALSE(w.physics.Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 10, hit, kAllLayers, QueryTriggers::Ignore));

  capsule->material = SurfaceMaterial{0.01f, 0, FrictionCombine::Minimum, FrictionCombine::Average};
  w.Step(kStep);
  // Read back from the body itself, since the component's field would hold the value even if it
  // never got through.
  EXPECT_EQ(w.physics.world().GetMaterial(capsule->bodyId()).frictionCombine, FrictionCombine::Minimum);
}

TEST(PhysicsScene, CollisionCallbacksReachBothNodesWithNormalsTowardTheReceiver) {
  World w;
  Node* floor = w.Floor();
  Node* ball = w.Ball(Vec3(0, 2, 0));
  auto* onFloor = floor->AddComponent<ContactRecorder>();
  auto* onBall = ball->AddComponent<ContactRecorder>();
  w.scene.Begin();
  w.Step(1.5f);
  const auto* ballEnter = onBall->First("CollisionEnter");
  const auto* floorEnter = onFloor->First("CollisionEnter");
  ASSERT_TRUE(ballEnter);
  ASSERT_TRUE(floorEnter);
  EXPECT_EQ(onBall->Count("CollisionEnter"), 1);
  EXPECT_EQ(ballEnter->other, floor->GetComponent<BoxCollider>());
  EXPECT_EQ(floorEnter->other, ball->GetComponent<SphereCollider>());
  EXPECT_GT(ballEnter->points, 0u);
  EXPECT_NEAR(ballEnter->normal.y, 1, 1e-3f) << "the floor pushes the ball up";
  EXPECT_NEAR(floorEnter->normal.y, -1, 1e-3f);
  EXPECT_LT(ballEnter->relativeVelocity.y, -3.0f) << "the ball moved down relative to the floor";
  // The ball lands after roughly 0.55 s of the 1.5 s, which leaves over 40 steps of lasting
  // contact; 10 is a loose lower limit.
  EXPECT_GT(onBall->Count("CollisionStay"), 10);

  // Moving the node lifts the body off the floor, and a single step must report the exit to both
  // sides.
  ball->SetPosition(Vec3(0, 10, 0));
  w.Step(kStep);
  EXPECT_EQ(onBall->Count("CollisionExit"), 1);
  EXPECT_EQ(onFloor->Count("CollisionExit"), 1);
}

TEST(PhysicsScene, TriggerCallbacksAndDisabledComponents) {
  World w;
  Node* zone = w.scene.CreateNode("Zone");
  auto* box = zone->AddComponent<BoxCollider>();
  box->size = Vec3(4, 2, 4);
  box->isTrigger = true;
  auto* onZone = zone->AddComponent<ContactRecorder>();
  // A second recorder on the same node shows that being disabled silences one component and not
  // its neighbours.
  auto* asleep = zone->AddComponent<ContactRecorder>();
  asleep->SetEnabled(false);
  Node* ball = w.Ball(Vec3(0, 3, 0), 0.25f);
  auto* onBall = ball->AddComponent<ContactRecorder>();
  w.scene.Begin();
  w.Step(1.5f);
  EXPECT_EQ(onZone->Count("TriggerEnter"), 1);
  EXPECT_GT(onZone->Count("TriggerStay"), 0);
  EXPECT_EQ(onZone->Count("TriggerExit"), 1);
  EXPECT_EQ(onBall->Count("TriggerEnter"), 1);
  EXPECT_EQ(onZone->First("TriggerEnter")->other, ball->GetComponent<SphereCollider>());
  EXPECT_EQ(onBall->First("TriggerEnter")->other, box);
  EXPECT_EQ(onZone->Count("CollisionEnter"), 0);
  EXPECT_TRUE(asleep->log.empty()) << "disabled components receive nothing";
  // The trigger's underside is at y = -1, so the ball has fallen right through it.
  EXPECT_LT(ball->position().y, -1.0f);
}

TEST(PhysicsScene, DeactivatingAColliderEndsItsContactForTheOtherSide) {
  World w;
  Node* zone = w.scene.CreateNode("Ladder");
  auto* box = zone->AddComponent<BoxCollider>();
  box->size = Vec3(2);
  box->isTrigger = true;
  Node* ball = w.Ball(Vec3(0));
  ball->GetComponent<RigidBody>()->useGravity = false;
  auto* onBall = ball->AddComponent<ContactRecorder>();
  w.scene.Begin();
  w.Step(0.1f);
  ASSERT_EQ(onBall->Count("TriggerEnter"), 1);
  // The zone goes away while the ball is inside. The ball must still hear an exit, or game code
  // would go on treating it as inside.
  zone->SetActive(false);
  w.Step(kStep);
  EXPECT_EQ(onBall->Count("TriggerExit"), 1);
  RaycastHit hit;
  // The ray runs at z = 0.9, outside the ball's radius of 0.5 but inside the zone's half size of
  // 1, so only the zone could be hit.
  EXPECT_FALSE(w.physics.Raycast(Vec3(5, 0, 0.9f), Vec3(-1, 0, 0), 10, hit, kAllLayers, QueryTriggers::Collide));
  zone->SetActive(true);
  w.Step(kStep);
  // Coming back counts as a new overlap, so a second enter is reported for a ball that never
  // moved.
  EXPECT_EQ(onBall->Count("TriggerEnter"), 2);
}

TEST(PhysicsScene, DestroyedNodesTakeTheirBodiesAlong) {
  World w;
  w.Floor();
  Node* ball = w.Ball(Vec3(0, 0.5f, 0));
  w.scene.Begin();
  w.Step(0.1f);
  EXPECT_EQ(w.physics.colliderCount(), 2);
  EXPECT_EQ(w.physics.world().bodyCount(), 2);
  ball->Destroy();
  // Destroy takes full effect through the end of the frame, so the counts are compared after it.
  w.scene.EndOfFrame();
  EXPECT_EQ(w.physics.colliderCount(), 1);
  EXPECT_EQ(w.physics.world().bodyCount(), 1);
  // Another step runs with the ball gone, although it was resting on the floor a moment before.
  w.Step(0.1f);
}

TEST(PhysicsScene, AddingAndRemovingARigidBodyAtRunTime) {
  World w;
  w.Floor();
  Node* crate = w.scene.CreateNode("Crate");
  crate->SetPosition(Vec3(0, 3, 0));
  crate->AddComponent<BoxCollider>();
  w.scene.Begin();
  w.Step(0.5f);
  // The comparison is exact because a static body does not write a pose to its node.
  EXPECT_EQ(crate->position().y, 3) << "static without a rigid body";
  auto* rb = crate->AddComponent<RigidBody>();
  // The mass is set after AddComponent has returned and must still reach the body, as the check on
  // GetMass shows.
  rb->mass = 20;
  w.Step(2);
  EXPECT_NEAR(crate->position().y, 0.5f, 0.03f);
  EXPECT_FLOAT_EQ(w.physics.world().GetMass(rb->bodyId()), 20) << "a field written after adding applies";
  crate->SetPosition(Vec3(0, 3, 0));
  // With its rigid body disabled the crate stays exactly where it was put, in mid-air.
  rb->SetEnabled(false);
  w.Step(0.5f);
  EXPECT_EQ(crate->position().y, 3) << "static again";
}

TEST(PhysicsScene, KinematicSwitchHandsBodyToSimulation) {
  World w;
  w.Floor();
  Node* limb = w.Ball(Vec3(0, 3, 0), 0.2f);
  auto* rb = limb->GetComponent<RigidBody>();
  rb->isKinematic = true;
  w.scene.Begin();
  w.Step(0.5f);
  // A kinematic body ignores gravity, so the height is compared exactly.
  EXPECT_EQ(limb->position().y, 3);
  rb->isKinematic = false;  // the ragdoll switch writes the field, then pushes
  rb->AddForce(Vec3(5, 0, 0), ForceMode::VelocityChange);
  // No step has run since the field was written. AddForce has to bring the body up to date first,
  // because a push on a body that is still kinematic would be lost.
  EXPECT_NEAR(rb->velocity().x, 5, 1e-4f) << "the write applied before the push";
  w.Step(2);
  EXPECT_NEAR(limb->position().y, 0.2f, 0.03f);
  EXPECT_GT(limb->position().x, 1.0f);
}

TEST(PhysicsScene, MovePositionCarriesWhatStandsOnAKinematicPlatform) {
  World w;
  Node* lift = w.scene.CreateNode("Lift");
  lift->AddComponent<BoxCollider>()->size = Vec3(4, 0.5f, 4);
  auto* rb = lift->AddComponent<RigidBody>();
  rb->isKinematic = true;
  // The lift's top is at 0.25, so a ball of radius 0.5 rests on it with its centre at 0.75.
  Node* crate = w.Ball(Vec3(0, 0.75f, 0));
  w.scene.Begin();
  w.Step(0.5f);
  for (int i = 1; i <= 100; ++i) {
    // Each step asks for 0.02 m in 0.02 s, a steady 1 m/s. After 100 steps the lift is at 2 and
    // the ball should be at 2.75.
    rb->MovePosition(Vec3(0, i * 0.02f, 0));
    w.Step(kStep);
  }
  EXPECT_NEAR(lift->position().y, 2, 1e-4f) << "the node follows the kinematic move";
  EXPECT_NEAR(crate->position().y, 2.75f, 0.05f);
}

TEST(PhysicsScene, ChildCollidersRideAlongWithoutPushingTheirBody) {
  World w;
  w.Floor();
  Node* player = w.scene.CreateNode("Player");
  player->SetPosition(Vec3(0, 1, 0));
  player->layer = 11;
  auto* capsule = player->AddComponent<CapsuleCollider>();
  auto* rb = player->AddComponent<RigidBody>();
  // Keeps the capsule upright; if it tipped over, the height and the offset of the part checked
  // below would change.
  rb->freezeRotation = true;
  rb->mass = 80;
  Node* lean = player->CreateChild("Lean");
  // A layer of its own lets the ray below pick out the part and pass by the player's capsule,
  // which overlaps it.
  lean->layer = 20;
  lean->SetLocalPosition(Vec3(0.3f, 0.5f, 0));  // overlapping the body capsule
  lean->AddComponent<CapsuleCollider>()->height = 1.5f;
  w.scene.Begin();
  w.Step(1);
  EXPECT_NEAR(player->position().y, 1, 0.02f) << "the part neither lifts nor pushes its body";
  EXPECT_NEAR(player->position().x, 0, 0.01f);
  rb->SetVelocity(Vec3(3, 0, 0));
  w.Step(0.5f);
  RaycastHit hit;
  // The ray is aimed from the player's current position, so it hits only if the part has kept its
  // offset while the body moved.
  ASSERT_TRUE(w.physics.Raycast(player->position() + Vec3(0.3f, 0.5f, 5), Vec3(0, 0, -1), 10, hit, 1u << 20,
                                QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider, lean->GetComponent<CapsuleCollider>());
  EXPECT_EQ(hit.rigidbody, rb) << "a part reports the body it belongs to";
  EXPECT_EQ(capsule->attachedRigidbody(), rb);
}

TEST(PhysicsScene, IgnoredCollidersPassThrough) {
  World w;
  Node* floor = w.Floor();
  Node* ball = w.Ball(Vec3(0, 0.5f, 0));
  w.scene.Begin();
  // Called after Begin, on colliders that are already in the scene, and before the first step in
  // which the pair would touch.
  w.physics.IgnoreCollision(*ball->GetComponent<SphereCollider>(), *floor->GetComponent<BoxCollider>(), true);
  w.Step(1);
  EXPECT_LT(ball->position().y, -2.0f);
}

TEST(PhysicsScene, AThrowingHandlerIsLoggedAndOthersStillHear) {
  // Declared before the world so that it captures whatever is logged from the scene's construction
  // onwards.
  testsupport::LogCapture log;
  World w;
  w.Floor();
  Node* ball = w.Ball(Vec3(0, 1, 0));
  ball->AddComponent<ContactRecorder>()->throwOnEnter = true;
  // The second recorder sits on the same node as the throwing one, so it hears the enter only if
  // the exception is caught per handler.
  auto* second = ball->AddComponent<ContactRecorder>();
  w.scene.Begin();
  w.Step(1);
  EXPECT_EQ(second->Count("CollisionEnter"), 1);
  ASSERT_FALSE(log.lines.empty());
  // The message names the callback, the node's path and the exception's text, enough to find the
  // failing handler from a log.
  EXPECT_NE(log.lines[0].find("OnCollisionEnter on /Ball failed: boom"), std::string::npos) << log.lines[0];
}

TEST(PhysicsScene, MeshColliderFromBoxesFacesOutward) {
  World w;
  Node* n = w.scene.CreateNode("Crates");
  auto* mesh = n->AddComponent<MeshCollider>();
  mesh->boxes.push_back(MeshColliderBox{Vec3(0), Vec3(2, 2, 2), Vec3(0, 45, 0)});
  w.scene.Begin();
  // The box is 2 wide, so its corners are half a diagonal from the centre, about 1.414. Turned by
  // 45 degrees, they point along x and z.
  const float corner = std::sqrt(2.0f);  // rotated 45 degrees: corners toward the axes
  const Vec3 dirs[] = {Vec3(1, 0, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(0, -1, 0)};
  for (const Vec3& d : dirs) {
    RaycastHit hit;
    // Each ray starts 5 units out and heads for the centre. The lift of 0.1 applies to the
    // horizontal rays; the factor is zero for the vertical ones.
    ASSERT_TRUE(w.physics.Raycast(-d * 5.0f + Vec3(0, 0.1f, 0) * (1 - std::abs(d.y)), d, 10, hit, kAllLayers,
                                  QueryTriggers::Ignore))
        << d.x << "," << d.y << "," << d.z;
    // The vertical rays meet a flat face at 5 - 1 = 4, the horizontal ones a corner at about 3.59.
    // The tolerance is wide because a ray that meets a sharp edge is sensitive to small offsets.
    float expected = 5 - (d.y != 0 ? 1 : corner);
    EXPECT_NEAR(hit.distance, expected, 0.15f) << d.x << "," << d.y << "," << d.z;
    EXPECT_LT(glm::dot(hit.normal, d), 0) << "hit from outside, normal against the ray";
  }
}

TEST(PhysicsScene, MeshColliderReportsBadTrianglesWithItsNode) {
  testsupport::LogCapture log;
  World w;
  Node* n = w.scene.CreateNode("Ramp");
  auto* mesh = n->AddComponent<MeshCollider>();
  mesh->vertices = {Vec3(-5, 0, -5), Vec3(5, 0, 5), Vec3(5, 0, -5)};
  // The second triangle uses index 9 where only three vertices exist. It is dropped and reported
  // in a single line, and the first is kept.
  mesh->triangles = {0, 1, 2, 0, 1, 9};
  w.scene.Begin();
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("/Ramp"), std::string::npos) << log.lines[0];
  RaycastHit hit;
  // The point x = 2, z = -1 lies within the first triangle, whose front side faces up.
  EXPECT_TRUE(w.physics.Raycast(Vec3(2, 3, -1), Vec3(0, -1, 0), 10, hit, kAllLayers, QueryTriggers::Ignore))
      << "the good triangle stays";
}

TEST(PhysicsScene, SceneFileDeclaresCollidersAndRigidBodies) {
  // The scene text names components by type, so the physics types must be registered before it is
  // loaded.
  RegisterPhysicsModule();
  Scene scene("from-file", 0);
  const std::string text = R"({ "nodes": [
    { "name": "Floor", "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider", "size": [40, 1, 40],
                        "material": { "friction": 0.2, "frictionCombine": "Minimum" } } ] },
    { "name": "Barrel", "position": [0, 3, 0], "layer": 1,
      "components": [ { "type": "CapsuleCollider", "radius": 0.4, "height": 1.2 },
                      { "type": "RigidBody", "mass": 30, "angularDrag": 0.5, "freezeRotation": true } ] },
    { "name": "Mine", "components": [ { "type": "SphereCollider", "radius": 1.5, "isTrigger": true } ] }
  ] })";
  SceneFileError error;
  ASSERT_TRUE(LoadSceneText(text, "test.json", scene, &error)) << error.ToString();
  scene.Begin();
  auto* floor = scene.Find("/Floor")->GetComponent<BoxCollider>();
  EXPECT_EQ(floor->size, Vec3(40, 1, 40));
  EXPECT_FLOAT_EQ(floor->material.friction, 0.2f);
  EXPECT_EQ(floor->material.frictionCombine, FrictionCombine::Minimum);
  auto* barrel = scene.Find("/Barrel")->GetComponent<RigidBody>();
  EXPECT_FLOAT_EQ(barrel->mass, 30);
  EXPECT_TRUE(barrel->freezeRotation);
  EXPECT_TRUE(scene.Find("/Mine")->GetComponent<SphereCollider>()->isTrigger);
  for (int i = 0; i < 150; ++i) scene.FixedUpdate(kStep);
  // The capsule is 1.2 high and kept upright, so after 3 s it rests with its centre at 0.6.
  EXPECT_NEAR(scene.Find("/Barrel")->position().y, 0.6f, 0.03f);
}

TEST(PhysicsScene, StaticGeometryForNavigation) {
  World w;
  w.Floor();
  w.Ball(Vec3(0, 3, 0));  // simulated: not part of the level
  Node* zone = w.scene.CreateNode("Zone");
  auto* t = zone->AddComponent<BoxCollider>();
  t->isTrigger = true;
  w.scene.Begin();
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  w.physics.GatherStaticGeometry(vertices, indices);
  // Eight corners and 36 indices (12 triangles) make up exactly one box, the floor. Had the ball
  // or the trigger been gathered too, the counts would be higher.
  ASSERT_EQ(vertices.size(), 8u);
  ASSERT_EQ(indices.size(), 36u);
  float top = -1e9f;
  for (const Vec3& v : vertices) top = std::max(top, v.y);
  EXPECT_NEAR(top, 0, 1e-4f);
  // Upward faces wind so the floor's top is walkable from above.
  int upward = 0;
  for (size_t i = 0; i < indices.size(); i += 3) {
    // The cross product of two edges gives the side a triangle faces. The floor's top is a
    // rectangle of two triangles, so exactly two should point up.
    Vec3 n = glm::cross(vertices[indices[i + 1]] - vertices[indices[i]], vertices[indices[i + 2]] - vertices[indices[i]]);
    upward += glm::normalize(n).y > 0.99f;
  }
  EXPECT_EQ(upward, 2);
}

TEST(PhysicsScene, GameQueriesUseTheActiveScene) {
  RegisterPhysicsModule();
  Engine engine(Engine::Options{});
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), 10, hit)) << "no scene, no hit";

  auto owned = std::make_unique<Scene>("active", 1);
  // Kept as a plain pointer because ownership moves to the engine below; it stays usable while the
  // engine holds the scene.
  Scene* scene = owned.get();
  engine.InstallSystems(*scene);
  Node* soldier = scene->CreateNode("Soldier");
  soldier->layer = 13;
  soldier->SetPosition(Vec3(0, 1, 6));
  auto* body = soldier->AddComponent<CapsuleCollider>();
  Node* wall = scene->CreateNode("Wall");
  wall->SetPosition(Vec3(0, 1, 10));
  wall->AddComponent<BoxCollider>()->size = Vec3(4, 4, 0.5f);
  engine.SetScene(std::move(owned));

  ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, 0, 1), 50, hit, (1u << 0) | (1u << 13)));
  EXPECT_EQ(hit.collider, body);
  EXPECT_EQ(hit.node, soldier);
  // The capsule's radius of 0.5 puts its surface at z = 5.5, in front of the wall.
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  std::vector<RaycastHit> hits;
  ASSERT_EQ(Physics::RaycastAll(Vec3(0, 1, 0), Vec3(0, 0, 1), 50, hits), 2);
  EXPECT_EQ(hits[1].node, wall);
  // The mask leaves out the soldier's layer, so the line passes through him and hits the wall at z
  // = 9.75. The next line ends at 9, before the wall.
  EXPECT_TRUE(Physics::Linecast(Vec3(0, 1, 0), Vec3(0, 1, 20), 1u << 0));
  EXPECT_FALSE(Physics::Linecast(Vec3(0, 1, 0), Vec3(0, 1, 9), 1u << 0));
  std::vector<Collider*> near;
  EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 1, 6), 1, near), 1);
  EXPECT_TRUE(Physics::CheckCapsule(Vec3(0, 0.5f, 6), Vec3(0, 1.5f, 6), 0.3f, kAllLayers));
  EXPECT_TRUE(Physics::SphereCast(Vec3(0, 1, 0), 0.3f, Vec3(0, 0, 1), 50, hit));
  EXPECT_EQ(hit.collider, body);

  Physics::IgnoreLayerCollision(13, 0);
  // Asked with the layers swapped, since the setting belongs to the pair and not to an order.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, 13));
  Physics::SetGravity(Vec3(0, -20, 0));
  EXPECT_EQ(Physics::gravity(), Vec3(0, -20, 0));
  engine.Frame(1.0f / 60);  // one frame with the engine loop steps the scene's physics
  EXPECT_EQ(PhysicsScene::Active()->world().stepCount(), 0u) << "a 1/60 s frame is less than the 0.02 s step";
  engine.Frame(1.0f / 60);
  // The frames add up: 2/60 s is about 0.033 s, enough for one step of 0.02 s but not for two.
  EXPECT_EQ(PhysicsScene::Active()->world().stepCount(), 1u);
}

// NaN from game code (a look angle, a velocity computed from a zero vector)
// must not enter the simulation, where it spreads to every body it touches.
TEST(PhysicsScene, NonFiniteValuesAreStoppedAtTheBodyAndReportedOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  enum class Poison { NodePosition, NodeRotation, Velocity, AngularVelocity, Force };
  for (Poison poison : {Poison::NodePosition, Poison::NodeRotation, Poison::Velocity, Poison::AngularVelocity,
                        Poison::Force}) {
    SCOPED_TRACE(int(poison));
    World w;
    w.Floor();
    Node* ball = w.Ball(Vec3(0, 0.5f, 0));
    // The centres are 0.9 apart with radii of 0.5, so the balls start out touching and a bad value
    // in one could spread to the other.
    Node* other = w.Ball(Vec3(0.9f, 0.5f, 0));
    w.scene.Begin();
    w.Step(1);
    const Vec3 before = ball->position();
    // Capturing starts after the balls have settled, so the counts below cover only messages from
    // the bad writes.
    testsupport::LogCapture log;
    auto* rb = ball->GetComponent<RigidBody>();
    // The bad value is written three times with steps in between, yet a single message is
    // expected. Reporting every time would flood the log of a game that writes one each frame.
    for (int i = 0; i < 3; ++i) {
      switch (poison) {
        case Poison::NodePosition: ball->SetPosition(Vec3(nan, 1, 0)); break;
        case Poison::NodeRotation: ball->SetRotation(Quat(nan, 0, 0, 1)); break;
        case Poison::Velocity: rb->SetVelocity(Vec3(0, inf, 0)); break;
        case Poison::AngularVelocity: rb->SetAngularVelocity(Vec3(nan)); break;
        case Poison::Force: rb->AddForce(Vec3(nan, 0, 0)); break;
      }
      w.Step(0.1f);
    }
    w.Step(0.5f);
    for (Node* n : {ball, other}) {
      const Vec3 p = n->position();
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << n->Path();
    }
    // A refused value leaves the ball near where it was, so it is not enough for the position
    // merely to be finite.
    EXPECT_NEAR(glm::distance(ball->position(), before), 0, 0.1f);
    EXPECT_EQ(log.Count("/Ball"), 1) << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_EQ(log.Count("not finite"), 1);
  }
}

// A pose group's kinematic part follows its animated node only where
// something can meet it: a query along it, a trigger or a dynamic body near
// it (or near where it was left); elsewhere a step leaves it in place.
TEST(PhysicsScene, PoseGroupPartsCatchUpWhereSomethingCanMeetThem) {
  World w;
  w.Floor();
  Node* trigger = w.scene.CreateNode("Trigger");
  trigger->SetPosition(Vec3(30, 1, 0));
  trigger->AddComponent<BoxCollider>()->isTrigger = true;
  auto* sensed = trigger->AddComponent<ContactRecorder>();
  Node* body = w.scene.CreateNode("Body");
  Node* limb = w.scene.CreateNode("Limb", body);
  limb->SetLocalPosition(Vec3(0, 1, 0));
  auto* box = limb->AddComponent<BoxCollider>();
  box->size = Vec3(0.2f);
  limb->AddComponent<RigidBody>()->isKinematic = true;
  w.scene.Begin();
  w.physics.AddPoseGroup(*body, 1, 1.4f, {box});
  const BodyId id = limb->GetComponent<RigidBody>()->bodyId();
  // Reads the simulated body and not the node, since the gap between the two is what this test
  // observes.
  auto bodyX = [&] { return w.physics.world().GetPosition(id).x; };

  body->SetPosition(Vec3(10, 0, 0));
  w.Step(kStep);
  // The node is at x = 10, but the body stays at 0. The static floor beneath does not count as
  // something the part could meet.
  EXPECT_NEAR(bodyX(), 0, 1e-4f) << "nothing near it: the step leaves the part";
  RaycastHit hit;
  ASSERT_TRUE(w.physics.Raycast(Vec3(10, 1, -5), Vec3(0, 0, 1), 10, hit, kAllLayers, QueryTriggers::Collide));
  EXPECT_EQ(hit.node, limb) << "a ray past the node finds the part at its pose";
  // The box is 0.2 deep, so its face is at z = -0.1, which is 4.9 from the start of the ray.
  EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
  // Moved on again: a ray through where the part was left does not meet it there.
  body->SetPosition(Vec3(20, 0, 0));
  EXPECT_FALSE(w.physics.Raycast(Vec3(10, 1, -5), Vec3(0, 0, 1), 10, hit, kAllLayers, QueryTriggers::Collide));
  // The query alone brought the body to x = 20, with no step in between. It had to be moved before
  // the ray was tested, or the ray would have hit it at 10.
  EXPECT_NEAR(bodyX(), 20, 1e-4f);

  body->SetPosition(Vec3(30, 0, 0));
  w.Step(kStep);
  EXPECT_NEAR(bodyX(), 30, 1e-4f) << "near a trigger it moves with every step";
  EXPECT_EQ(sensed->Count("TriggerEnter"), 1);
  // Nothing is near x = 50, but the body was left inside the trigger. Judging by the new place
  // alone would leave it there and the exit would never be reported.
  body->SetPosition(Vec3(50, 0, 0));
  w.Step(kStep);
  w.Step(kStep);
  EXPECT_EQ(sensed->Count("TriggerExit"), 1) << "leaving, it is moved out rather than left inside";

  w.physics.RemovePoseGroup(*body);
  body->SetPosition(Vec3(70, 0, 0));
  w.Step(kStep);
  // Nothing is near x = 70 either, so this move shows that the part is back to following its node
  // on an ordinary step.
  EXPECT_NEAR(bodyX(), 70, 1e-4f) << "out of the group it follows every step";
}

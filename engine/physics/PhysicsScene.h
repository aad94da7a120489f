#pragma once
// The physics of one scene: a PhysicsWorld whose bodies mirror the scene's
// enabled colliders. Each fixed step (after the components' FixedUpdate):
//   1. collider and rigid body field changes and moved nodes reach the bodies
//      (a moved node is a teleport);
//   2. the world steps by the fixed step;
//   3. dynamic bodies write their poses back into their nodes, parents first;
//   4. contact events go to every enabled component on both nodes (and on
//      the rigid body's node when the collider sits on a child): triggers as
//      OnTriggerEnter/Stay/Exit(other collider), collisions as
//      OnCollisionEnter/Stay/Exit(Collision).
// A collider that is disabled ends its contacts; the other side gets the exit.
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Collider;
class RigidBody;
struct Collision;
struct CollisionContact;

class PhysicsScene : public SceneSystem {
 public:
  PhysicsScene();
  ~PhysicsScene() override;

  // The scene's physics, added on first use when the engine did not install
  // it (RegisterPhysicsModule installs it in every loaded scene).
  static PhysicsScene& Of(Scene& scene);
  // The engine's active scene's physics; null without one.
  static PhysicsScene* Active();

  PhysicsWorld& world() { return world_; }
  const PhysicsWorld& world() const { return world_; }

  void FixedStep(float dt) override;
  void SyncTransforms();

  // --- queries (see Physics.h) ---
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, uint32_t layerMask,
               QueryTriggers triggers) const;
  int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<RaycastHit>& hits,
                 uint32_t layerMask, QueryTriggers triggers) const;
  bool Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) const;
  bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RaycastHit& hit,
                  uint32_t layerMask, QueryTriggers triggers) const;
  int SphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    std::vector<RaycastHit>& hits, uint32_t layerMask, QueryTriggers triggers) const;
  bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, float maxDistance,
                   RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) const;
  int CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, float maxDistance,
                     std::vector<RaycastHit>& hits, uint32_t layerMask, QueryTriggers triggers) const;
  int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& colliders, uint32_t layerMask,
                    QueryTriggers triggers) const;
  bool CheckSphere(const Vec3& center, float radius, uint32_t layerMask, QueryTriggers triggers) const;
  bool CheckCapsule(const Vec3& point1, const Vec3& point2, float radius, uint32_t layerMask,
                    QueryTriggers triggers) const;

  void IgnoreCollision(Collider& a, Collider& b, bool ignore);

  // World-space triangles of the static, solid colliders on the given layers
  // (spheres and capsules as their boxes), for building a navigation mesh.
  // A collider with a vertex that is not finite or beyond
  // kMaxStaticGeometryCoordinate on an axis is left out with an error
  // naming its node.
  static constexpr float kMaxStaticGeometryCoordinate = 100000.0f;
  void GatherStaticGeometry(std::vector<Vec3>& vertices, std::vector<int>& indices,
                            uint32_t layerMask = kAllLayers) const;

  // --- bodies moved on demand ---
  // The kinematic limbs of a living animated body follow its bones every
  // frame, yet only matter where something can meet them: a query, a
  // trigger or a dynamic body. A pose group's bodies are brought to their
  // nodes' pose when one of those comes within `radius` of the point
  // `height` above `root`, or of where the group was last brought up to
  // date (so a body never lingers where the animation left it), instead of
  // on every step. The colliders keep their bodies and contacts as before.
  void AddPoseGroup(Node& root, float height, float radius, const std::vector<Collider*>& colliders);
  // The group's bodies follow their nodes on every step again, from now.
  void RemovePoseGroup(const Node& root);
  int poseGroupCount() const { return int(poseGroups_.size()); }
  // Steps since the scene began in which a group's bodies were moved.
  long poseGroupSyncs() const { return poseGroupSyncs_; }

  int colliderCount() const { return int(colliders_.size()); }
  // Shapes made again since the scene began, after a collider's fields or
  // scale changed (creating a body is not counted).
  long shapeRebuilds() const { return shapeRebuilds_; }

  // --- called by the components ---
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c, bool destroy);
  void AddRigidBody(RigidBody& rb);
  void RemoveRigidBody(RigidBody& rb);

 private:
  // The nearest enabled rigid body on the collider's node or an ancestor.
  static RigidBody* AttachedRigidBody(const Collider& c);
  bool WantsPrimary(const Collider& c, const RigidBody* rb) const;
  void CreateBody(Collider& c);
  void DestroyBody(Collider& c);
  void RebuildSubtree(Node& root);
  void PromoteShape(RigidBody& rb);
  void ApplyIgnores(Collider& c);
  void SyncCollider(Collider& c, bool transformOnly);
  void PullDynamicPoses();
  // NaN or infinity never reaches the simulation: a body whose pose or
  // velocity is not finite is put back at its last good pose and stopped.
  void StopNonFiniteVelocities();
  void ReportNonFinite(const Node& n, const char* what);
  void DeliverEvents();
  template <class Call>
  void DeliverToReceivers(Collider& self, Call&& call);
  void DeliverTrigger(Collider& self, Collider& other, ContactPhase phase);
  void DeliverCollision(Collider& self, Collider& other, const Collision& collision, ContactPhase phase);
  RaycastHit ToHit(const PhysicsHit& h) const;
  struct PoseGroup {
    Ref<Node> root;
    float height = 0, radius = 0;
    std::vector<Ref<Collider>> colliders;
    Vec3 syncedCentre{0};
  };
  Vec3 PoseCentre(const PoseGroup& g) const;
  void SyncPoseGroup(PoseGroup& g);
  // Groups near a swept sphere (a ray when `radius` is 0) catch up first.
  void CatchUpNear(const Vec3& from, const Vec3& direction, float length, float radius) const;
  // Groups near a trigger or a dynamic body catch up before the step.
  void CatchUpNearSensors();

  PhysicsWorld world_;
  std::vector<Collider*> colliders_;      // colliders with bodies
  std::vector<RigidBody*> rigidBodies_;   // enabled rigid bodies
  bool rigidBodyOrderDirty_ = false;
  int followerCount_ = 0;
  std::vector<std::pair<Collider*, Collider*>> ignores_;
  std::vector<Collider*> rebuildScratch_;  // reused by RebuildSubtree
  std::vector<Node*> receivers_;
  std::vector<CollisionContact> contacts_;
  mutable std::vector<PhysicsHit> hitScratch_;
  mutable std::vector<BodyId> idScratch_;
  std::vector<const Node*> reportedNonFinite_;  // one log line per node
  long shapeRebuilds_ = 0;
  std::vector<PoseGroup> poseGroups_;
  struct Sensor {
    Vec3 centre;
    float radius;
  };
  std::vector<Sensor> sensors_;  // reused by CatchUpNearSensors
  long poseGroupSyncs_ = 0;
};

}  // namespace engine

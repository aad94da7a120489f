#pragma once
// A rigid-body world on its own, with no knowledge of the scene graph: bodies
// by handle, a fixed step, a 32-layer collision matrix with per-pair ignores,
// contact events pulled after each step, and queries filtered by layer mask.
//
// Queries follow the game's rules rather than the library's: a query hits a
// body iff the bit of the body's layer is set in the query's mask; rays and
// sweeps skip bodies they start inside of; "all hits" come sorted by distance
// with one hit per body.
//
// Calls with a stale or null BodyId are ignored (getters return neutral
// values), so a game object that outlives its body cannot corrupt the world.
#include <memory>
#include <vector>

#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void SetGravity(const Vec3& g);
  Vec3 gravity() const;
  // One simulation step of dt seconds (the caller's fixed step, already
  // scaled by the time scale). dt <= 0 steps nothing and reports no events.
  void Step(float dt);
  uint64_t stepCount() const;

  // --- bodies ---
  BodyId CreateBody(const BodyDesc& desc);
  void DestroyBody(BodyId id);
  bool IsValid(BodyId id) const;
  int bodyCount() const;

  // A disabled body leaves the simulation and the queries but keeps its state.
  void SetEnabled(BodyId id, bool enabled);
  bool IsEnabled(BodyId id) const;

  // Teleports: no velocity is derived from the jump.
  void SetPose(BodyId id, const Vec3& position, const Quat& rotation);
  void SetPosition(BodyId id, const Vec3& position);
  void SetRotation(BodyId id, const Quat& rotation);
  // Kinematic bodies: arrive at the pose during the next step, moving with
  // the velocity that takes, so they carry and push what they touch. Other
  // bodies teleport.
  void MovePose(BodyId id, const Vec3& position, const Quat& rotation);
  Vec3 GetPosition(BodyId id) const;
  Quat GetRotation(BodyId id) const;

  Vec3 GetVelocity(BodyId id) const;
  void SetVelocity(BodyId id, const Vec3& v);
  Vec3 GetAngularVelocity(BodyId id) const;  // radians per second
  void SetAngularVelocity(BodyId id, const Vec3& w);
  void SetMaxAngularVelocity(BodyId id, float limit);  // <= 0: no limit

  void AddForce(BodyId id, const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(BodyId id, const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
  void AddTorque(BodyId id, const Vec3& torque, ForceMode mode = ForceMode::Force);
  // Pushes along the line from the centre to the body's centre of mass, after
  // lowering the centre by upwardsModifier (which lifts what it throws). The
  // force falls off linearly to 0 at radius; nothing happens beyond it. A
  // radius of 0 applies the full force at any distance.
  void AddExplosionForce(BodyId id, float force, const Vec3& center, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  void Sleep(BodyId id);
  void WakeUp(BodyId id);
  bool IsSleeping(BodyId id) const;

  void SetMass(BodyId id, float mass);  // on a dynamic body; clamped above 0
  float GetMass(BodyId id) const;
  void SetKinematic(BodyId id, bool kinematic);
  bool IsKinematic(BodyId id) const;
  bool IsDynamic(BodyId id) const;  // moved by the simulation
  void SetTrigger(BodyId id, bool trigger);
  bool IsTrigger(BodyId id) const;
  void SetLayer(BodyId id, int layer);
  int GetLayer(BodyId id) const;
  void SetUseGravity(BodyId id, bool use);
  bool GetUseGravity(BodyId id) const;
  void SetFreezeRotation(BodyId id, bool freeze);
  void SetMaterial(BodyId id, const SurfaceMaterial& material);
  SurfaceMaterial GetMaterial(BodyId id) const;
  void SetDrag(BodyId id, float drag, float angularDrag);
  void SetContinuous(BodyId id, bool continuous);
  // Replaces the shape (a capsule growing while the player stands up). A
  // primitive of the same type is resized in place.
  void SetShape(BodyId id, const ShapeDesc& shape);
  void SetOwner(BodyId id, void* owner, uint64_t userData = 0);
  void* GetOwner(BodyId id) const;
  uint64_t GetUserData(BodyId id) const;
  // World-space bounding box of the body's shape; false for a bad id.
  bool GetBounds(BodyId id, Vec3& min, Vec3& max) const;

  // --- joints (PhysicsJoint.h) ---
  // Null when either body is missing or not dynamic-capable. The two bodies
  // stop colliding with each other while joined. Destroying a body destroys
  // its joints.
  JointId CreateJoint(const JointDesc& desc);
  void DestroyJoint(JointId id);
  bool IsValid(JointId id) const;
  int jointCount() const;
  // How far the joint is outside its limits now, in radians (0 inside).
  float JointLimitExcess(JointId id) const;
  // Speeds below which a body may fall asleep (metres and radians per
  // second); jointed limbs need more room than a lone crate.
  void SetSleepThresholds(BodyId id, float linear, float angular);

  // --- collision filtering ---
  void SetLayerCollision(int layerA, int layerB, bool collide);
  bool GetLayerCollision(int layerA, int layerB) const;
  void IgnoreCollision(BodyId a, BodyId b, bool ignore = true);
  bool IsCollisionIgnored(BodyId a, BodyId b) const;
  void SetQueriesHitTriggers(bool hit);
  bool queriesHitTriggers() const;

  // --- contacts of the last step ---
  const std::vector<ContactEvent>& Events() const;
  const std::vector<ContactPoint>& ContactPoints() const;

  // --- queries ---
  // Directions need not be normalised; a zero direction hits nothing.
  // maxDistance may be infinite.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, PhysicsHit& hit,
               uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // Every body along the ray, nearest first. Returns the count.
  int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<PhysicsHit>& hits,
                 uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  bool Linecast(const Vec3& from, const Vec3& to, PhysicsHit& hit, uint32_t layerMask = kDefaultRaycastLayers,
                QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, PhysicsHit& hit,
                  uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  int SphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    std::vector<PhysicsHit>& hits, uint32_t layerMask = kDefaultRaycastLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // A capsule given by the centres of its two end spheres.
  bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, float maxDistance,
                   PhysicsHit& hit, uint32_t layerMask = kDefaultRaycastLayers,
                   QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  int CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, float maxDistance,
                     std::vector<PhysicsHit>& hits, uint32_t layerMask = kDefaultRaycastLayers,
                     QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  // Bodies whose shapes overlap or touch the sphere, in no particular order.
  int OverlapSphere(const Vec3& center, float radius, std::vector<BodyId>& bodies,
                    uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  bool CheckSphere(const Vec3& center, float radius, uint32_t layerMask = kAllLayers,
                   QueryTriggers triggers = QueryTriggers::UseGlobal) const;
  bool CheckCapsule(const Vec3& point1, const Vec3& point2, float radius, uint32_t layerMask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  friend Impl& PhysicsWorldImpl(PhysicsWorld& world);
};

}  // namespace engine

#pragma once
// Backend-only: the state behind PhysicsWorld. Included by the Bullet .cpp
// files of this folder and by tests and benchmarks that compare against the
// library directly; never by game code.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/physics/BulletAllocator.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

enum class Motion { Static, Kinematic, Dynamic };

// Rejects pairs that the layer matrix, a per-pair ignore or the motion types
// rule out, before the library spends narrow-phase work on them.
struct PairFilter : btOverlapFilterCallback {
  PhysicsWorld::Impl* impl = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct PhysicsWorld::Impl {
  struct Body {
    uint32_t generation = 1;
    bool alive = false;
    bool inWorld = false;
    bool enabled = false;
    Motion motion = Motion::Static;
    bool trigger = false;
    bool useGravity = true;
    bool freezeRotation = false;
    bool continuous = false;
    int layer = 0;
    int ignoreCount = 0;
    float mass = 0;
    float drag = 0;
    float angularDrag = 0;
    float maxAngularVelocity = 0;
    SurfaceMaterial material;
    ShapeDesc shapeDesc;  // without the mesh pointer's data copied
    void* owner = nullptr;
    uint64_t userData = 0;
    Vec3 preStepVelocity{0};
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::unique_ptr<btRigidBody> rb;
  };

  // A touching body pair seen after a step; kept sorted by key.
  struct TrackedPair {
    uint64_t key;
    BodyId a, b;
    bool trigger;
    bool flipped;  // the manifold's first body is b
    const btPersistentManifold* manifold;
  };

  Impl();
  ~Impl();

  Body* Get(BodyId id);
  const Body* Get(BodyId id) const;
  BodyId IdOf(uint32_t slot) const { return BodyId{slot, bodies[slot].generation}; }
  static uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
  }
  bool PairAllowed(uint32_t slotA, uint32_t slotB) const;

  void AddToWorld(Body& b);
  void RemoveFromWorld(Body& b);
  // Re-enters a body so the broad phase re-filters all of its pairs.
  void Refilter(Body& b);
  void ApplyMotion(Body& b);
  void ApplyMaterial(Body& b);
  void ApplyContinuous(Body& b);
  bool BuildShape(Body& b, const ShapeDesc& desc);
  btTransform BodyTransform(const Body& b, const Vec3& position, const Quat& rotation) const;

  void PreStep(float dt);
  void CollectContacts();
  bool HitsTriggers(QueryTriggers q) const {
    return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && queriesHitTriggers);
  }

  // First of all: the library's blocks come from the recycling allocator
  // from the first one this world makes.
  struct AllocatorFirst {
    AllocatorFirst() { InstallBulletAllocator(); }
  } allocatorFirst;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  std::vector<Body> bodies;
  std::vector<uint32_t> freeSlots;
  int liveBodies = 0;
  uint32_t layerMatrix[kPhysicsLayerCount];
  std::unordered_set<uint64_t> ignoredPairs;
  bool queriesHitTriggers = true;
  uint64_t steps = 0;

  struct Joint {
    uint32_t generation = 1;
    bool alive = false;
    JointKind kind = JointKind::ConeTwist;
    uint32_t bodyA = 0, bodyB = 0;
    std::unique_ptr<btTypedConstraint> constraint;
  };
  std::vector<Joint> joints;
  std::vector<uint32_t> freeJointSlots;
  int liveJoints = 0;
  // Removes every joint that holds the body (before the body goes).
  void DestroyJointsOf(uint32_t bodySlot);
  void DestroyJointSlot(Joint& j);

  std::vector<TrackedPair> previousPairs, currentPairs;
  std::vector<ContactEvent> events;
  std::vector<ContactPoint> points;
};

PhysicsWorld::Impl& PhysicsWorldImpl(PhysicsWorld& world);

}  // namespace engine

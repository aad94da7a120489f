// The Bullet backend of PhysicsWorld: bodies, the step and collision
// filtering. Contact events are in BulletContacts.cpp, queries in
// BulletQueries.cpp.
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/Log.h"
#include "engine/physics/BulletAccess.h"
#include "engine/physics/BulletWorldImpl.h"

namespace engine {

namespace {

// Below these speeds for two seconds a body may fall asleep. The library's
// defaults (0.8 m/s) would freeze slow rolls and slides in mid-motion.
constexpr float kSleepLinear = 0.08f;
// Angular counterpart of kSleepLinear, in radians per second.
constexpr float kSleepAngular = 0.1f;
// A mass of 0 means immovable to the library, so positive masses are raised to at least this
// before they reach it.
constexpr float kMinMass = 1e-4f;

// Friction and bounce combine modes ride in the user index 2 of each
// collision object so the library's combine callbacks need no lookup.
int PackCombine(const SurfaceMaterial& m) { return int(m.frictionCombine) | (int(m.bounceCombine) << 4); }

// Blends one coefficient of two touching surfaces. With 0.2 and 0.8: Average gives 0.5, Minimum
// 0.2, Multiply 0.16, Maximum 0.8.
float Combine(FrictionCombine mode, float a, float b) {
  switch (mode) {
    case FrictionCombine::Average: return 0.5f * (a + b);
    case FrictionCombine::Minimum: return std::min(a, b);
    case FrictionCombine::Multiply: return a * b;
    case FrictionCombine::Maximum: return std::max(a, b);
  }
  // Reached when the packed bits match no enumerator, for example 15; such a pair is averaged.
  return 0.5f * (a + b);
}

// Called by the library when it makes a contact point. Each body carries its own mode in the low
// four bits, and the larger enum value wins when they differ, so the numeric order of
// FrictionCombine is also its order of priority.
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  auto mode = FrictionCombine(std::max(a->getUserIndex2() & 15, b->getUserIndex2() & 15));
  return Combine(mode, a->getFriction(), b->getFriction());
}

btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  // Bounce modes sit in bits 4 to 7 and are read back as FrictionCombine, so the values stored for
  // bounce must mean the same as the friction ones.
  auto mode = FrictionCombine(std::max((a->getUserIndex2() >> 4) & 15, (b->getUserIndex2() >> 4) & 15));
  return Combine(mode, a->getRestitution(), b->getRestitution());
}

// ApplyMotion gives kinematic bodies the static flag as well, so the kinematic flag has to be
// ruled out to find bodies that really stand still.
bool IsStaticObject(const btCollisionObject* o) { return o->isStaticObject() && !o->isKinematicObject(); }

// The flag stops the world from handing its own gravity to this body, both on entry and when world
// gravity changes. Other flags are kept.
void SetGravityFlag(btRigidBody& rb, bool useGravity) {
  int flags = rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
  rb.setFlags(useGravity ? flags : flags | BT_DISABLE_WORLD_GRAVITY);
}

// Replaces NaN and both infinities. It has to run before a clamp, since std::max with a NaN as its
// first argument returns the NaN.
float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// --- filtering ---

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // Both sides must accept each other's layer; one refusal is enough to drop the pair.
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
  // Objects that neither move nor sense never meet; a kinematic body only
  // matters to static or kinematic ones through a trigger.
  if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) {
    // A body without contact response is a trigger. A kinematic trigger over a static floor passes
    // this test, a kinematic door against that floor does not, and two static bodies are refused
    // even if one is a trigger.
    bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    if (!trigger || (IsStaticObject(o0) && IsStaticObject(o1))) return false;
  }
  // The user index holds the body's slot, set in CreateBody before the body can enter the world.
  return impl->PairAllowed(uint32_t(o0->getUserIndex()), uint32_t(o1->getUserIndex()));
}

// Runs for candidate pairs, so the set lookup is avoided where possible: an ignored pair raises
// ignoreCount on both bodies, and a zero on either side proves that this pair is not in the set.
bool PhysicsWorld::Impl::PairAllowed(uint32_t slotA, uint32_t slotB) const {
  if (bodies[slotA].ignoreCount == 0 || bodies[slotB].ignoreCount == 0) return true;
  return ignoredPairs.find(PairKey(slotA, slotB)) == ignoredPairs.end();
}

// --- the world ---

PhysicsWorld::Impl::Impl() {
  // The filter needs its back pointer before the pair cache can call it.
  filter.impl = this;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Static bodies only change bounds when teleported, which updates them.
  world.setForceUpdateAllAabbs(false);
  // Animated limbs move a few centimetres every step; bounds stretched a
  // little along their motion are refitted (and searched for new pairs)
  // every few steps instead of on each one.
  broadphase.setVelocityPrediction(0.5f);
  // At the start each layer collides with all layers.
  for (uint32_t& row : layerMatrix) row = kAllLayers;
  // These two callbacks are globals of the library, shared by all its worlds in the process. They
  // keep no state of their own and read what they need from the two objects.
  gCalculateCombinedFrictionCallback = &CombinedFriction;
  gCalculateCombinedRestitutionCallback = &CombinedRestitution;
  // Room for a busy fight's contacts from the start, so the first ones met
  // in play do not grow these lists mid-frame.
  constexpr size_t kContactRoom = 256;
  previousPairs.reserve(kContactRoom);
  currentPairs.reserve(kContactRoom);
  events.reserve(kContactRoom);
  points.reserve(4 * kContactRoom);
}

// Joints go first because constraints refer to the bodies they connect. Bodies then leave the
// world before their own storage is released.
PhysicsWorld::Impl::~Impl() {
  for (Joint& j : joints)
    if (j.alive) DestroyJointSlot(j);
  for (Body& b : bodies)
    if (b.alive) RemoveFromWorld(b);
}

// Turns a handle into a body, or null if the index is out of range, the slot is free, or the slot
// has been reused. DestroyBody raises the generation, so an old handle to slot 5 does not reach
// the body that lives there now.
PhysicsWorld::Impl::Body* PhysicsWorld::Impl::Get(BodyId id) {
  if (id.index >= bodies.size()) return nullptr;
  Body& b = bodies[id.index];
  return (b.alive && b.generation == id.generation) ? &b : nullptr;
}

// Shares the lookup above; the cast is harmless because that lookup changes nothing.
const PhysicsWorld::Impl::Body* PhysicsWorld::Impl::Get(BodyId id) const {
  return const_cast<Impl*>(this)->Get(id);
}

// Group and mask are handed over here and kept by the broadphase, so a later change of layer or
// matrix needs Refilter. A body on layer 3 gets group 8 and row 3 of the matrix as its mask.
// Calling it twice does nothing.
void PhysicsWorld::Impl::AddToWorld(Body& b) {
  if (b.inWorld) return;
  int group = int(1u << b.layer);
  int mask = int(layerMatrix[b.layer]);
  world.addRigidBody(b.rb.get(), group, mask);
  // The world resets gravity on entry; bodies that opted out keep none.
  if (!b.useGravity) b.rb->setGravity(btVector3(0, 0, 0));
  b.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(Body& b) {
  if (!b.inWorld) return;
  world.removeRigidBody(b.rb.get());
  b.inWorld = false;
}

// Leaving and entering again drops the old pairs and finds new ones under the current group, mask
// and filter. A body outside the world needs nothing, as AddToWorld reads the current values
// later.
void PhysicsWorld::Impl::Refilter(Body& b) {
  if (!b.inWorld) return;
  RemoveFromWorld(b);
  AddToWorld(b);
}

// Brings the library body in line with motion, trigger, mass, gravity and freezeRotation. The
// world sorts bodies into moving and static ones when they enter, so call this while the body is
// outside it, as CreateBody and SetKinematic do.
void PhysicsWorld::Impl::ApplyMotion(Body& b) {
  btRigidBody& rb = *b.rb;
  int flags = rb.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (b.motion == Motion::Dynamic) {
    btVector3 inertia(0, 0, 0);
    b.shape->calculateLocalInertia(b.mass, inertia);
    rb.setMassProps(b.mass, inertia);
    // setMassProps edits the static flag itself, so the full set of flags is written after it.
    rb.setCollisionFlags(flags);
    rb.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
    // Forced, because the ordinary setter refuses to leave DISABLE_DEACTIVATION, the state a
    // kinematic body was in.
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
  } else {
    rb.setMassProps(0, btVector3(0, 0, 0));
    // Kinematic bodies get this flag too, which keeps them out of the list of non-static bodies
    // that PreStep walks.
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (b.motion == Motion::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    rb.setLinearVelocity(btVector3(0, 0, 0));
    rb.setAngularVelocity(btVector3(0, 0, 0));
    // A kinematic body must not fall asleep, or the step would stop deriving its velocity from the
    // poses given to MovePose.
    rb.forceActivationState(b.motion == Motion::Kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  }
  SetGravityFlag(rb, b.useGravity);
  // The library turns this acceleration into a force using the current mass, so it must follow
  // setMassProps.
  rb.setGravity(b.useGravity && b.motion == Motion::Dynamic ? world.getGravity() : btVector3(0, 0, 0));
  rb.updateInertiaTensor();
}

// Copies the material to the library body, then updates contacts that already exist. The refresh
// walks all manifolds of the world, so its cost grows with the whole scene and not just with this
// body.
void PhysicsWorld::Impl::ApplyMaterial(Body& b) {
  b.rb->setFriction(b.material.friction);
  b.rb->setRestitution(b.material.bounciness);
  b.rb->setUserIndex2(PackCombine(b.material));
  // Touching points keep the values combined when they were made; refresh
  // them so a change (the player's low friction while moving) acts at once.
  if (!b.inWorld) return;
  for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getBody0() != b.rb.get() && m->getBody1() != b.rb.get()) continue;
    // Uses the same functions as new contacts do, and reads the values written above, so old and
    // new points agree.
    btScalar f = CombinedFriction(m->getBody0(), m->getBody1());
    btScalar r = CombinedRestitution(m->getBody0(), m->getBody1());
    for (int p = 0; p < m->getNumContacts(); ++p) {
      m->getContactPoint(p).m_combinedFriction = f;
      m->getContactPoint(p).m_combinedRestitution = r;
    }
  }
}

// Continuous detection is for dynamic bodies; a threshold of 0 turns it off. Run it again whenever
// shape, motion or the flag changes.
void PhysicsWorld::Impl::ApplyContinuous(Body& b) {
  if (!b.continuous || b.motion != Motion::Dynamic) {
    b.rb->setCcdMotionThreshold(0);
    return;
  }
  const ShapeDesc& s = b.shapeDesc;
  float smallest = s.type == ShapeType::Box ? std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z}) : s.radius;
  // The sweep starts once a body moves further than this in one step. A sphere of radius 0.5 gets
  // a threshold of 0.25 and sweeps a sphere of 0.4; staying smaller than the shape keeps the sweep
  // from catching on surfaces it merely slides along.
  b.rb->setCcdMotionThreshold(smallest * 0.5f);
  b.rb->setCcdSweptSphereRadius(smallest * 0.8f);
}

// Creates or replaces the collision shape and records its description. It also runs before the
// rigid body exists, when CreateBody calls it, hence the checks of b.rb. Mass, inertia and bounds
// are left to the caller.
bool PhysicsWorld::Impl::BuildShape(Body& b, const ShapeDesc& desc) {
  // Primitives of the same type are rebuilt in the same storage, so a shape
  // that changes every step (a crouching capsule) allocates nothing.
  btCollisionShape* old = b.shape.get();
  // Meshes are excluded because their shape is tied to a separate mesh interface and a tree built
  // from the triangles.
  bool inPlace = old && b.shapeDesc.type == desc.type && desc.type != ShapeType::Mesh;
  switch (desc.type) {
    case ShapeType::Box: {
      // Negative extents are mirrored and thin ones padded: (-2, 0, 1) becomes (2, 0.001, 1).
      btVector3 he = ToBt(glm::max(glm::abs(desc.halfExtents), Vec3(1e-3f)));
      if (inPlace) {
        // The object is destroyed and built again at the same address, so the pointer held by the
        // rigid body stays valid and b.shape goes on owning it.
        static_cast<btBoxShape*>(old)->~btBoxShape();
        new (old) btBoxShape(he);
      } else {
        b.shape = std::make_unique<btBoxShape>(he);
      }
      break;
    }
    case ShapeType::Sphere: {
      float r = std::max(std::abs(desc.radius), 1e-3f);
      if (inPlace)
        static_cast<btSphereShape*>(old)->setUnscaledRadius(r);
      else
        b.shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case ShapeType::Capsule: {
      float r = std::max(std::abs(desc.radius), 1e-3f);
      // The height includes both round caps, while the library wants just the part between them.
      // Height 1.8 with radius 0.3 gives 1.2; height 0.5 with radius 0.3 gives 0, which is a
      // sphere of radius 0.3.
      float cylinder = std::max(desc.height - 2 * r, 0.0f);
      if (inPlace) {
        static_cast<btCapsuleShape*>(old)->~btCapsuleShape();
        new (old) btCapsuleShape(r, cylinder);
      } else {
        b.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      }
      break;
    }
    case ShapeType::Mesh: {
      const TriangleMesh* mesh = desc.mesh.get();
      if (!mesh || mesh->indices.size() < 3 || mesh->vertices.empty()) {
        Log::Error("<color=red>Physics:</color> mesh shape without triangles; using a small box instead");
        // The recursive call records a box as the description, so later checks of the shape type
        // no longer see a mesh.
        return BuildShape(b, ShapeDesc::Box(Vec3(0.05f), desc.center));
      }
      // The library reads vertices through these indices without checking them, so one bad index
      // would read outside the array.
      for (uint32_t index : mesh->indices) {
        if (index >= mesh->vertices.size()) {
          Log::Error("<color=red>Physics:</color> mesh shape with a vertex index out of range; using a small box");
          return BuildShape(b, ShapeDesc::Box(Vec3(0.05f), desc.center));
        }
      }
      btIndexedMesh part;
      // Integer division ignores leftover indices: 7 indices make 2 triangles.
      part.m_numTriangles = int(mesh->indices.size() / 3);
      // The library keeps these pointers and copies neither array, so the mesh must outlive the
      // shape. The copy of desc stored at the end of this function holds on to it.
      part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
      part.m_triangleIndexStride = 3 * sizeof(uint32_t);
      part.m_numVertices = int(mesh->vertices.size());
      part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
      part.m_vertexStride = sizeof(Vec3);
      part.m_indexType = PHY_INTEGER;
      part.m_vertexType = PHY_FLOAT;
      auto meshInterface = std::make_unique<btTriangleIndexVertexArray>();
      meshInterface->addIndexedMesh(part, PHY_INTEGER);
      // The flag asks for a tree with quantized bounds, which takes less memory. The shape keeps a
      // raw pointer to the interface, so both are stored in the body.
      auto shape = std::make_unique<btBvhTriangleMeshShape>(meshInterface.get(), true);
      // The old shape may still be referenced by the body: swap after.
      if (b.rb) b.rb->setCollisionShape(shape.get());
      // Shape first, interface second: the old shape is then destroyed while the interface it
      // points to still exists.
      b.shape = std::move(shape);
      b.meshInterface = std::move(meshInterface);
      break;
    }
  }
  // In-place rebuilds keep the address and need no update.
  if (b.rb && !inPlace) b.rb->setCollisionShape(b.shape.get());
  // Stored last: until here the old description kept the old mesh alive for the old shape.
  b.shapeDesc = desc;
  return true;
}

// Converts the pose callers use, the body's origin, into the library's, which sits at the shape's
// centre. With centre (0, 0.9, 0), position (5, 0, 0) and no rotation the result is (5, 0.9, 0).
// GetPosition does the reverse.
btTransform PhysicsWorld::Impl::BodyTransform(const Body& b, const Vec3& position, const Quat& rotation) const {
  Quat q = glm::normalize(rotation);
  return btTransform(ToBt(q), ToBt(position + q * b.shapeDesc.center));
}

// Runs just before the library's step. It records the velocity each moving body brings into the
// step, then applies drag and the spin limit. Static and kinematic bodies are not in this list.
void PhysicsWorld::Impl::PreStep(float dt) {
  auto& dynamic = world.getNonStaticRigidBodies();
  for (int i = 0; i < dynamic.size(); ++i) {
    btRigidBody* rb = dynamic[i];
    Body& b = bodies[uint32_t(rb->getUserIndex())];
    if (!rb->isActive()) {
      // Cleared so that a sleeping body does not keep the speed of an earlier step.
      b.preStepVelocity = Vec3(0);
      continue;
    }
    btVector3 v = rb->getLinearVelocity();
    b.preStepVelocity = FromBt(v);
    // Dividing instead of subtracting means even huge drag cannot reverse the motion. Drag 2 with
    // dt 0.02 divides by 1.04. The velocity saved above is the one before drag.
    if (b.drag > 0) rb->setLinearVelocity(v / (1 + b.drag * dt));
    if (b.angularDrag > 0 || b.maxAngularVelocity > 0) {
      btVector3 w = rb->getAngularVelocity();
      if (b.angularDrag > 0) w /= 1 + b.angularDrag * dt;
      float speed = w.length();
      // Scales the length and keeps the axis: a spin of 14 with a limit of 7 is halved. A limit of
      // 0 means none, and the test also avoids dividing by a zero speed.
      if (b.maxAngularVelocity > 0 && speed > b.maxAngularVelocity) w *= b.maxAngularVelocity / speed;
      rb->setAngularVelocity(w);
    }
  }
}

PhysicsWorld::Impl& PhysicsWorldImpl(PhysicsWorld& w) { return *w.impl_; }

btDiscreteDynamicsWorld* BulletWorld(PhysicsWorld& w) { return &PhysicsWorldImpl(w).world; }

// Null for a stale handle. The pointer stays good until DestroyBody, since shape, mass and motion
// changes keep the same rigid body.
btRigidBody* BulletBody(PhysicsWorld& w, BodyId id) {
  auto* b = PhysicsWorldImpl(w).Get(id);
  return b ? b->rb.get() : nullptr;
}

// --- PhysicsWorld ---

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as unique_ptr needs that to delete it.
PhysicsWorld::~PhysicsWorld() = default;

// Sleeping bodies receive the new value but stay asleep. The loop also reaches disabled bodies,
// which are not in the world.
void PhysicsWorld::SetGravity(const Vec3& g) {
  impl_->world.setGravity(ToBt(g));
  // The library skips sleeping bodies here; they would wake with the old pull.
  for (auto& b : impl_->bodies)
    if (b.alive && b.motion == Motion::Dynamic && b.useGravity) b.rb->setGravity(ToBt(g));
}

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world.getGravity()); }

// Advances the world once and gathers the contacts. Events and points of the previous step are
// dropped first, so a rejected dt leaves both lists empty.
void PhysicsWorld::Step(float dt) {
  impl_->events.clear();
  impl_->points.clear();
  // Written as a negation so that NaN is rejected along with zero and negative values.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  impl_->PreStep(dt);
  // Zero substeps selects a variable time step: the library advances by dt in one go, without
  // splitting it or carrying a remainder over. Callers who want a fixed rate pass a constant dt.
  impl_->world.stepSimulation(dt, 0);
  ++impl_->steps;
  impl_->CollectContacts();
}

uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

// Takes a slot, fills in its fields, builds shape and rigid body, and enters the world last, once
// the filter and solver can read finished data.
BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
  Impl& w = *impl_;
  uint32_t slot;
  if (!w.freeSlots.empty()) {
    // The slot freed last is reused first. Its generation was already raised by DestroyBody, so
    // the new handle differs from the old one.
    slot = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    slot = uint32_t(w.bodies.size());
    w.bodies.emplace_back();
  }
  Impl::Body& b = w.bodies[slot];
  b.alive = true;
  b.inWorld = false;
  b.layer = std::clamp(desc.layer, 0, kPhysicsLayerCount - 1);
  if (b.layer != desc.layer)
    Log::Warning("<color=red>Physics:</color> layer " + std::to_string(desc.layer) + " out of range 0..31, using " +
                 std::to_string(b.layer));
  b.trigger = desc.trigger;
  b.useGravity = desc.useGravity;
  b.freezeRotation = desc.freezeRotation;
  b.continuous = desc.continuous;
  b.drag = std::max(0.0f, desc.drag);
  b.angularDrag = std::max(0.0f, desc.angularDrag);
  b.maxAngularVelocity = 0;
  b.material = desc.material;
  b.owner = desc.owner;
  b.userData = desc.userData;
  b.ignoreCount = 0;
  b.preStepVelocity = Vec3(0);
  // Starting without a shape sends BuildShape down its allocating path.
  b.shape.reset();
  b.meshInterface.reset();
  b.shapeDesc = ShapeDesc{};
  w.BuildShape(b, desc.shape);

  // Read from the body and not from desc, because an unusable mesh has become a box by now, and a
  // box may be dynamic.
  bool meshShape = b.shapeDesc.type == ShapeType::Mesh;
  if (desc.kinematic)
    b.motion = Motion::Kinematic;
  else if (desc.mass > 0 && !meshShape)
    b.motion = Motion::Dynamic;
  else
    b.motion = Motion::Static;
  if (meshShape && (desc.mass > 0 || desc.kinematic)) {
    if (desc.mass > 0 && !desc.kinematic)
      Log::Warning("<color=red>Physics:</color> a mesh shape cannot be dynamic; the body is static");
  }
  // Kinematic bodies given no mass get 1, so SetKinematic(false) later has something to work with.
  b.mass = desc.mass > 0 ? std::max(desc.mass, kMinMass) : 1.0f;

  // Mass 0 and no motion state: ApplyMotion below sets the real mass, and poses are read straight
  // from the world transform.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.shape.get());
  info.m_startWorldTransform = w.BodyTransform(b, desc.position, desc.rotation);
  info.m_linearSleepingThreshold = kSleepLinear;
  info.m_angularSleepingThreshold = kSleepAngular;
  b.rb = std::make_unique<btRigidBody>(info);
  // PairFilter and PreStep find the body through this index, so it must be set before AddToWorld.
  b.rb->setUserIndex(int(slot));
  w.ApplyMotion(b);
  w.ApplyMaterial(b);
  w.ApplyContinuous(b);
  b.enabled = desc.enabled;
  if (b.enabled) w.AddToWorld(b);
  ++w.liveBodies;
  return w.IdOf(slot);
}

// Undoes everything that refers to the body before freeing it: joints, the world's entry, then
// ignored pairs. A stale handle does nothing, so destroying twice is harmless.
void PhysicsWorld::DestroyBody(BodyId id) {
  Impl& w = *impl_;
  Impl::Body* b = w.Get(id);
  if (!b) return;
  w.DestroyJointsOf(id.index);
  w.RemoveFromWorld(*b);
  if (b->ignoreCount > 0) {
    for (auto it = w.ignoredPairs.begin(); it != w.ignoredPairs.end();) {
      // A key holds one slot in its upper 32 bits and the other in its lower 32. Pairs left behind
      // would apply to whichever body takes this slot next.
      uint32_t lo = uint32_t(*it >> 32), hi = uint32_t(*it);
      if (lo == id.index || hi == id.index) {
        uint32_t other = lo == id.index ? hi : lo;
        --w.bodies[other].ignoreCount;
        it = w.ignoredPairs.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Released in order of use: the rigid body points to the shape, the shape to the mesh interface,
  // and that to the mesh held by shapeDesc.
  b->rb.reset();
  b->shape.reset();
  b->meshInterface.reset();
  b->shapeDesc = ShapeDesc{};
  b->owner = nullptr;
  b->alive = false;
  b->ignoreCount = 0;
  // Makes existing handles stale. On wrap-around 0 is skipped, so a reused slot never has
  // generation 0.
  if (++b->generation == 0) b->generation = 1;
  w.freeSlots.push_back(id.index);
  --w.liveBodies;
}

bool PhysicsWorld::IsValid(BodyId id) const { return impl_->Get(id) != nullptr; }
int PhysicsWorld::bodyCount() const { return impl_->liveBodies; }

// A disabled body keeps its shape, velocity and settings and merely leaves the world.
void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
  auto* b = impl_->Get(id);
  if (!b || b->enabled == enabled) return;
  b->enabled = enabled;
  if (enabled) {
    impl_->AddToWorld(*b);
    if (b->motion == Motion::Dynamic) b->rb->activate(true);
  } else {
    impl_->RemoveFromWorld(*b);
  }
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
  auto* b = impl_->Get(id);
  return b && b->enabled;
}

// Teleports the body and leaves its velocity as it was. Setting the interpolation transform too
// means that a kinematic body does not treat the jump as motion.
void PhysicsWorld::SetPose(BodyId id, const Vec3& position, const Quat& rotation) {
  auto* b = impl_->Get(id);
  if (!b) return;
  btTransform t = impl_->BodyTransform(*b, position, rotation);
  b->rb->setWorldTransform(t);
  b->rb->setInterpolationWorldTransform(t);
  if (b->inWorld) {
    // Needed because the world does not refresh all bounds each step; a static body would
    // otherwise still be found at its old place.
    impl_->world.updateSingleAabb(b->rb.get());
    if (b->motion == Motion::Dynamic) b->rb->activate(true);
  }
}

void PhysicsWorld::SetPosition(BodyId id, const Vec3& position) { SetPose(id, position, GetRotation(id)); }
void PhysicsWorld::SetRotation(BodyId id, const Quat& rotation) { SetPose(id, GetPosition(id), rotation); }

// For kinematic bodies this is motion and not a teleport: moving 0.1 m before a step of 0.02 s
// gives 5 m/s, which is passed on to bodies it touches. Other bodies are simply placed.
void PhysicsWorld::MovePose(BodyId id, const Vec3& position, const Quat& rotation) {
  auto* b = impl_->Get(id);
  if (!b) return;
  if (b->motion != Motion::Kinematic) {
    SetPose(id, position, rotation);
    return;
  }
  // The library derives the kinematic velocity from the interpolation
  // transform (the last pose) to this one during the step.
  b->rb->setWorldTransform(impl_->BodyTransform(*b, position, rotation));
  if (b->inWorld) impl_->world.updateSingleAabb(b->rb.get());
}

Vec3 PhysicsWorld::GetPosition(BodyId id) const {
  auto* b = impl_->Get(id);
  if (!b) return Vec3(0);
  const btTransform& t = b->rb->getWorldTransform();
  // Takes the rotated shape centre off again, the inverse of BodyTransform.
  return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * b->shapeDesc.center;
}

Quat PhysicsWorld::GetRotation(BodyId id) const {
  auto* b = impl_->Get(id);
  return b ? FromBt(b->rb->getWorldTransform().getRotation()) : Quat(1, 0, 0, 0);
}

Vec3 PhysicsWorld::GetVelocity(BodyId id) const {
  auto* b = impl_->Get(id);
  return b ? FromBt(b->rb->getLinearVelocity()) : Vec3(0);
}

// Ignored unless the body is dynamic. A zero velocity does not wake a sleeping body.
void PhysicsWorld::SetVelocity(BodyId id, const Vec3& v) {
  auto* b = impl_->Get(id);
  if (!b || b->motion != Motion::Dynamic) return;
  b->rb->setLinearVelocity(ToBt(v));
  if (v != Vec3(0)) b->rb->activate(true);
}

Vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
  auto* b = impl_->Get(id);
  return b ? FromBt(b->rb->getAngularVelocity()) : Vec3(0);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const Vec3& w) {
  auto* b = impl_->Get(id);
  if (!b || b->motion != Motion::Dynamic) return;
  // The factor is 0 while rotation is frozen, so a frozen body cannot be given spin this way.
  b->rb->setAngularVelocity(ToBt(w) * b->rb->getAngularFactor());
  if (w != Vec3(0)) b->rb->activate(true);
}

// Enforced by PreStep, so a spin that is already too fast is cut at the next step. Zero or a
// negative limit removes the cap.
void PhysicsWorld::SetMaxAngularVelocity(BodyId id, float limit) {
  if (auto* b = impl_->Get(id)) b->maxAngularVelocity = std::max(0.0f, limit);
}

// For a value of 10 and a mass of 2: Force accelerates by 5 and Acceleration by 10 over the next
// step, while Impulse adds 5 to the velocity at once and VelocityChange adds 10. A zero force
// returns early and does not wake the body.
void PhysicsWorld::AddForce(BodyId id, const Vec3& force, ForceMode mode) {
  auto* b = impl_->Get(id);
  if (!b || b->motion != Motion::Dynamic || force == Vec3(0)) return;
  btRigidBody& rb = *b->rb;
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(f); break;
    case ForceMode::Acceleration: rb.applyCentralForce(f * b->mass); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f); break;
  }
  rb.activate(true);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const Vec3& force, const Vec3& position, ForceMode mode) {
  auto* b = impl_->Get(id);
  if (!b || b->motion != Motion::Dynamic || force == Vec3(0)) return;
  btRigidBody& rb = *b->rb;
  // The library expects the offset from the centre of mass, in world axes; the offset is what
  // produces the spin.
  btVector3 rel = ToBt(position) - rb.getCenterOfMassPosition();
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: rb.applyForce(f, rel); break;
    case ForceMode::Acceleration: rb.applyForce(f * b->mass, rel); break;
    case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
    // Multiplying by mass makes the centre of mass gain exactly the given velocity; the spin still
    // depends on the inertia.
    case ForceMode::VelocityChange: rb.applyImpulse(f * b->mass, rel); break;
  }
  rb.activate(true);
}

void PhysicsWorld::AddTorque(BodyId id, const Vec3& torque, ForceMode mode) {
  auto* b = impl_->Get(id);
  if (!b || b->motion != Motion::Dynamic || torque == Vec3(0)) return;
  btRigidBody& rb = *b->rb;
  btVector3 t = ToBt(torque);
  // Acceleration and velocity change ignore the mass distribution: they
  // scale by the inertia so every body turns alike.
  btVector3 inertia = rb.getLocalInertia();
  btMatrix3x3 basis = rb.getWorldTransform().getBasis();
  // The inertia is stored along the body's own axes, so the vector is turned into them, scaled per
  // axis and turned back. With inertia 2 about an axis, a request of 3 becomes a torque of 6,
  // which the solver divides back to 3.
  auto scaleByInertia = [&](const btVector3& v) {
    btVector3 local = v * basis;  // into body space
    return basis * (local * inertia);
  };
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(t); break;
    case ForceMode::Acceleration: rb.applyTorque(scaleByInertia(t)); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: rb.applyTorqueImpulse(scaleByInertia(t)); break;
  }
  rb.activate(true);
}

// Pushes the body away from the centre with a strength that falls off linearly, through AddForce.
// With radius 10 and distance 4 the factor is 0.6; at 10 or beyond nothing happens. A radius of 0
// or less means full strength at any distance.
void PhysicsWorld::AddExplosionForce(BodyId id, float force, const Vec3& center, float radius, float upwardsModifier,
                                     ForceMode mode) {
  auto* b = impl_->Get(id);
  if (!b || b->motion != Motion::Dynamic) return;
  Vec3 com = FromBt(b->rb->getCenterOfMassPosition());
  float distance = glm::length(com - center);
  float scale = 1;
  if (radius > 0) {
    if (distance >= radius) return;
    scale = 1 - distance / radius;
  }
  // Lowering the origin tilts the push upwards without changing the falloff. A body 3 to the side
  // with a modifier of 3 is pushed at 45 degrees.
  Vec3 from = center - Vec3(0, upwardsModifier, 0);
  Vec3 dir = com - from;
  float len = glm::length(dir);
  // A body sitting on the centre is thrown straight up.
  dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
  AddForce(id, dir * (force * scale), mode);
}

// Velocities are cleared first, so the body does not resume its old motion when something wakes
// it.
void PhysicsWorld::Sleep(BodyId id) {
  auto* b = impl_->Get(id);
  if (!b || b->motion != Motion::Dynamic) return;
  b->rb->setLinearVelocity(btVector3(0, 0, 0));
  b->rb->setAngularVelocity(btVector3(0, 0, 0));
  b->rb->forceActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeUp(BodyId id) {
  auto* b = impl_->Get(id);
  if (b && b->motion == Motion::Dynamic) b->rb->activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
  auto* b = impl_->Get(id);
  // A body that is merely about to fall asleep still counts as awake.
  return b && b->motion == Motion::Dynamic && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
  auto* b = impl_->Get(id);
  if (!b || b->motion == Motion::Static) return;
  // NaN and infinity become 1; zero and negative masses become kMinMass.
  b->mass = std::max(FiniteOr(mass, 1), kMinMass);
  // A kinematic body just remembers the mass; ApplyMotion uses it when the body turns dynamic.
  if (b->motion == Motion::Dynamic) {
    btVector3 inertia(0, 0, 0);
    b->shape->calculateLocalInertia(b->mass, inertia);
    b->rb->setMassProps(b->mass, inertia);
    b->rb->updateInertiaTensor();
    // Gravity is held as a force computed from the old mass, so it is set again to keep the same
    // acceleration.
    if (b->useGravity) b->rb->setGravity(impl_->world.getGravity());
  }
}

float PhysicsWorld::GetMass(BodyId id) const {
  auto* b = impl_->Get(id);
  return b && b->motion != Motion::Static ? b->mass : 0;
}

// Mesh bodies are left alone. A static body can become kinematic, and from there dynamic.
void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
  auto* b = impl_->Get(id);
  if (!b || b->shapeDesc.type == ShapeType::Mesh) return;
  Motion motion = kinematic ? Motion::Kinematic : Motion::Dynamic;
  if (b->motion == motion) return;
  if (b->motion == Motion::Static && !kinematic) return;  // a static body has no mass to fall with
  bool wasIn = b->inWorld;
  // The world files bodies as moving or static on entry, so the change is made outside it.
  impl_->RemoveFromWorld(*b);
  b->motion = motion;
  impl_->ApplyMotion(*b);
  impl_->ApplyContinuous(*b);
  // Leaving the kinematic state starts from rest at the current pose.
  b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
  if (wasIn) impl_->AddToWorld(*b);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
  auto* b = impl_->Get(id);
  return b && b->motion == Motion::Kinematic;
}

bool PhysicsWorld::IsDynamic(BodyId id) const {
  auto* b = impl_->Get(id);
  return b && b->motion == Motion::Dynamic;
}

// Re-entering the world makes PairFilter judge the pairs again, since a trigger may pair with
// static or kinematic bodies that a solid body would not.
void PhysicsWorld::SetTrigger(BodyId id, bool trigger) {
  auto* b = impl_->Get(id);
  if (!b || b->trigger == trigger) return;
  bool wasIn = b->inWorld;
  impl_->RemoveFromWorld(*b);
  b->trigger = trigger;
  int flags = b->rb->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b->rb->setCollisionFlags(trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE : flags);
  if (wasIn) impl_->AddToWorld(*b);
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
  auto* b = impl_->Get(id);
  return b && b->trigger;
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
  auto* b = impl_->Get(id);
  // An invalid layer is ignored here, whereas CreateBody clamps it.
  if (!b || layer < 0 || layer >= kPhysicsLayerCount || b->layer == layer) return;
  b->layer = layer;
  impl_->Refilter(*b);
}

int PhysicsWorld::GetLayer(BodyId id) const {
  auto* b = impl_->Get(id);
  return b ? b->layer : 0;
}

// The flag governs later updates by the world; the setGravity call changes the pull acting now.
// Waking the body lets a resting one start to fall.
void PhysicsWorld::SetUseGravity(BodyId id, bool use) {
  auto* b = impl_->Get(id);
  if (!b || b->useGravity == use) return;
  b->useGravity = use;
  SetGravityFlag(*b->rb, use);
  if (b->motion == Motion::Dynamic) {
    b->rb->setGravity(use ? impl_->world.getGravity() : btVector3(0, 0, 0));
    b->rb->activate(true);
  }
}

bool PhysicsWorld::GetUseGravity(BodyId id) const {
  auto* b = impl_->Get(id);
  return b && b->useGravity;
}

void PhysicsWorld::SetFreezeRotation(BodyId id, bool freeze) {
  auto* b = impl_->Get(id);
  if (!b) return;
  b->freezeRotation = freeze;
  // For other bodies the stored value is enough, as ApplyMotion applies it when they become
  // dynamic.
  if (b->motion != Motion::Dynamic) return;
  b->rb->setAngularFactor(freeze ? 0.0f : 1.0f);
  // The factor blocks new changes to the spin but does not stop the spin already there.
  if (freeze) b->rb->setAngularVelocity(btVector3(0, 0, 0));
}

void PhysicsWorld::SetMaterial(BodyId id, const SurfaceMaterial& material) {
  auto* b = impl_->Get(id);
  // Setting an equal material costs nothing, which matters because ApplyMaterial walks all
  // contacts.
  if (!b || b->material == material) return;
  b->material = material;
  impl_->ApplyMaterial(*b);
}

SurfaceMaterial PhysicsWorld::GetMaterial(BodyId id) const {
  auto* b = impl_->Get(id);
  return b ? b->material : SurfaceMaterial{};
}

void PhysicsWorld::SetDrag(BodyId id, float drag, float angularDrag) {
  auto* b = impl_->Get(id);
  if (!b) return;
  // Non-finite values become 0, meaning no drag. PreStep reads both fields at each step.
  b->drag = std::max(0.0f, FiniteOr(drag, 0));
  b->angularDrag = std::max(0.0f, FiniteOr(angularDrag, 0));
}

void PhysicsWorld::SetContinuous(BodyId id, bool continuous) {
  auto* b = impl_->Get(id);
  if (!b) return;
  b->continuous = continuous;
  impl_->ApplyContinuous(*b);
}

void PhysicsWorld::SetShape(BodyId id, const ShapeDesc& shape) {
  Impl& w = *impl_;
  auto* b = w.Get(id);
  if (!b) return;
  if (shape.type == ShapeType::Mesh && b->motion != Motion::Static) {
    Log::Warning("<color=red>Physics:</color> a mesh shape needs a static body; shape unchanged");
    return;
  }
  // Read before BuildShape: the conversion uses the centre in shapeDesc, which is about to change.
  Vec3 position = GetPosition(id);
  Quat rotation = GetRotation(id);
  w.BuildShape(*b, shape);
  // Inertia depends on the shape, so it is computed again for the unchanged mass.
  if (b->motion == Motion::Dynamic) {
    btVector3 inertia(0, 0, 0);
    b->shape->calculateLocalInertia(b->mass, inertia);
    b->rb->setMassProps(b->mass, inertia);
    b->rb->updateInertiaTensor();
    if (b->useGravity) b->rb->setGravity(w.world.getGravity());
  }
  w.ApplyContinuous(*b);
  // The centre may have moved: keep the body's origin where it was.
  btTransform t = w.BodyTransform(*b, position, rotation);
  b->rb->setWorldTransform(t);
  b->rb->setInterpolationWorldTransform(t);
  if (b->inWorld) {
    // Cached contact points refer to the old geometry.
    w.broadphase.getOverlappingPairCache()->cleanProxyFromPairs(b->rb->getBroadphaseHandle(), &w.dispatcher);
    w.world.updateSingleAabb(b->rb.get());
    b->rb->activate(true);
  }
}

void PhysicsWorld::SetOwner(BodyId id, void* owner, uint64_t userData) {
  if (auto* b = impl_->Get(id)) {
    b->owner = owner;
    b->userData = userData;
  }
}

void* PhysicsWorld::GetOwner(BodyId id) const {
  auto* b = impl_->Get(id);
  return b ? b->owner : nullptr;
}

uint64_t PhysicsWorld::GetUserData(BodyId id) const {
  auto* b = impl_->Get(id);
  return b ? b->userData : 0;
}

// Computed from the shape and pose on the spot, so it works for disabled bodies and is free of the
// broadphase's stretching. On failure min and max are left untouched.
bool PhysicsWorld::GetBounds(BodyId id, Vec3& min, Vec3& max) const {
  auto* b = impl_->Get(id);
  if (!b) return false;
  btVector3 lo, hi;
  b->shape->getAabb(b->rb->getWorldTransform(), lo, hi);
  min = FromBt(lo);
  max = FromBt(hi);
  return true;
}

// --- filtering ---

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  if (layerA < 0 || layerA >= kPhysicsLayerCount || layerB < 0 || layerB >= kPhysicsLayerCount) {
    Log::Warning("<color=red>Physics:</color> SetLayerCollision with a layer outside 0..31");
    return;
  }
  Impl& w = *impl_;
  // Nothing to do if the setting already holds, which avoids re-entering bodies for no change.
  if (GetLayerCollision(layerA, layerB) == collide) return;
  // The matrix is kept symmetric because the pair filter asks both layers; clearing one side alone
  // would leave the other out of date.
  auto set = [&](int row, int bit) {
    if (collide)
      w.layerMatrix[row] |= 1u << bit;
    else
      w.layerMatrix[row] &= ~(1u << bit);
  };
  set(layerA, layerB);
  set(layerB, layerA);
  // Rare (set-up time): re-enter the affected bodies so their pairs follow.
  for (auto& b : w.bodies)
    if (b.alive && (b.layer == layerA || b.layer == layerB)) w.Refilter(b);
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const {
  if (layerA < 0 || layerA >= kPhysicsLayerCount || layerB < 0 || layerB >= kPhysicsLayerCount) return false;
  return (impl_->layerMatrix[layerA] >> layerB) & 1u;
}

// Adds or removes an exception for two bodies on top of the layer rules. Stale handles and a body
// paired with itself are ignored.
void PhysicsWorld::IgnoreCollision(BodyId a, BodyId b, bool ignore) {
  Impl& w = *impl_;
  auto* ba = w.Get(a);
  auto* bb = w.Get(b);
  if (!ba || !bb || a == b) return;
  uint64_t key = Impl::PairKey(a.index, b.index);
  if (ignore) {
    // A repeated request must not raise the counts again, or they would no longer match the set
    // that PairAllowed and DestroyBody rely on.
    if (!w.ignoredPairs.insert(key).second) return;
    ++ba->ignoreCount;
    ++bb->ignoreCount;
    // The filter is asked when a pair is formed, so a pair that already exists has to be removed
    // by hand.
    if (ba->inWorld && bb->inWorld)
      w.broadphase.getOverlappingPairCache()->removeOverlappingPair(ba->rb->getBroadphaseHandle(),
                                                                     bb->rb->getBroadphaseHandle(), &w.dispatcher);
  } else {
    if (!w.ignoredPairs.erase(key)) return;
    --ba->ignoreCount;
    --bb->ignoreCount;
    // Re-entering one of the two is enough for the broadphase to find the pair again if they
    // overlap.
    w.Refilter(*ba);
  }
}

bool PhysicsWorld::IsCollisionIgnored(BodyId a, BodyId b) const {
  if (!impl_->Get(a) || !impl_->Get(b)) return false;
  return impl_->ignoredPairs.count(Impl::PairKey(a.index, b.index)) != 0;
}

void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }
bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }

// Both lists belong to the world and are cleared by the next Step, so copy what must last longer.
const std::vector<ContactEvent>& PhysicsWorld::Events() const { return impl_->events; }
const std::vector<ContactPoint>& PhysicsWorld::ContactPoints() const { return impl_->points; }

}  // namespace engine

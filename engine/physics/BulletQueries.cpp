// Ray, sweep and overlap queries. Each query filters by the game's rule (the
// body's layer bit must be in the query's mask, triggers only when asked)
// inside the library's callbacks, so rejected bodies cost no narrow phase.
// Result vectors are the caller's and keep their capacity between calls.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletWorldImpl.h"

namespace engine {

namespace {

// Keeps infinite ray lengths finite for the library.
constexpr float kMaxQueryDistance = 1e5f;

// Accept runs inside every query's needsCollision. With mask 0b0101, a body in group 0b0100 passes
// the layer test and one in group 0b0010 gives 0 and is dropped. A body without contact response
// counts as a trigger. The cast relies on each proxy's client object being a collision object.
struct QueryFilter {
  uint32_t mask;
  bool triggers;
  bool Accept(const btBroadphaseProxy* proxy) const {
    if (!(uint32_t(proxy->m_collisionFilterGroup) & mask)) return false;
    return triggers || static_cast<const btCollisionObject*>(proxy->m_clientObject)->hasContactResponse();
  }
};

// Direction normalised and length clamped; false when nothing can be hit.
bool PrepareCast(const Vec3& direction, float maxDistance, Vec3& unit, float& length) {
  float dirLength = glm::length(direction);
  // Both tests are written negated so that NaN fails them too: a comparison with NaN is false, and
  // its negation returns early. A zero direction must stop here because the next line divides by
  // its length.
  if (!(dirLength > 1e-8f) || !(maxDistance > 0)) return false;
  unit = direction / dirLength;
  // An infinite maxDistance becomes 100000. Callers must build the end point and the hit distance
  // from this clamped length, not from their own argument, or fractions would scale wrongly.
  length = std::min(maxDistance, kMaxQueryDistance);
  return true;
}

// Turns a library hit into the game's form. The object's user index is its slot in w.bodies, so
// only objects that own a slot may be passed, never a query's probe. IdOf adds the slot's current
// generation.
PhysicsHit MakeHit(const PhysicsWorld::Impl& w, const btCollisionObject* object, const btVector3& point,
                   const btVector3& normal, float distance, int triangle) {
  PhysicsHit hit;
  uint32_t slot = uint32_t(object->getUserIndex());
  const auto& body = w.bodies[slot];
  hit.body = w.IdOf(slot);
  hit.owner = body.owner;
  hit.userData = body.userData;
  hit.point = FromBt(point);
  // A near-zero normal is handed on as it is, since normalising it would divide by almost nothing.
  hit.normal = FromBt(normal.fuzzyZero() ? normal : normal.normalized());
  hit.distance = distance;
  hit.triangleIndex = triangle;
  return hit;
}

// Keeps the nearest hit per body, then orders them by distance.
void AddPerBody(std::vector<PhysicsHit>& hits, const PhysicsHit& hit) {
  for (PhysicsHit& h : hits) {
    if (h.body == hit.body) {
      // If a body is hit at 4, then 2.5, then 3, its single entry moves from 4 to 2.5 and stays
      // there. On a tie the first hit is kept.
      if (hit.distance < h.distance) h = hit;
      return;
    }
  }
  hits.push_back(hit);
}

void SortByDistance(std::vector<PhysicsHit>& hits) {
  // std::sort is not stable, so hits at equal distances come out in no fixed order.
  std::sort(hits.begin(), hits.end(), [](const PhysicsHit& a, const PhysicsHit& b) { return a.distance < b.distance; });
}

// Keeps one hit, overwritten by each nearer one. Lowering m_closestHitFraction makes the library
// drop whatever lies farther along the ray, so the last result stored is the nearest.
struct ClosestRay : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  btVector3 normal{0, 0, 0};
  int triangle = -1;
  explicit ClosestRay(QueryFilter f) : filter(f) {
    // Backface filtering lets a ray pass through mesh triangles that face away from it, so a ray
    // starting behind a one-sided surface does not hit it.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest | btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    m_closestHitFraction = r.m_hitFraction;
    // hasHit() tests this pointer, so Raycast would report a miss if it were not set.
    m_collisionObject = r.m_collisionObject;
    // A normal in the object's space needs only the rotation part of the transform; adding the
    // translation would bend a direction.
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The shape info may be null, and then the index is -1. The index is copied at once because
    // the info belongs to the library and is only lent for the callback.
    triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
};

// Collects hits straight into the caller's vector while the ray runs. It holds references to the
// world and that vector, so it must not outlive the query call.
struct AllRays : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  const PhysicsWorld::Impl& world;
  btVector3 from, to;
  float length;
  std::vector<PhysicsHit>& hits;
  AllRays(QueryFilter f, const PhysicsWorld::Impl& w, const btVector3& a, const btVector3& b, float len,
          std::vector<PhysicsHit>& out)
      : filter(f), world(w), from(a), to(b), length(len), hits(out) {
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest | btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    m_collisionObject = r.m_collisionObject;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    int triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    // At fraction 0.2 of a ray 50 long, the point is a fifth of the way from `from` to `to` and
    // the distance is 10. A mesh can report several triangles, which AddPerBody folds into one
    // entry.
    AddPerBody(hits, MakeHit(world, r.m_collisionObject, from.lerp(to, r.m_hitFraction), n,
                             r.m_hitFraction * length, triangle));
    return m_closestHitFraction;  // keep going: every hit counts
  }
};

// A sweep that starts overlapping a body (fraction 0) ignores that body, as
// the game expects of its movement and melee sweeps.
struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  // Stays null until a hit is accepted; CapsuleCast reads it as the sign of success.
  const btCollisionObject* object = nullptr;
  btVector3 point{0, 0, 0}, normal{0, 0, 0};
  int triangle = -1;
  explicit ClosestSweep(QueryFilter f) : filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Returning the unchanged fraction leaves the sweep at its full remaining length. Returning 0
    // instead would end it at the start and hide all that lies ahead.
    if (r.m_hitFraction <= 0) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    object = r.m_hitCollisionObject;
    // Despite its name this point is already in world space, so unlike the normal it is not
    // transformed.
    point = r.m_hitPointLocal;
    normal = normalInWorldSpace ? r.m_hitNormalLocal : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
};

// The sweep counterpart of AllRays: m_closestHitFraction is never lowered, so bodies behind the
// first one are reported too.
struct AllSweeps : btCollisionWorld::ConvexResultCallback {
  QueryFilter filter;
  const PhysicsWorld::Impl& world;
  float length;
  std::vector<PhysicsHit>& hits;
  AllSweeps(QueryFilter f, const PhysicsWorld::Impl& w, float len, std::vector<PhysicsHit>& out)
      : filter(f), world(w), length(len), hits(out) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accept(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction <= 0) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    int triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    AddPerBody(hits, MakeHit(world, r.m_hitCollisionObject, r.m_hitPointLocal, n, r.m_hitFraction * length, triangle));
    return m_closestHitFraction;
  }
};

// Receives contact points between a probe and the bodies near it, either listing the bodies or
// only noting that one was found.
struct Overlaps : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* probe;
  const PhysicsWorld::Impl& world;
  std::vector<BodyId>* bodies;  // null: stop at the first overlap
  bool found = false;
  Overlaps(QueryFilter f, const btCollisionObject* p, const PhysicsWorld::Impl& w, std::vector<BodyId>* out)
      : filter(f), probe(p), world(w), bodies(out) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    // The contact test cannot be broken off midway, so once a yes-or-no query has its answer,
    // every remaining body is refused here before its narrow phase.
    if (found && !bodies) return false;
    return filter.Accept(proxy);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // A positive distance is a gap between the surfaces; zero, just touching, counts as overlap.
    if (cp.getDistance() > 0) return 0;
    // The probe may be either side of the pair. Taking the wrong side would look up a body slot
    // for the probe, which has none.
    const btCollisionObject* other = w0->getCollisionObject() == probe ? w1->getCollisionObject()
                                                                        : w0->getCollisionObject();
    found = true;
    if (bodies) {
      BodyId id = world.IdOf(uint32_t(other->getUserIndex()));
      // One body can give several contact points, for instance four under a flat face, but its id
      // must be listed once.
      if (std::find(bodies->begin(), bodies->end(), id) == bodies->end()) bodies->push_back(id);
    }
    return 0;
  }
};

// A capsule between two sphere centres, as the library's Y-aligned shape
// plus the rotation that turns Y onto the segment.
struct CapsuleProbe {
  btCapsuleShape shape;
  btQuaternion rotation;
  btVector3 center;
  // The library's capsule height is the distance between the sphere centres, without the caps. For
  // p1 (0,1,0), p2 (0,1,2) and radius 0.5 the height is 2, the centre (0,1,1), and the rotation
  // takes Y onto Z.
  CapsuleProbe(const Vec3& p1, const Vec3& p2, float radius)
      : shape(std::max(radius, 1e-4f), glm::length(p2 - p1)),
        rotation(btQuaternion::getIdentity()),
        center(ToBt((p1 + p2) * 0.5f)) {
    Vec3 axis = p2 - p1;
    float len = glm::length(axis);
    // Equal points leave no axis to divide by; the identity rotation stays and the shape is in
    // effect a sphere.
    if (len > 1e-6f) rotation = shortestArcQuat(btVector3(0, 1, 0), ToBt(axis / len));
  }
};

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, PhysicsHit& hit,
                           uint32_t layerMask, QueryTriggers triggers) const {
  Vec3 unit;
  float length;
  // On any false return `hit` is left as the caller had it.
  if (!PrepareCast(direction, maxDistance, unit, length)) return false;
  const Impl& w = *impl_;
  btVector3 from = ToBt(origin), to = ToBt(origin + unit * length);
  ClosestRay cb(QueryFilter{layerMask, w.HitsTriggers(triggers)});
  w.world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  hit = MakeHit(w, cb.m_collisionObject, from.lerp(to, cb.m_closestHitFraction), cb.normal,
                cb.m_closestHitFraction * length, cb.triangle);
  return true;
}

int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                             std::vector<PhysicsHit>& hits, uint32_t layerMask, QueryTriggers triggers) const {
  // Cleared before the early return, so a rejected cast leaves an empty vector to match its 0.
  hits.clear();
  Vec3 unit;
  float length;
  if (!PrepareCast(direction, maxDistance, unit, length)) return 0;
  const Impl& w = *impl_;
  btVector3 from = ToBt(origin), to = ToBt(origin + unit * length);
  AllRays cb(QueryFilter{layerMask, w.HitsTriggers(triggers)}, w, from, to, length, hits);
  w.world.rayTest(from, to, cb);
  // The library visits bodies in the order of its tree, not along the ray, so sorting has to wait
  // until the test is over.
  SortByDistance(hits);
  return int(hits.size());
}

bool PhysicsWorld::Linecast(const Vec3& from, const Vec3& to, PhysicsHit& hit, uint32_t layerMask,
                            QueryTriggers triggers) const {
  // The direction need not be unit length, as PrepareCast normalises it. From (0,0,0) to (3,0,4)
  // the length is 5 and a hit halfway has distance 2.5. Equal end points return false.
  return Raycast(from, to - from, glm::length(to - from), hit, layerMask, triggers);
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              PhysicsHit& hit, uint32_t layerMask, QueryTriggers triggers) const {
  // With both sphere centres at the origin point, CapsuleProbe builds a zero-height capsule, which
  // is a sphere.
  return CapsuleCast(origin, origin, radius, direction, maxDistance, hit, layerMask, triggers);
}

int PhysicsWorld::SphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                                std::vector<PhysicsHit>& hits, uint32_t layerMask, QueryTriggers triggers) const {
  return CapsuleCastAll(origin, origin, radius, direction, maxDistance, hits, layerMask, triggers);
}

bool PhysicsWorld::CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                               float maxDistance, PhysicsHit& hit, uint32_t layerMask, QueryTriggers triggers) const {
  Vec3 unit;
  float length;
  if (!PrepareCast(direction, maxDistance, unit, length)) return false;
  const Impl& w = *impl_;
  CapsuleProbe probe(point1, point2, radius);
  // Both ends share one rotation, so the capsule slides without turning.
  btTransform from(probe.rotation, probe.center), to(probe.rotation, probe.center + ToBt(unit * length));
  ClosestSweep cb(QueryFilter{layerMask, w.HitsTriggers(triggers)});
  w.world.convexSweepTest(&probe.shape, from, to, cb);
  if (!cb.object) return false;
  // The distance is how far the capsule travelled before contact: fraction 0.25 of a length of 10
  // gives 2.5, not the distance from its centre to the point.
  hit = MakeHit(w, cb.object, cb.point, cb.normal, cb.m_closestHitFraction * length, cb.triangle);
  return true;
}

int PhysicsWorld::CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction,
                                 float maxDistance, std::vector<PhysicsHit>& hits, uint32_t layerMask,
                                 QueryTriggers triggers) const {
  hits.clear();
  Vec3 unit;
  float length;
  if (!PrepareCast(direction, maxDistance, unit, length)) return 0;
  const Impl& w = *impl_;
  CapsuleProbe probe(point1, point2, radius);
  btTransform from(probe.rotation, probe.center), to(probe.rotation, probe.center + ToBt(unit * length));
  AllSweeps cb(QueryFilter{layerMask, w.HitsTriggers(triggers)}, w, length, hits);
  // The callback fills `hits` during this call; the probe owns the shape and must stay alive until
  // it returns.
  w.world.convexSweepTest(&probe.shape, from, to, cb);
  SortByDistance(hits);
  return int(hits.size());
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<BodyId>& bodies, uint32_t layerMask,
                                QueryTriggers triggers) const {
  bodies.clear();
  // Non-const, unlike in the casts, because the library's contactTest is not a const method.
  Impl& w = *impl_;
  btSphereShape shape(std::max(radius, 1e-4f));
  // A temporary object that is never added to the world. It keeps only a pointer to the shape,
  // which is therefore declared first and destroyed last.
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  Overlaps cb(QueryFilter{layerMask, w.HitsTriggers(triggers)}, &probe, w, &bodies);
  w.world.contactTest(&probe, cb);
  return int(bodies.size());
}

bool PhysicsWorld::CheckSphere(const Vec3& center, float radius, uint32_t layerMask, QueryTriggers triggers) const {
  Impl& w = *impl_;
  btSphereShape shape(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  // The null list selects the yes-or-no mode, so the answer is read from `found`.
  Overlaps cb(QueryFilter{layerMask, w.HitsTriggers(triggers)}, &probe, w, nullptr);
  w.world.contactTest(&probe, cb);
  return cb.found;
}

bool PhysicsWorld::CheckCapsule(const Vec3& point1, const Vec3& point2, float radius, uint32_t layerMask,
                                QueryTriggers triggers) const {
  Impl& w = *impl_;
  CapsuleProbe capsule(point1, point2, radius);
  btCollisionObject probe;
  probe.setCollisionShape(&capsule.shape);
  // The shape itself always stands along Y at the origin; this transform lays it onto the segment
  // between the two points.
  probe.setWorldTransform(btTransform(capsule.rotation, capsule.center));
  Overlaps cb(QueryFilter{layerMask, w.HitsTriggers(triggers)}, &probe, w, nullptr);
  w.world.contactTest(&probe, cb);
  return cb.found;
}

}  // namespace engine

/*
 * Wraps the engine's physics queries for callers that know only scenes, masks and PlayerHit. The
 * three casts follow one path: look up the scene's PhysicsScene, pass on the mask bits and trigger
 * choice, and on a hit let Fill translate the result. The remaining functions pass straight
 * through to that scene or its world.
 */
#include "player/PlayerPhysics.h"

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"

namespace {

engine::QueryTriggers Triggers(bool hit) { return hit ? engine::QueryTriggers::Collide : engine::QueryTriggers::Ignore; }

// A null out is allowed, for callers that only need the yes or no.
void Fill(const engine::RaycastHit& in, PlayerHit* out) {
  if (!out) return;
  out->node = in.node;
  out->point = in.point;
  out->normal = in.normal;
  out->distance = in.distance;
  // A kinematic body counts as none, so a crate that can be pushed differs from a platform moved
  // by script.
  out->hasRigidBody = in.rigidbody && !in.rigidbody->isKinematic;
  out->trigger = in.collider && in.collider->isTrigger;
}

}  // namespace

namespace PlayerPhysics {

// On a miss the caller's PlayerHit is left untouched, so its fields mean something only after a
// true result. The two casts below keep the same rule.
bool Raycast(engine::Scene& scene, const engine::Vec3& origin, const engine::Vec3& direction, float maxDistance,
             engine::LayerMask mask, PlayerHit* hit, bool hitTriggers) {
  engine::RaycastHit h;
  if (!engine::PhysicsScene::Of(scene).Raycast(origin, direction, maxDistance, h, mask.bits, Triggers(hitTriggers)))
    return false;
  Fill(h, hit);
  return true;
}

// The ends are sphere centres, so a capsule 2 high with radius 0.4 passes points 1.2 apart.
bool CapsuleCast(engine::Scene& scene, const engine::Vec3& p1, const engine::Vec3& p2, float radius,
                 const engine::Vec3& direction, float maxDistance, engine::LayerMask mask, PlayerHit* hit,
                 bool hitTriggers) {
  engine::RaycastHit h;
  if (!engine::PhysicsScene::Of(scene).CapsuleCast(p1, p2, radius, direction, maxDistance, h, mask.bits,
                                                   Triggers(hitTriggers)))
    return false;
  Fill(h, hit);
  return true;
}

bool SphereCast(engine::Scene& scene, const engine::Vec3& origin, float radius, const engine::Vec3& direction,
                float maxDistance, engine::LayerMask mask, PlayerHit* hit, bool hitTriggers) {
  engine::RaycastHit h;
  if (!engine::PhysicsScene::Of(scene).SphereCast(origin, radius, direction, maxDistance, h, mask.bits,
                                                  Triggers(hitTriggers)))
    return false;
  Fill(h, hit);
  return true;
}

// Tests the capsule where it stands, without a sweep, so there is no hit to report.
bool CheckCapsule(engine::Scene& scene, const engine::Vec3& p1, const engine::Vec3& p2, float radius,
                  engine::LayerMask mask, bool hitTriggers) {
  return engine::PhysicsScene::Of(scene).CheckCapsule(p1, p2, radius, mask.bits, Triggers(hitTriggers));
}

// Affects the whole pair of layers in this scene's world, not one body.
void SetLayerCollision(engine::Scene& scene, int layerA, int layerB, bool collide) {
  engine::PhysicsScene::Of(scene).world().SetLayerCollision(layerA, layerB, collide);
}

engine::Vec3 Gravity(engine::Scene& scene) { return engine::PhysicsScene::Of(scene).world().gravity(); }

}  // namespace PlayerPhysics

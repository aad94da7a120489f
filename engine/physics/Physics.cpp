/*
 * Forwards game code's physics calls to the PhysicsScene of the engine's active scene, looked up
 * anew on each call. Without an active scene, queries report nothing, setters are dropped rather
 * than remembered, and getters answer with fixed defaults. IgnoreCollision is the exception: it
 * works on the scene its two colliders belong to, active or not. The module registration at the
 * end makes the component types creatable by name and gives loaded scenes their physics system.
 */
#include "engine/physics/Physics.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace Physics {

// On a miss the hit record is left as it was, so read it only after a true result. The same holds
// for the other single-hit queries.
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit, uint32_t layerMask,
             QueryTriggers triggers) {
  PhysicsScene* s = PhysicsScene::Active();
  return s && s->Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
             QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

// The list is emptied before the scene lookup, so results of an earlier call cannot survive when
// there is no active scene.
int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<RaycastHit>& hits,
               uint32_t layerMask, QueryTriggers triggers) {
  hits.clear();
  PhysicsScene* s = PhysicsScene::Active();
  return s ? s->RaycastAll(origin, direction, maxDistance, hits, layerMask, triggers) : 0;
}

bool Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) {
  PhysicsScene* s = PhysicsScene::Active();
  return s && s->Linecast(from, to, hit, layerMask, triggers);
}

bool Linecast(const Vec3& from, const Vec3& to, uint32_t layerMask, QueryTriggers triggers) {
  RaycastHit hit;
  return Linecast(from, to, hit, layerMask, triggers);
}

bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RaycastHit& hit,
                uint32_t layerMask, QueryTriggers triggers) {
  PhysicsScene* s = PhysicsScene::Active();
  return s && s->SphereCast(origin, radius, direction, maxDistance, hit, layerMask, triggers);
}

int SphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                  std::vector<RaycastHit>& hits, uint32_t layerMask, QueryTriggers triggers) {
  hits.clear();
  PhysicsScene* s = PhysicsScene::Active();
  return s ? s->SphereCastAll(origin, radius, direction, maxDistance, hits, layerMask, triggers) : 0;
}

bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, float maxDistance,
                 RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) {
  PhysicsScene* s = PhysicsScene::Active();
  return s && s->CapsuleCast(point1, point2, radius, direction, maxDistance, hit, layerMask, triggers);
}

int CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, float maxDistance,
                   std::vector<RaycastHit>& hits, uint32_t layerMask, QueryTriggers triggers) {
  hits.clear();
  PhysicsScene* s = PhysicsScene::Active();
  return s ? s->CapsuleCastAll(point1, point2, radius, direction, maxDistance, hits, layerMask, triggers) : 0;
}

int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& colliders, uint32_t layerMask,
                  QueryTriggers triggers) {
  colliders.clear();
  PhysicsScene* s = PhysicsScene::Active();
  return s ? s->OverlapSphere(center, radius, colliders, layerMask, triggers) : 0;
}

bool CheckSphere(const Vec3& center, float radius, uint32_t layerMask, QueryTriggers triggers) {
  PhysicsScene* s = PhysicsScene::Active();
  return s && s->CheckSphere(center, radius, layerMask, triggers);
}

bool CheckCapsule(const Vec3& point1, const Vec3& point2, float radius, uint32_t layerMask, QueryTriggers triggers) {
  PhysicsScene* s = PhysicsScene::Active();
  return s && s->CheckCapsule(point1, point2, radius, layerMask, triggers);
}

// Colliders in different scenes live in different physics worlds and have no pair to ignore, so
// such a call does nothing.
void IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  if (&a.scene() != &b.scene()) return;
  PhysicsScene::Of(a.scene()).IgnoreCollision(a, b, ignore);
}

// The world's matrix stores which layers do collide, hence the negation here and in
// GetIgnoreLayerCollision.
void IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (PhysicsScene* s = PhysicsScene::Active()) s->world().SetLayerCollision(layerA, layerB, !ignore);
}

// Without an active scene the answer is false: no pair of layers counts as ignored.
bool GetIgnoreLayerCollision(int layerA, int layerB) {
  PhysicsScene* s = PhysicsScene::Active();
  return s && !s->world().GetLayerCollision(layerA, layerB);
}

// The fallback is ordinary downward gravity, so callers that divide by it or normalise it still
// get a usable vector without a scene.
Vec3 gravity() {
  PhysicsScene* s = PhysicsScene::Active();
  return s ? s->world().gravity() : Vec3(0, -9.81f, 0);
}

void SetGravity(const Vec3& g) {
  if (PhysicsScene* s = PhysicsScene::Active()) s->world().SetGravity(g);
}

// Reads as true when there is no active scene.
bool queriesHitTriggers() {
  PhysicsScene* s = PhysicsScene::Active();
  return !s || s->world().queriesHitTriggers();
}

void SetQueriesHitTriggers(bool hit) {
  if (PhysicsScene* s = PhysicsScene::Active()) s->world().SetQueriesHitTriggers(hit);
}

void SyncTransforms() {
  if (PhysicsScene* s = PhysicsScene::Active()) s->SyncTransforms();
}

}  // namespace Physics

namespace {
// The factory returns a base-class pointer explicitly, so the lambdas for all component types
// share one signature.
template <class T>
void RegisterType() {
  ComponentRegistry::Register(T::StaticTypeName(), [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
}
}  // namespace

// The static flag makes repeated calls harmless: the second one returns before it could register
// the types or the scene system again.
void RegisterPhysicsModule() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterType<BoxCollider>();
  RegisterType<SphereCollider>();
  RegisterType<CapsuleCollider>();
  RegisterType<MeshCollider>();
  RegisterType<RigidBody>();
  // Of adds the system to a scene that lacks it, so calling it and dropping the result is enough
  // to install physics.
  Engine::RegisterSceneSystem([](Scene& scene) { PhysicsScene::Of(scene); });
}

}  // namespace engine

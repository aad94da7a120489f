#pragma once
// Physics queries and settings for game code, on the active scene's physics.
// A query hits a collider iff the bit of its node's layer is set in the
// query's layer mask; `triggers` says whether trigger colliders count.
// Without an active scene every query finds nothing.
//
//   RaycastHit hit;
//   if (Physics::Raycast(cam->position(), cam->forward(), range, hit, bulletMask.bits,
//                        QueryTriggers::Ignore))
//     hit.collider->node().SendMessage("ApplyDamage", damage);
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class Node;
class RigidBody;
class Scene;

struct RaycastHit {
  Collider* collider = nullptr;
  RigidBody* rigidbody = nullptr;  // the collider's rigid body, if any
  Node* node = nullptr;            // the collider's node
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  int triangleIndex = -1;          // mesh colliders
};

namespace Physics {

bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
             uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
// Without a hit record: is there anything?
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
             uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
// Nearest first, one hit per collider. The vector is refilled.
int RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, std::vector<RaycastHit>& hits,
               uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
bool Linecast(const Vec3& from, const Vec3& to, RaycastHit& hit, uint32_t layerMask = kDefaultRaycastLayers,
              QueryTriggers triggers = QueryTriggers::UseGlobal);
bool Linecast(const Vec3& from, const Vec3& to, uint32_t layerMask = kDefaultRaycastLayers,
              QueryTriggers triggers = QueryTriggers::UseGlobal);
// Sweeps ignore colliders they start in.
bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance, RaycastHit& hit,
                uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);
int SphereCastAll(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                  std::vector<RaycastHit>& hits, uint32_t layerMask = kDefaultRaycastLayers,
                  QueryTriggers triggers = QueryTriggers::UseGlobal);
// A capsule given by the centres of its end spheres.
bool CapsuleCast(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, float maxDistance,
                 RaycastHit& hit, uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
int CapsuleCastAll(const Vec3& point1, const Vec3& point2, float radius, const Vec3& direction, float maxDistance,
                   std::vector<RaycastHit>& hits, uint32_t layerMask = kDefaultRaycastLayers,
                   QueryTriggers triggers = QueryTriggers::UseGlobal);
// Colliders overlapping or touching the sphere. The vector is refilled.
int OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& colliders, uint32_t layerMask = kAllLayers,
                  QueryTriggers triggers = QueryTriggers::UseGlobal);
bool CheckSphere(const Vec3& center, float radius, uint32_t layerMask = kDefaultRaycastLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
bool CheckCapsule(const Vec3& point1, const Vec3& point2, float radius, uint32_t layerMask = kDefaultRaycastLayers,
                  QueryTriggers triggers = QueryTriggers::UseGlobal);

// Two colliders of one scene stop colliding with each other; remembered
// while both exist, across disabling and a change of rigid body.
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
// The layer collision matrix of the active scene.
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
Vec3 gravity();
void SetGravity(const Vec3& g);
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool hit);
// Hands moved nodes and changed collider fields to the bodies now instead of
// at the next step, for a query that must see a teleport made this frame.
void SyncTransforms();

}  // namespace Physics

// Installs the physics system into every scene the engine loads and makes
// sure the collider and rigid body components are registered by name (a
// static library drops unreferenced registrations). Call once at start-up.
void RegisterPhysicsModule();

}  // namespace engine

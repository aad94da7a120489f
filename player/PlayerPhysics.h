#pragma once
// The physics the player needs, in the player's own terms: ray and capsule
// tests against layer masks that answer with the scene node hit, and the
// body the walker steers. One file talks to the engine's physics bridge, so
// the movement rules read as movement rules.
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace engine {
class Node;
class Scene;
class Component;
}  // namespace engine

struct PlayerHit {
  engine::Node* node = nullptr;  // the collider's node
  engine::Vec3 point{0};
  engine::Vec3 normal{0, 1, 0};
  float distance = 0;
  bool hasRigidBody = false;  // a non-kinematic body of its own (a crate, a ragdoll)
  bool trigger = false;
};

namespace PlayerPhysics {

bool Raycast(engine::Scene& scene, const engine::Vec3& origin, const engine::Vec3& direction, float maxDistance,
             engine::LayerMask mask, PlayerHit* hit = nullptr, bool hitTriggers = false);
// A capsule given by the centres of its end spheres, swept along direction.
bool CapsuleCast(engine::Scene& scene, const engine::Vec3& p1, const engine::Vec3& p2, float radius,
                 const engine::Vec3& direction, float maxDistance, engine::LayerMask mask, PlayerHit* hit = nullptr,
                 bool hitTriggers = false);
bool SphereCast(engine::Scene& scene, const engine::Vec3& origin, float radius, const engine::Vec3& direction,
                float maxDistance, engine::LayerMask mask, PlayerHit* hit = nullptr, bool hitTriggers = false);
bool CheckCapsule(engine::Scene& scene, const engine::Vec3& p1, const engine::Vec3& p2, float radius,
                  engine::LayerMask mask, bool hitTriggers = false);
void SetLayerCollision(engine::Scene& scene, int layerA, int layerB, bool collide);
// The world's gravity (the walker's jump and extra fall force scale with it).
engine::Vec3 Gravity(engine::Scene& scene);

}  // namespace PlayerPhysics

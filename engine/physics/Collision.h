#pragma once
// What a component's OnCollisionEnter/Stay/Exit receives. Seen from the
// receiving side: normals point from the other collider toward this one,
// the impulse is the one this body received.
#include <span>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Node;
class RigidBody;

struct CollisionContact {
  Vec3 point{0};
  Vec3 normal{0};        // from the other collider toward this one
  float separation = 0;  // negative when penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

struct Collision {
  Collider* collider = nullptr;      // the other collider
  RigidBody* rigidbody = nullptr;    // the other collider's rigid body, if it has one
  Node* node = nullptr;              // the other collider's node
  Collider* thisCollider = nullptr;
  Vec3 relativeVelocity{0};          // this body's velocity minus the other's, before the step
  Vec3 impulse{0};                   // received by this body during the step
  // Valid during the callback only; empty on exit.
  std::span<const CollisionContact> contacts;
};

}  // namespace engine

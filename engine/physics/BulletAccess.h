#pragma once
// Backend-only access to the library objects behind a PhysicsWorld, for the
// benchmarks and tests that measure the engine's queries against direct
// library calls. Game code must not include this.
#include "engine/physics/PhysicsTypes.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace engine {

class PhysicsWorld;

btDiscreteDynamicsWorld* BulletWorld(PhysicsWorld& world);
btRigidBody* BulletBody(PhysicsWorld& world, BodyId id);

}  // namespace engine

/*
 * Fills in body descriptions for a floor, a box or a ball, hands them to the world and returns the
 * new id, and advances the world by whole fixed steps so that tests can think in seconds.
 */
#pragma once
// Small builders shared by the physics world tests.
#include "engine/physics/PhysicsWorld.h"

namespace physics_test {

using engine::BodyDesc;
using engine::BodyId;
using engine::PhysicsWorld;
using engine::ShapeDesc;
using engine::Vec3;

constexpr float kStep = 0.02f;

// A 40 x 1 x 40 slab whose top face is at y = 0.
inline BodyId AddFloor(PhysicsWorld& world, int layer = 0) {
  BodyDesc d;
  d.shape = ShapeDesc::Box(Vec3(20, 0.5f, 20));
  d.position = Vec3(0, -0.5f, 0);
  d.layer = layer;
  return world.CreateBody(d);
}

inline BodyId AddStaticBox(PhysicsWorld& world, const Vec3& position, const Vec3& halfExtents, int layer = 0,
                           bool trigger = false) {
  BodyDesc d;
  d.shape = ShapeDesc::Box(halfExtents);
  d.position = position;
  d.layer = layer;
  d.trigger = trigger;
  return world.CreateBody(d);
}

inline BodyId AddBall(PhysicsWorld& world, const Vec3& position, float radius = 0.5f, float mass = 1,
                      int layer = 0) {
  BodyDesc d;
  d.shape = ShapeDesc::Sphere(radius);
  d.position = position;
  d.mass = mass;
  d.layer = layer;
  d.angularDrag = 0;
  return world.CreateBody(d);
}

inline void StepFor(PhysicsWorld& world, float seconds, float dt = kStep) {
  // Adding 0.5 rounds to the nearest whole step: 0.5 s at 0.02 gives int(25.5) = 25, even if the
  // division lands just under 25.
  for (int i = 0, n = int(seconds / dt + 0.5f); i < n; ++i) world.Step(dt);
}

}  // namespace physics_test
